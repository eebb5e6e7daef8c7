// Record operations on a real database file.
#include <windows.h>

#include <gtest/gtest.h>

#include "sqlite3.h"
#include "store/known_ids.h"
#include "store/phrase_store.h"
#include "store/statement.h"
#include "tests/support/temp_folder.h"

namespace {

// Each test gets a fresh store in its own folder, made with create-new, so only the two default
// languages exist and new categories start at ID 1.
class Records : public ::testing::Test {
protected:
    TempFolder folder;
    sqlite3 *db = nullptr;

    void SetUp() override
    {
        // The temporary wstring from File lives until the end of the full expression, long enough
        // for the open to use c_str.
        db = OpenPhraseStore(folder.File(L"Records.db").c_str(), true);
        ASSERT_NE(db, nullptr);
    }
    void TearDown() override
    {
        sqlite3_close(db);
    }
    // Returns every PHRASE column as text, ordered by ID, so whole tables can be compared with one
    // EXPECT_EQ.
    Rows Pairs()
    {
        return QueryRows(db, L"SELECT ID,CATEGORYID,SLANGUAGEID,TLANGUAGEID,SOURCE,TARGET "
                             L"FROM PHRASE ORDER BY ID");
    }
};

TEST_F(Records, ApostrophesAreStoredOnceAndFoundAgain)
{
    // Single and doubled apostrophes; finding the same ID again on the second call shows the text
    // is stored exactly as given, neither doubled nor halved.
    int id = GetOrCreateCategory(db, L"O'Neil's ''quotes''");
    ASSERT_NE(id, 0);
    EXPECT_EQ(GetOrCreateCategory(db, L"O'Neil's ''quotes''"), id);
    EXPECT_EQ(QueryRows(db, L"SELECT DESCRIPTION FROM CATEGORY"), Rows{{L"O'Neil's ''quotes''"}});

    int language = GetOrCreateLanguage(db, L"x'y", L"It's");
    // Languages are matched by code alone: a different description still returns the existing ID
    // and leaves the stored description as it was.
    EXPECT_EQ(GetOrCreateLanguage(db, L"x'y", L"other"), language);
    int pair = InsertPhrase(db, id, language, 1, L"don't", L"'");
    UpdatePhrase(db, pair, 1, language, L"can't", L"won't");
    EXPECT_EQ(QueryRows(db, L"SELECT SOURCE,TARGET FROM PHRASE"), (Rows{{L"can't", L"won't"}}));
}

TEST_F(Records, GetOrCreateIsExactAndCaseSensitive)
{
    int food = GetOrCreateCategory(db, L"Food");
    // IDs follow creation order from 1; "food" and "Food " count as new descriptions, so matching
    // is exact and case-sensitive.
    EXPECT_EQ(food, 1);
    EXPECT_EQ(GetOrCreateCategory(db, L"food"), 2);
    EXPECT_EQ(GetOrCreateCategory(db, L"Food "), 3);
    EXPECT_EQ(GetOrCreateCategory(db, L"Food"), food);

    EXPECT_EQ(GetOrCreateLanguage(db, L"en", L"Englisch"), 1);
    // "EN" gets 3 because the defaults hold 1 and 2 and "en" matched language 1 without adding a
    // row.
    EXPECT_EQ(GetOrCreateLanguage(db, L"EN", L"Upper"), 3);
    EXPECT_EQ(QueryRows(db, L"SELECT DESCRIPTION FROM LANGUAGE WHERE ID=1"), Rows{{L"English"}});
}

// Texts are bound, never written into the statement: any length, any content.
TEST_F(Records, TextsOfAnyLengthAreStoredWhole)
{
    std::wstring quotes(1600, L'\'');
    std::wstring chinese(1500, L'\u5B57');
    std::wstring huge(100000, L'x');
    // The largest and smallest 32-bit values go in as category and source language; neither names
    // an existing row, and the insert still succeeds.
    RecordId pair = InsertPhrase(db, 0x7FFFFFFF, -2147483647 - 1, 2, quotes.c_str(), quotes.c_str());
    ASSERT_NE(pair, 0);
    EXPECT_EQ(Pairs(), (Rows{{std::to_wstring(pair), L"2147483647", L"-2147483648", L"2", quotes, quotes}}));

    EXPECT_TRUE(UpdatePhrase(db, pair, 1, 2, chinese.c_str(), huge.c_str()));
    EXPECT_EQ(QueryRows(db, L"SELECT SOURCE,TARGET FROM PHRASE"), (Rows{{chinese, huge}}));
    RecordId found = 0;
    // FindStoredPair matches category, both languages and both texts, and writes the stored ID
    // through its last argument.
    EXPECT_TRUE(FindStoredPair(db, 0x7FFFFFFF, 1, 2, chinese, huge, &found));
    EXPECT_EQ(found, pair);

    RecordId category = GetOrCreateCategory(db, quotes.c_str());
    EXPECT_NE(category, 0);
    EXPECT_EQ(GetOrCreateCategory(db, quotes.c_str()), category);
    EXPECT_TRUE(UpdateLanguage(db, 1, quotes.c_str(), huge.c_str()));
    // After UpdateLanguage rewrote language 1's code to the 1600 apostrophes, a lookup by that
    // code finds ID 1.
    EXPECT_EQ(GetOrCreateLanguage(db, quotes.c_str(), L"x"), 1);
    EXPECT_EQ(QueryRows(db, L"SELECT length(DESCRIPTION) FROM LANGUAGE WHERE ID=1"), Rows{{L"100000"}});
}

// Nothing is stored half: an operation whose statement the store refuses, a text longer than it
// takes or a statement it cannot prepare at all, fails and leaves the file as it was.
TEST_F(Records, WhatTheStoreRefusesChangesNothing)
{
    RecordId pair = InsertPhrase(db, 0, 1, 2, L"hello", L"hola");
    Rows before = Pairs();
    int changes = sqlite3_total_changes(db);
    // 600 units are 1,200 bytes in the store.
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, 1000);
    std::wstring huge(600, L'\'');
    // Failures show as 0 for the calls that return an ID and false for those that return a flag.
    EXPECT_EQ(InsertPhrase(db, 0, 1, 2, huge.c_str(), L"x"), 0);
    EXPECT_EQ(GetOrCreateCategory(db, huge.c_str()), 0);
    EXPECT_EQ(GetOrCreateLanguage(db, L"xx", huge.c_str()), 0);
    EXPECT_FALSE(UpdatePhrase(db, pair, 2, 1, huge.c_str(), L"lost"));
    EXPECT_FALSE(UpdateLanguage(db, 1, L"en", huge.c_str()));
    PhraseInserter inserter;
    ASSERT_TRUE(BeginPhraseInserts(db, &inserter));
    EXPECT_EQ(InsertPhraseWith(&inserter, 0, 1, 2, L"a", huge.c_str()), 0);
    // EndPhraseInserts is still called after the failed insert, to release what BeginPhraseInserts
    // prepared.
    EndPhraseInserts(&inserter);
    // An unchanged total-change count shows that none of the refused calls wrote a row.
    EXPECT_EQ(sqlite3_total_changes(db), changes);

