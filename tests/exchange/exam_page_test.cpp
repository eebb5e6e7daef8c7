// Exam page files: the template halves, the words array, file names.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "exchange/exam_page.h"
#include "resources/resource_ids.h"
#include "sqlite3.h"
#include "store/phrase_store.h"
#include "store/statement.h"
#include "tests/support/temp_folder.h"

namespace {

// Reads the page template from the running program's own RCDATA resource IDR_EXAM_PAGE, so the
// test executable must carry that resource. The length comes from SizeofResource rather than from
// a terminating zero, which keeps every byte of the template as stored.
std::string Template()
{
    HMODULE program = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceW(program, MAKEINTRESOURCEW(IDR_EXAM_PAGE), RT_RCDATA);
    const char *bytes = static_cast<const char *>(LockResource(LoadResource(program, found)));
    return std::string(bytes, SizeofResource(program, found));
}

// The page a words array gives.
std::string Page(const std::string &words)
{
    std::string page = Template();
    // Splits at the first '~', which the template test below proves is the only one, and puts the
    // words text in its place. For example, "var words=[\r\n~];" with an empty words text becomes
    // "var words=[\r\n];".
    size_t marker = page.find('~');
    return page.substr(0, marker) + words + page.substr(marker + 1);
}

// Each test gets a new store in its own temporary folder. Three pairs are stored in two
// categories; later tests add more pairs to these.
class ExamPageTest : public ::testing::Test {
protected:
    TempFolder folder;
    sqlite3 *db = nullptr;
    // This is built from folder while the object is constructed, so folder must stay declared
    // above it, because members are initialized in declaration order.
    std::wstring page = folder.File(L"page.htm");
    int saludos = 0, viaje = 0;

