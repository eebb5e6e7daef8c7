// Text files into and out of a real store: pairs stored once under their categories and
// languages, a file cut short changing nothing, and exports as spreadsheets read them.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "exchange/text_file.h"
#include "sqlite3.h"
#include "store/phrase_store.h"
#include "tests/support/temp_folder.h"

namespace {

// Each test gets a new store. Language ids 1 and 2 show up as the codes en and es in the expected
// rows.
class TextFileTest : public ::testing::Test {
protected:
    TempFolder folder;
    std::wstring storePath = folder.File(L"Words.db");
    sqlite3 *db = nullptr;
    // 0 stands for no chosen language, which the directives test uses below.
    long long chosenSource = 1, chosenTarget = 2;   // the main window's languages

    void SetUp() override
    {
        db = OpenPhraseStore(storePath.c_str(), true);
        ASSERT_NE(db, nullptr);
    }
    void TearDown() override { sqlite3_close(db); }

    // Imports the file with the settings its directives and headings give, as the dialog's
    // defaults are; returns what ImportTextRecords returned.
    int Import(const std::string &bytes, TextImportCounts *counts, TextFailure *failure = nullptr, int *line = nullptr,
               bool skipHeld = true)
    {
        // The same file name is written again on each call.
        std::wstring path = folder.File(L"in.csv");
        WriteFileBytes(path, bytes);
        TextReader reader;
        TextFailure opened;
        // When the file cannot be opened, the result is -100 minus the failure code, so it cannot
        // be mistaken for a count of pairs.
        if (!reader.Open(path, &opened))
            return -100 - static_cast<int>(opened);
        TextDirectives directives;
        // Directives are read with tab as the separator. The one they name, or else the one
        // sniffed from the records, replaces it before StartRecords.
        RecordParser parser = {&reader, L'\t'};
        ReadDirectives(&reader, &parser, &directives);
        TextImportSettings settings;
        settings.separator = directives.separator ? directives.separator : SniffSeparator(&reader, directives);
        settings.html = directives.html;
        if (directives.categoryColumn > 0)
            settings.columns.category = directives.categoryColumn - 1;
        parser.separator = settings.separator;
        StartRecords(&reader, &parser, directives);
        TextRecord first;
        TextFailure ignored;
        int ignoredLine;
        // The first record is read only to find headings. If it fails, the settings keep their
        // default columns and headings.
        if (ReadRecord(&parser, &first, &ignored, &ignoredLine))
            settings.headings = ReadHeadings(first.fields, &settings.columns);
        settings.defaultCategory = L"Imported";
        settings.skipHeld = skipHeld;
        settings.sourceLanguageId = chosenSource;
        settings.targetLanguageId = chosenTarget;
        TextFailure why;
        int where = 0, cause = 0;
        // Local variables stand in for failure and line, so callers may pass null for either.
        int result = ImportTextRecords(db, &reader, directives, settings, counts, failure ? failure : &why,
                                       line ? line : &where, &cause);
        return result;
    }
    Rows Pairs()
    {
        // The inner joins drop any pair whose category or language row is missing. Ordering by
        // P.ID gives the rows in the order they were stored.
        return QueryRows(db, L"SELECT C.DESCRIPTION, P.SOURCE, P.TARGET, S.CODE, T.CODE FROM PHRASE P "
                             L"JOIN CATEGORY C ON C.ID=P.CATEGORYID JOIN LANGUAGE S ON S.ID=P.SLANGUAGEID "
                             L"JOIN LANGUAGE T ON T.ID=P.TLANGUAGEID ORDER BY P.ID");
    }
};

TEST_F(TextFileTest, RecordsBecomePairsOnceUnderTheirCategories)
{
    const std::string file = "Category,Source,Target\n"
                             "Food,bread,pan\n"
                             "Food,\"salt, fine\",\"sal \"\"fina\"\"\"\n"
                             ",water,agua\n"
                             "Food,only one field\n"
                             "Food,,\n"
                             "Food,bread,pan\n";
    TextImportCounts counts;
    EXPECT_EQ(Import(file, &counts), 3);
    EXPECT_EQ(counts.held, 1) << "the same pair twice in one file is stored once";
    EXPECT_EQ(counts.unusable, 2);
    EXPECT_EQ(counts.firstUnusableLine, 5);
    Rows expected = {{L"Food", L"bread", L"pan", L"en", L"es"},
                     {L"Food", L"salt, fine", L"sal \"fina\"", L"en", L"es"},
                     {L"Imported", L"water", L"agua", L"en", L"es"}};
    EXPECT_EQ(Pairs(), expected);

    // Again: nothing added, every pair said to be there; unless asked to store them all.
    EXPECT_EQ(Import(file, &counts), 0);
    // Held now means the three stored pairs plus the repeat within the file: 4.
    EXPECT_EQ(counts.held, 4);
    EXPECT_EQ(Pairs(), expected);
    // With skipHeld false, all four usable records are stored again: 3 + 4 = 7 pairs.
    EXPECT_EQ(Import(file, &counts, nullptr, nullptr, false), 4);
    EXPECT_EQ(Pairs().size(), 7u);
}

TEST_F(TextFileTest, DirectivesHtmlAndLanguageColumnsAreFollowed)
{
    TextImportCounts counts;
    // With html on, tags are dropped and "&nbsp;", "&amp;" and "&#33;" become a space, '&' and
    // '!'. An empty category cell falls back to "Imported".
    EXPECT_EQ(Import("#separator:tab\n#html:true\n#deck column:3\n"
                     "<b>dog</b>\tperro&nbsp;&amp;&#33;\tAnimals\n"
                     "cat\t<i>gato</i>\t\n",
                     &counts),
              2);
    EXPECT_EQ(Pairs(), (Rows{{L"Animals", L"dog", L"perro &!", L"en", L"es"}, {L"Imported", L"cat", L"gato", L"en", L"es"}}));

    // The ';' separator is sniffed, and the headings name the language columns. "de" is not yet in
    // the store, so it is added with "de" as both code and description.
    EXPECT_EQ(Import("source;target;source language;target language\nhaus;house;de;en\n", &counts), 1);
    Rows languages = QueryRows(db, L"SELECT CODE, DESCRIPTION FROM LANGUAGE ORDER BY ID");
    EXPECT_EQ(languages.back(), (std::vector<std::wstring>{L"de", L"de"}));
    EXPECT_EQ(Pairs().back(), (std::vector<std::wstring>{L"Imported", L"haus", L"house", L"de", L"en"}));

    // With no language chosen, a record without a code of its own is of no use; the rest are stored.
    chosenSource = chosenTarget = 0;
    EXPECT_EQ(Import("source;target;source language;target language\nberg;mountain;;en\nrad;wheel;de;en\n", &counts), 1);
    EXPECT_EQ(counts.unusable, 1);
    EXPECT_EQ(counts.firstUnusableLine, 2);
    EXPECT_EQ(Pairs().back(), (std::vector<std::wstring>{L"Imported", L"rad", L"wheel", L"de", L"en"}));
}

// A file that stops half-way stores nothing of it, whatever came before.
TEST_F(TextFileTest, AFileCutShortChangesNothing)
{
    TextImportCounts counts;
    TextFailure failure;
    int line = 0;
    EXPECT_EQ(Import("a,b\nc,d\n\"e,f\ng,h\n", &counts, &failure, &line), kTextUnreadable);
    EXPECT_EQ(failure, TextFailure::Unterminated);
    EXPECT_EQ(line, 3);
    EXPECT_EQ(counts.added, 0);
    EXPECT_TRUE(Pairs().empty());
    EXPECT_TRUE(QueryRows(db, L"SELECT * FROM CATEGORY WHERE DESCRIPTION='Imported'").empty());
    // A nonzero autocommit means no transaction was left open.
    EXPECT_NE(sqlite3_get_autocommit(db), 0);
}

TEST_F(TextFileTest, ExportsAreWhatSpreadsheetsRead)
{
    RecordId food = GetOrCreateCategory(db, L"Food");
    InsertPhrase(db, food, 1, 2, L"salt, fine", L"sal \"fina\"");
    InsertPhrase(db, food, 1, 2, L"two\nlines", L"a\ttab");
    InsertPhrase(db, food, 1, 2, L"\u6F22\u5B57", L"\U0001F600");
    // A space at either end of a field makes the export quote it.
    InsertPhrase(db, food, 1, 2, L"zone ", L" z");   // kept from readers that trim fields
    std::wstring csv = folder.File(L"out.csv"), tsv = folder.File(L"out.tsv");
    ASSERT_TRUE(WriteTextFile(db, 0, L',', csv));
    // The output starts with a UTF-8 BOM and a heading row, and each record ends in CRLF. Rows
    // follow the bytes of their UTF-16 source: U+6F22 (22 6F), then 's' (73 00), 't' (74 00) and
    // 'z' (7A 00). A comma, quote or newline forces quotes, but a tab does not in CSV.
    EXPECT_EQ(ReadFileBytes(csv), "\xEF\xBB\xBF" "category,source,target,source language,target language\r\n"
                                  "Food,\xE6\xBC\xA2\xE5\xAD\x97,\xF0\x9F\x98\x80,en,es\r\n"
                                  "Food,\"salt, fine\",\"sal \"\"fina\"\"\",en,es\r\n"
                                  "Food,\"two\nlines\",a\ttab,en,es\r\n"
                                  "Food,\"zone \",\" z\",en,es\r\n");
    ASSERT_TRUE(WriteTextFile(db, static_cast<int>(food), L'\t', tsv));
    // With tab as the separator, a tab inside a field forces quotes and a comma no longer does.
    EXPECT_EQ(ReadFileBytes(tsv), "\xEF\xBB\xBF" "category\tsource\ttarget\tsource language\ttarget language\r\n"
                                  "Food\t\xE6\xBC\xA2\xE5\xAD\x97\t\xF0\x9F\x98\x80\ten\tes\r\n"
                                  "Food\tsalt, fine\t\"sal \"\"fina\"\"\"\ten\tes\r\n"
                                  "Food\t\"two\nlines\"\t\"a\ttab\"\ten\tes\r\n"
                                  "Food\t\"zone \"\t\" z\"\ten\tes\r\n");

    // What is exported comes back the same (in the export's order, the workbook's).
    std::string exported = ReadFileBytes(csv);
    // Only the phrases go; the Food category stays in the store.
    ASSERT_EQ(sqlite3_exec(db, "DELETE FROM PHRASE", nullptr, nullptr, nullptr), SQLITE_OK);
    TextImportCounts counts;
    EXPECT_EQ(Import(exported, &counts), 4);
    EXPECT_EQ(Pairs(), (Rows{{L"Food", L"\u6F22\u5B57", L"\U0001F600", L"en", L"es"},
                             {L"Food", L"salt, fine", L"sal \"fina\"", L"en", L"es"},
                             {L"Food", L"two\nlines", L"a\ttab", L"en", L"es"},
                             {L"Food", L"zone ", L" z", L"en", L"es"}}));

    // A folder that is not there: no file, and false.
    EXPECT_FALSE(WriteTextFile(db, 0, L',', folder.File(L"missing\\out.csv")));
}

}  // namespace