    // No statement of the store is this short.
    sqlite3_limit(db, SQLITE_LIMIT_SQL_LENGTH, 10);
    EXPECT_EQ(GetOrCreateCategory(db, L"Travel"), 0);
    EXPECT_EQ(GetOrCreateLanguage(db, L"de", L"Deutsch"), 0);
    EXPECT_EQ(InsertPhrase(db, 0, 1, 2, L"a", L"b"), 0);
    EXPECT_FALSE(UpdatePhrase(db, pair, 2, 1, L"x", L"y"));
    EXPECT_FALSE(UpdateCategory(db, 1, L"x"));
    EXPECT_FALSE(UpdateLanguage(db, 1, L"x", L"y"));
    EXPECT_FALSE(CopyPhrase(db, pair, 0));
    EXPECT_FALSE(MovePhrase(db, pair, 5));
    EXPECT_FALSE(DeletePhrase(db, pair, 0));
    EXPECT_FALSE(SwapLanguages(db, 0));
    EXPECT_FALSE(SwapLanguagesOfNoCategory(db));
    EXPECT_EQ(sqlite3_total_changes(db), changes);
    // The limit is raised again so Pairs can prepare its own query.
    sqlite3_limit(db, SQLITE_LIMIT_SQL_LENGTH, 1000000);
    EXPECT_EQ(Pairs(), before);
}