    void SetUp() override
    {
        db = OpenPhraseStore(folder.File(L"exam.db").c_str(), true);
        // Viaje is made first and so gets the lower id. The pages still list Saludos first, which
        // shows that categories are ordered by description, not by id.
        viaje = GetOrCreateCategory(db, L"Viaje");
        saludos = GetOrCreateCategory(db, L"Saludos");
        InsertPhrase(db, saludos, 1, 2, L"hello", L"hola");
        InsertPhrase(db, viaje, 1, 2, L"ticket", L"billete");
        InsertPhrase(db, saludos, 1, 2, L"good morning", L"buenos d\u00EDas");
    }
    // Runs before the members are destroyed, so the store is closed before the temporary folder
    // goes.
    void TearDown() override { sqlite3_close(db); }
};

TEST(ExamPageTemplate, IsAsciiWithCrLfAndOneMarkerAfterTheWordsLine)
{
    std::string page = Template();
    // A lower bound that catches a missing or wrong resource before the finer checks run.
    ASSERT_GT(page.size(), 1000u);
    EXPECT_EQ(std::count(page.begin(), page.end(), '~'), 1);
    // The marker sits alone on its own CRLF line inside the words array, which is why Page can
    // splice words text in without adding line breaks.
    EXPECT_NE(page.find("var words=[\r\n~];\r\n"), std::string::npos);
    for (size_t i = 0; i < page.size(); i++) {
        // The cast keeps bytes of 0x80 and above from turning negative as a char and passing the
        // check.
        ASSERT_LT(static_cast<unsigned char>(page[i]), 0x80u) << "at " << i;
        if (page[i] == '\n') {
            ASSERT_EQ(page[i - 1], '\r') << "at " << i;
        }
    }
    EXPECT_EQ(page.compare(0, 15, "<!DOCTYPE html>"), 0);
}

TEST_F(ExamPageTest, WordsArrayHasACategoryEntryBeforeEachCategorysPairs)
{
    // Category 0 writes every category. Each category starts with a "-description" entry, every
    // entry after the first begins with a comma, and each line ends in CRLF. Within a category,
    // pairs follow their source text: "good morning" comes before "hello" although it was stored
    // after it.
    ASSERT_TRUE(WriteExamPage(db, 0, false, page));
    EXPECT_EQ(ReadFileBytes(page), Page("\"-Saludos\"\r\n"
                                        ",\"good morning\",\"buenos d\xC3\xAD" "as\"\r\n"
                                        ",\"hello\",\"hola\"\r\n"
                                        ",\"-Viaje\"\r\n"
                                        ",\"ticket\",\"billete\"\r\n"));

    // With true, source and target change places and the order follows the text now written first,
    // so "buenos días" comes before "hola".
    ASSERT_TRUE(WriteExamPage(db, saludos, true, page));
    EXPECT_EQ(ReadFileBytes(page), Page("\"-Saludos\"\r\n"
                                        ",\"buenos d\xC3\xAD" "as\",\"good morning\"\r\n"
                                        ",\"hola\",\"hello\"\r\n"));

    int empty = GetOrCreateCategory(db, L"Empty");
    // A category without pairs, and an id that names no category, both give an empty words array,
    // with no heading entry at all.
    for (int category : {empty, -1}) {
        ASSERT_TRUE(WriteExamPage(db, category, false, page));
        EXPECT_EQ(ReadFileBytes(page), Page(""));
    }

    // Pairs of no existing category (0, or an id that names none) come first in the page of all
    // categories, under a heading without a description.
    InsertPhrase(db, 0, 1, 2, L"first", L"primero");
    // Category 404 names no row. Its pair and the category-0 pair share one heading, "-", which is
    // followed by an empty description.
    InsertPhrase(db, 404, 1, 2, L"lost", L"perdido");
    ASSERT_TRUE(WriteExamPage(db, 0, false, page));
    EXPECT_EQ(ReadFileBytes(page), Page("\"-\"\r\n"
                                        ",\"first\",\"primero\"\r\n"
                                        ",\"lost\",\"perdido\"\r\n"
                                        ",\"-Saludos\"\r\n"
                                        ",\"good morning\",\"buenos d\xC3\xAD" "as\"\r\n"
                                        ",\"hello\",\"hola\"\r\n"
                                        ",\"-Viaje\"\r\n"
                                        ",\"ticket\",\"billete\"\r\n"));
}

TEST_F(ExamPageTest, CategoriesSharingADescriptionStartARunAtEveryChange)
{
    // Two category ids share one description. The phrases a1 (10), b1 (11) and c1 (10) sort by
    // source between the ids, so the id changes at every row. A heading is written at each change,
    // which gives three "-Same" entries, not one.
    RunStatement(db, L"INSERT INTO CATEGORY (ID,DESCRIPTION) VALUES (10,'Same')");
    RunStatement(db, L"INSERT INTO CATEGORY (ID,DESCRIPTION) VALUES (11,'Same')");
    InsertPhrase(db, 10, 1, 2, L"a1", L"x");
    InsertPhrase(db, 11, 1, 2, L"b1", L"y");
    InsertPhrase(db, 10, 1, 2, L"c1", L"z");
    ASSERT_TRUE(WriteExamPage(db, 0, false, page));
    std::string written = ReadFileBytes(page);
    EXPECT_NE(written.find(",\"-Same\"\r\n,\"a1\",\"x\"\r\n,\"-Same\"\r\n,\"b1\",\"y\"\r\n"
                           ",\"-Same\"\r\n,\"c1\",\"z\"\r\n,\"-Viaje\""),
              std::string::npos);
}

TEST_F(ExamPageTest, TextsAreWrittenAsSafeStringLiterals)
{
    int tricky = GetOrCreateCategory(db, L"A \"quoted\" \\ category");
    std::wstring longText(1000, L'\u5B57');
    InsertPhrase(db, tricky, 1, 2, L"</script><script>alert(1)</script>", L"line\r\nbreak\u2028\u2029");
    InsertPhrase(db, tricky, 1, 2, longText.c_str(), L"\U0001F600");
    // The raw INSERT below names category 3 directly. That holds because Viaje got id 1 and
    // Saludos id 2.
    ASSERT_EQ(tricky, 3);
    // A NULL target is written as an empty string.
    RunStatement(db, L"INSERT INTO PHRASE (CATEGORYID,SLANGUAGEID,TLANGUAGEID,SOURCE,TARGET) VALUES (3,1,2,'zz',NULL)");
    ASSERT_TRUE(WriteExamPage(db, tricky, false, page));
    // The store sorts UTF-16 text by its bytes: "<" (3C 00), then U+5B57 (57 5B), then "z" (7A 00).
    std::string longUtf8;
    // U+5B57 takes three bytes in UTF-8, so the expected text is 3000 bytes. Long texts and
    // characters outside the BMP are written as raw UTF-8, not as escapes.
    for (int i = 0; i < 1000; i++)
        longUtf8 += "\xE5\xAD\x97";
    EXPECT_EQ(ReadFileBytes(page),
              Page("\"-A \\\"quoted\\\" \\\\ category\"\r\n"
                   ",\"\\u003C/script>\\u003Cscript>alert(1)\\u003C/script>\",\"line\\r\\nbreak\\u2028\\u2029\"\r\n"
                   ",\"" + longUtf8 + "\",\"\xF0\x9F\x98\x80\"\r\n"
                   ",\"zz\",\"\"\r\n"));
}

TEST(ExamPagePath, KeepsTheExtensionWhenTheNameMustBeShortened)
{
    // A '/' in the name becomes '%' followed by its hex code, 2F.
    EXPECT_EQ(ExamPagePath(L"C:\\pages\\", L"Verbs/Nouns"), L"C:\\pages\\Verbs%2FNouns.htm");
    std::wstring folder = L"C:\\" + std::wstring(200, L'f') + L"\\";
    // The folder is 204 characters long. A full name would not fit, so the path is cut to 259
    // characters with ".htm" kept at the end.
    std::wstring path = ExamPagePath(folder.c_str(), std::wstring(100, L'?').c_str());
    EXPECT_EQ(path.size(), 259u);
    EXPECT_EQ(path.substr(path.size() - 4), L".htm");
    EXPECT_EQ(path.compare(0, folder.size(), folder), 0);
    // 204 + 49 = 253 characters leave room for 2 more before ".htm". That is one character and a
    // half of the two emoji, each of which takes 2 UTF-16 units. The cut must not leave the high
    // surrogate of the first one alone.
    std::wstring emoji = ExamPagePath(folder.c_str(), (std::wstring(49, L'e') + L"\U0001F600\U0001F600").c_str());
    EXPECT_FALSE(IS_HIGH_SURROGATE(emoji[emoji.size() - 5])) << "no half character before .htm";
    // The folder alone is already over the limit, so no path is given, only an empty string.
    EXPECT_EQ(ExamPagePath((L"C:\\" + std::wstring(260, L'f') + L"\\").c_str(), L"x"), L"");
    EXPECT_EQ(ExamPagePath(folder.c_str(), L"Con"), folder + L"%43on.htm") << "not the console device";
    // A device name followed by an extension is escaped too: its first letter becomes %61.
    EXPECT_EQ(ExamPagePath(folder.c_str(), L"aux.x"), folder + L"%61ux.x.htm");
}

TEST_F(ExamPageTest, OnePagePerCategoryIntoAFolder)
{
    int slash = GetOrCreateCategory(db, L"Verbs/Nouns");
    InsertPhrase(db, slash, 1, 2, L"run", L"correr");
    GetOrCreateCategory(db, L"Empty");
    std::wstring pages = folder.File(L"pages\\");
    // The folder is made here, before the call that fills it.
    CreateDirectoryW(pages.c_str(), nullptr);
    EXPECT_TRUE(WriteExamPagesToFolder(db, pages.c_str(), false));
    EXPECT_EQ(ReadFileBytes(pages + L"Verbs%2FNouns.htm"), Page("\"-Verbs/Nouns\"\r\n,\"run\",\"correr\"\r\n"));
    EXPECT_EQ(ReadFileBytes(pages + L"Viaje.htm"), Page("\"-Viaje\"\r\n,\"ticket\",\"billete\"\r\n"));
    // A category without pairs still gets its own page, with an empty words array.
    EXPECT_EQ(ReadFileBytes(pages + L"Empty.htm"), Page(""));
    EXPECT_TRUE(FileExists(pages + L"Saludos.htm"));
}

}  // namespace