// The import's prepared inserts store what InsertPhrase stores, value for value and type for type.
TEST_F(Records, PreparedInsertsStoreWhatInsertPhraseStores)
{
    std::wstring longest(5000, L'\'');
    // "123", "1e5" and "NULL" could be stored as numbers or as NULL if they were written into the
    // SQL; binding them must keep them as text.
    const wchar_t *texts[] = {L"", L"plain", L"O'Neil ''x''", L"  blanks  ", L"line\r\nbreak\ttab", L"123",
                              L"1e5", L"NULL", L"\u4F60\u597D \U0001F600", L"%s %d \\", longest.c_str()};
    PhraseInserter inserter;
    ASSERT_TRUE(BeginPhraseInserts(db, &inserter));
    int n = 0;
    for (const wchar_t *text : texts) {
        n++;
        int byHelper = InsertPhrase(db, n, 0, n + 1, text, L"t");
        int prepared = InsertPhraseWith(&inserter, n, 0, n + 1, text, L"t");
        EXPECT_NE(byHelper, 0);
        // Nothing else inserts between the two calls, so the prepared insert's ID is one more than
        // the helper's, and rows ordered by ID alternate helper and prepared.
        EXPECT_EQ(prepared, byHelper + 1);
    }
    EndPhraseInserts(&inserter);
    // typeof catches a value stored under a different type, and hex compares the exact bytes of
    // the texts.
    Rows rows = QueryRows(db, L"SELECT CATEGORYID,typeof(CATEGORYID),SLANGUAGEID,typeof(SLANGUAGEID),TLANGUAGEID,"
                              L"typeof(TLANGUAGEID),hex(SOURCE),typeof(SOURCE),hex(TARGET) FROM PHRASE ORDER BY ID");
    ASSERT_EQ(rows.size(), 2 * std::size(texts));
    for (size_t i = 0; i < rows.size(); i += 2)
        EXPECT_EQ(rows[i], rows[i + 1]) << "pair " << i / 2;
}

TEST_F(Records, UpdatesChangeOnlyTheirColumns)
{
    int travel = GetOrCreateCategory(db, L"Travel");
    int pair = InsertPhrase(db, travel, 1, 2, L"hello", L"hola");
    // The category is left as it was; languages swap and the source becomes the empty text.
    EXPECT_TRUE(UpdatePhrase(db, pair, 2, 1, L"", L"hi"));
    EXPECT_EQ(Pairs(), (Rows{{std::to_wstring(pair), std::to_wstring(travel), L"2", L"1", L"", L"hi"}}));

    EXPECT_TRUE(UpdateCategory(db, travel, L"Trips"));
    EXPECT_TRUE(UpdateLanguage(db, 2, L"fr", L"Fran\u00E7ais"));
    EXPECT_EQ(QueryRows(db, L"SELECT ID,DESCRIPTION FROM CATEGORY"), (Rows{{L"1", L"Trips"}}));
    EXPECT_EQ(QueryRows(db, L"SELECT CODE,DESCRIPTION FROM LANGUAGE ORDER BY ID"),
              (Rows{{L"en", L"English"}, {L"fr", L"Fran\u00E7ais"}}));

    // True for an ID with no row, yet the count stays 1: the update does not add a missing row.
    EXPECT_TRUE(UpdatePhrase(db, 999, 1, 1, L"no", L"row"));
    EXPECT_EQ(QueryRows(db, L"SELECT COUNT(*) FROM PHRASE"), Rows{{L"1"}});
}

TEST_F(Records, DeletingALanguageRemovesItsPairsOnEitherSideInEveryCategory)
{
    int de = GetOrCreateLanguage(db, L"de", L"Deutsch");
    int a = GetOrCreateCategory(db, L"A");
    int b = GetOrCreateCategory(db, L"B");
    InsertPhrase(db, a, de, 1, L"Hallo", L"hello");
    InsertPhrase(db, b, 1, de, L"bye", L"Tsch\u00FCss");
    int kept = InsertPhrase(db, b, 1, 2, L"yes", L"s\u00ED");
    // Pairs with the language on either side go, across both categories; the categories themselves
    // stay.
    DeleteLanguage(db, de, 0);
    EXPECT_EQ(QueryRows(db, L"SELECT ID FROM PHRASE"), Rows{{std::to_wstring(kept)}});
    EXPECT_EQ(QueryRows(db, L"SELECT CODE FROM LANGUAGE ORDER BY ID"), (Rows{{L"en"}, {L"es"}}));
    EXPECT_EQ(QueryRows(db, L"SELECT COUNT(*) FROM CATEGORY"), Rows{{L"2"}});
}

TEST_F(Records, DeletingACategoryRemovesOnlyItsPairs)
{
    int a = GetOrCreateCategory(db, L"A");
    int b = GetOrCreateCategory(db, L"B");
    InsertPhrase(db, a, 1, 2, L"one", L"uno");
    int kept = InsertPhrase(db, b, 1, 2, L"two", L"dos");
    DeleteCategory(db, a, 0);
    EXPECT_EQ(QueryRows(db, L"SELECT ID FROM CATEGORY"), Rows{{std::to_wstring(b)}});
    EXPECT_EQ(QueryRows(db, L"SELECT ID FROM PHRASE"), Rows{{std::to_wstring(kept)}});
    EXPECT_EQ(QueryRows(db, L"SELECT COUNT(*) FROM LANGUAGE"), Rows{{L"2"}});

    // Deleting the last pair leaves its category in place, though it is now empty.
    DeletePhrase(db, kept, 0);
    EXPECT_TRUE(Pairs().empty());
    EXPECT_EQ(QueryRows(db, L"SELECT ID FROM CATEGORY"), Rows{{std::to_wstring(b)}});
}

TEST_F(Records, RowOperationsOnMissingIdsChangeNothing)
{
    int a = GetOrCreateCategory(db, L"A");
    InsertPhrase(db, a, 1, 2, L"one", L"uno");
    Rows before = Pairs();
    int changes = sqlite3_total_changes(db);
    RowOperation operations[] = {DeletePhrase, DeleteLanguage, DeleteCategory, MovePhrase};
    for (RowOperation operation : operations)
        operation(db, 77, a);
    CopyPhrase(db, 77, a);
    EXPECT_EQ(Pairs(), before);
    // Total changes count rows changed, so equality shows no operation changed even one row.
    EXPECT_EQ(sqlite3_total_changes(db), changes);
}

TEST_F(Records, MoveAndCopy)
{
    int a = GetOrCreateCategory(db, L"A");
    int b = GetOrCreateCategory(db, L"B");
    int pair = InsertPhrase(db, a, 1, 2, L"one", L"uno");
    // Pair 1 moves from A to B; copying it into B adds ID 2 in category 2, and copying into A adds
    // ID 3 in category 1, each copy keeping languages and texts.
    MovePhrase(db, pair, b);
    CopyPhrase(db, pair, b);
    CopyPhrase(db, pair, a);
    EXPECT_EQ(Pairs(), (Rows{{L"1", L"2", L"1", L"2", L"one", L"uno"},
                             {L"2", L"2", L"1", L"2", L"one", L"uno"},
                             {L"3", L"1", L"1", L"2", L"one", L"uno"}}));
}

TEST_F(Records, SwapLanguagesByCategoryAndForAll)
{
    int a = GetOrCreateCategory(db, L"A");
    int b = GetOrCreateCategory(db, L"B");
    InsertPhrase(db, a, 1, 2, L"one", L"uno");
    InsertPhrase(db, b, 2, 1, L"dos", L"two");
    InsertPhrase(db, a, 0, 2, L"", L"tres");
    Rows original = Pairs();

    // Within category A both language IDs and texts swap; pair 3 (0, 2, "", "tres") becomes (2, 0,
    // "tres", ""), and pair 2 in B is untouched.
    SwapLanguages(db, a);
    EXPECT_EQ(Pairs(), (Rows{{L"1", L"1", L"2", L"1", L"uno", L"one"},
                             {L"2", L"2", L"2", L"1", L"dos", L"two"},
                             {L"3", L"1", L"2", L"0", L"tres", L""}}));
    SwapLanguages(db, a);
    EXPECT_EQ(Pairs(), original);

    // Category 0 swaps every pair; pairs 1 and 3 were already back to their originals, so all
    // three are swapped once from there.
    SwapLanguages(db, 0);
    EXPECT_EQ(Pairs(), (Rows{{L"1", L"1", L"2", L"1", L"uno", L"one"},
                             {L"2", L"2", L"1", L"2", L"two", L"dos"},
                             {L"3", L"1", L"2", L"0", L"tres", L""}}));
    // -5 swaps every pair as 0 did, undoing the previous call and restoring the original rows.
    SwapLanguages(db, -5);
    EXPECT_EQ(Pairs(), original);
}

TEST_F(Records, PhraseLanguageCodesComeFromEachSide)
{
    int de = GetOrCreateLanguage(db, L"de", L"Deutsch");
    int pair = InsertPhrase(db, 0, de, 2, L"Hallo", L"hola");
    wchar_t source[128] = L"?";
    wchar_t target[128] = L"?";
    // Each side's code comes from that side's language ID: source language de gives "de", target 2
    // gives "es".
    GetPhraseLanguageCodes(db, pair, source, target);
    EXPECT_STREQ(source, L"de");
    EXPECT_STREQ(target, L"es");

    wchar_t onlyTarget[128] = L"?";
    // A null source pointer skips that side; the target is still filled.
    GetPhraseLanguageCodes(db, pair, nullptr, onlyTarget);
    EXPECT_STREQ(onlyTarget, L"es");

    int noLanguage = InsertPhrase(db, 0, 0, 2, L"x", L"y");
    wcscpy(source, L"untouched");
    wcscpy(target, L"untouched");
    // Source language 0 has no LANGUAGE row, and neither buffer is written, not even the target's,
    // though language 2 exists.
    GetPhraseLanguageCodes(db, noLanguage, source, target);
    EXPECT_STREQ(source, L"untouched");
    EXPECT_STREQ(target, L"untouched");
}

}  // namespace

namespace {

// Once another program has stored a record with an ID beyond 32 bits, every record made after it
// gets one too: each is still found, updated and used by its whole ID.
TEST_F(Records, IdsBeyondThirtyTwoBitsAreKeptWhole)
{
    const RecordId big = 4294967296LL + 7;   // 2^32 + 7: cut to 32 bits it would be 7
    // Inserting with an explicit ID above 32 bits makes it the largest rowid in the table.
    ASSERT_EQ(RunStatement(db, L"INSERT INTO CATEGORY VALUES (4294967303,'Far')"), SQLITE_DONE);
    ASSERT_EQ(RunStatement(db, L"INSERT INTO LANGUAGE VALUES (4294967303,'fr','Fran\u00E7ais')"), SQLITE_DONE);
    EXPECT_EQ(GetOrCreateCategory(db, L"Far"), big);
    EXPECT_EQ(GetOrCreateLanguage(db, L"fr", L"x"), big);
    // A new row takes the largest rowid plus one, so "Next" gets big + 1 and not 8.
    EXPECT_EQ(GetOrCreateCategory(db, L"Next"), big + 1);
    EXPECT_TRUE(UpdateCategory(db, big + 1, L"Renamed"));
    RecordId pair = InsertPhrase(db, big + 1, big, 2, L"oui", L"s\u00ED");
    // Zero-initialised here, unlike the inserter in the tests above, which is only declared.
    PhraseInserter inserter = {};
    ASSERT_TRUE(BeginPhraseInserts(db, &inserter));
    RecordId imported = InsertPhraseWith(&inserter, big, big, 2, L"non", L"no");
    EndPhraseInserts(&inserter);
    // The prepared insert comes right after InsertPhrase, so its ID is exactly one more, which
    // shows its returned ID is not cut to 32 bits.
    EXPECT_EQ(imported, pair + 1);
    // Moving pair into category big puts both pairs under "Far", which the join below checks with
    // the full 64-bit IDs.
    EXPECT_TRUE(MovePhrase(db, pair, big));
    EXPECT_EQ(QueryRows(db, L"SELECT C.DESCRIPTION,P.SOURCE,P.SLANGUAGEID FROM PHRASE P JOIN CATEGORY C "
                            L"ON C.ID=P.CATEGORYID ORDER BY P.ID"),
              (Rows{{L"Far", L"oui", L"4294967303"}, {L"Far", L"non", L"4294967303"}}));
    EXPECT_EQ(QueryRows(db, L"SELECT ID,DESCRIPTION FROM CATEGORY WHERE ID>4294967303"),
              (Rows{{L"4294967304", L"Renamed"}}));
}

}  // namespace
