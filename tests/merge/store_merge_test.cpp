// Merging real store files: two stores that went their own ways from one base end up with the
// union of their pairs and logs and the review state the merged log gives, either way round; the
// other store is never changed; a second merge adds nothing; nothing is ever doubled.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "merge/store_merge.h"
#include "review/fsrs.h"
#include "review/review_store.h"
#include "sqlite3.h"
#include "store/phrase_store.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr UnixTime kDay = 86400;
constexpr UnixTime kStart = 1796000000;   // 2026-11-30

// Every pair by what it is, with its review state.
const wchar_t kPairs[] =
    L"SELECT C.DESCRIPTION, S.CODE, T.CODE, P.SOURCE, P.TARGET, R.STABILITY, R.DIFFICULTY, R.DUE, R.LAST, R.REPS, "
    L"R.LAPSES FROM PHRASE P JOIN CATEGORY C ON C.ID=P.CATEGORYID JOIN LANGUAGE S ON S.ID=P.SLANGUAGEID "
    L"JOIN LANGUAGE T ON T.ID=P.TLANGUAGEID LEFT JOIN REVIEW R ON R.PHRASEID=P.ID ORDER BY 1,2,3,4,5";
// Every rating by the pair it is of.
const wchar_t kLog[] =
    L"SELECT C.DESCRIPTION, P.SOURCE, P.TARGET, L.TIME, L.RATING, L.ELAPSED, L.STABILITY, L.DIFFICULTY "
    L"FROM REVIEWLOG L JOIN PHRASE P ON P.ID=L.PHRASEID JOIN CATEGORY C ON C.ID=P.CATEGORYID ORDER BY 1,2,3,4,5";

Rows Query(const std::wstring &path, const wchar_t *sql)
{
    sqlite3 *db = nullptr;
    Rows rows;
    if (sqlite3_open16(path.c_str(), &db) == SQLITE_OK)
        rows = QueryRows(db, sql);
    sqlite3_close(db);
    return rows;
}

int Merge(const std::wstring &into, const std::wstring &other, MergeCounts *counts)
{
    sqlite3 *db = OpenPhraseStore(into.c_str(), false);
    int result = db ? MergeStore(db, other, counts) : -1;
    sqlite3_close(db);
    return result;
}

struct Rating {
    const wchar_t *source;
    int rating;
    UnixTime time;
};

void Rate(const std::wstring &path, const std::vector<Rating> &ratings)
{
    sqlite3 *db = OpenPhraseStore(path.c_str(), false);
    ASSERT_NE(db, nullptr);
    for (const Rating &rating : ratings) {
        Rows id = QueryRows(db, (L"SELECT ID,TARGET FROM PHRASE WHERE SOURCE='" + std::wstring(rating.source) + L"'").c_str());
        ASSERT_EQ(id.size(), 1u) << std::wstring(rating.source).size();
        ASSERT_EQ(RecordRating(db, _wtoi64(id[0][0].c_str()), rating.source, id[0][1], rating.rating, rating.time),
                  SQLITE_OK);
    }
    sqlite3_close(db);
}

void Add(const std::wstring &path, const wchar_t *category, long long source, long long target,
         const std::vector<std::pair<std::wstring, std::wstring>> &pairs)
{
    sqlite3 *db = OpenPhraseStore(path.c_str(), false);
    ASSERT_NE(db, nullptr);
    RecordId id = GetOrCreateCategory(db, category);
    for (const auto &pair : pairs)
        InsertPhrase(db, id, source, target, pair.first.c_str(), pair.second.c_str());
    sqlite3_close(db);
}

class StoreMerge : public ::testing::Test {
protected:
    TempFolder folder;
    std::wstring a = folder.File(L"A.db"), b = folder.File(L"B.db");
    std::vector<Rating> ratingsOfA, ratingsOfB;

    // A base of 40 pairs, copied; each copy adds pairs and categories of its own (B a French to
    // Spanish one), and reviews some base pairs on days of its own.
    void SetUp() override
    {
        sqlite3 *db = OpenPhraseStore(a.c_str(), true);
        ASSERT_NE(db, nullptr);
        sqlite3_close(db);
        std::vector<std::pair<std::wstring, std::wstring>> base;
        for (int i = 0; i < 40; i++)
            base.push_back({L"word " + std::to_wstring(i), L"palabra " + std::to_wstring(i)});
        Add(a, L"Base", 1, 2, base);
        ASSERT_TRUE(CopyFileW(a.c_str(), b.c_str(), FALSE));
        Add(a, L"Home", 1, 2, {{L"door", L"puerta"}, {L"say \"hi\", friend", L"di \"hola\", amigo"}});
        Add(a, L"home", 1, 2, {{L"door", L"puerta"}});   // a category that differs only by case
        sqlite3 *bdb = OpenPhraseStore(b.c_str(), false);
        RecordId french = GetOrCreateLanguage(bdb, L"fr", L"Fran\u00E7ais");
        sqlite3_close(bdb);
        Add(b, L"Fran\u00E7ais", french, 2, {{L"chat", L"gato"}, {L"chien", L"perro"}});
        Add(b, L"Home", 1, 2, {{L"window", L"ventana"}, {L"two\nlines", L"dos\nl\u00EDneas"}});
        ratingsOfA = {{L"word 1", kRatingGood, kStart}, {L"word 2", kRatingAgain, kStart + 60},
                      {L"word 1", kRatingGood, kStart + 3 * kDay}, {L"word 3", kRatingGood, kStart + kDay}};
        ratingsOfB = {{L"word 1", kRatingAgain, kStart + kDay}, {L"word 2", kRatingGood, kStart + 2 * kDay},
                      {L"word 4", kRatingGood, kStart + 5 * kDay}, {L"chat", kRatingGood, kStart + 6 * kDay},
                      {L"word 1", kRatingAgain, kStart + 3 * kDay},    // the same second as A's, another rating
                      {L"word 3", kRatingGood, kStart + kDay}};        // the same rating as A's
        Rate(a, ratingsOfA);
        Rate(b, ratingsOfB);
    }
};

TEST_F(StoreMerge, GivesTheUnionAndTheStateOfTheMergedLogEitherWayRound)
{
    std::wstring bCopy = folder.File(L"B copy.db"), aCopy = folder.File(L"A copy.db");
    ASSERT_TRUE(CopyFileW(b.c_str(), bCopy.c_str(), FALSE));
    ASSERT_TRUE(CopyFileW(a.c_str(), aCopy.c_str(), FALSE));
    std::string bBytes = ReadFileBytes(b);

    MergeCounts counts;
    ASSERT_EQ(Merge(a, b, &counts), SQLITE_OK);
    EXPECT_EQ(ReadFileBytes(b), bBytes) << "the other store is only read";
    EXPECT_EQ(counts.pairs, 4);
    EXPECT_EQ(counts.pairsThere, 40);
    EXPECT_EQ(counts.categories, 1);
    EXPECT_EQ(counts.languages, 1);
    EXPECT_EQ(counts.ratings, 5);
    EXPECT_EQ(counts.ratingsThere, 1);
    EXPECT_EQ(Query(a, L"SELECT COUNT(*) FROM PHRASE"), (Rows{{L"47"}}));
    EXPECT_EQ(Query(a, L"SELECT DESCRIPTION FROM LANGUAGE WHERE CODE='fr'"), (Rows{{L"Fran\u00E7ais"}}));

    // The oracle: the base alone, every rating of both recorded one by one in time order.
    std::wstring oracle = folder.File(L"oracle.db");
    ASSERT_TRUE(CopyFileW(aCopy.c_str(), oracle.c_str(), FALSE));
    {
        sqlite3 *db = OpenPhraseStore(oracle.c_str(), false);
        ASSERT_EQ(sqlite3_exec(db, "DELETE FROM REVIEWLOG; DELETE FROM REVIEW", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        Merge(oracle, bCopy, &counts);   // B's pairs, so that chat can be rated
        db = OpenPhraseStore(oracle.c_str(), false);
        ASSERT_EQ(sqlite3_exec(db, "DELETE FROM REVIEWLOG; DELETE FROM REVIEW", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        // Every rating once: the one both stores logged counts once.
        std::vector<Rating> all = ratingsOfA;
        for (const Rating &rating : ratingsOfB)
            if (std::none_of(all.begin(), all.end(), [&rating](const Rating &other) {
                    return std::wstring(other.source) == rating.source && other.time == rating.time &&
                           other.rating == rating.rating;
                }))
                all.push_back(rating);
        std::stable_sort(all.begin(), all.end(), [](const Rating &x, const Rating &y) {
            return x.time != y.time ? x.time < y.time : x.rating < y.rating;
        });
        Rate(oracle, all);
    }
    EXPECT_EQ(Query(a, kPairs), Query(oracle, kPairs));
    EXPECT_EQ(Query(a, kLog), Query(oracle, kLog));

    // Again: nothing added.
    Rows pairs = Query(a, kPairs), log = Query(a, kLog);
    ASSERT_EQ(Merge(a, b, &counts), SQLITE_OK);
    EXPECT_EQ(counts.pairs + counts.categories + counts.languages + counts.ratings, 0);
    EXPECT_EQ(counts.ratingsThere, 6);
    EXPECT_EQ(Query(a, kPairs), pairs);
    EXPECT_EQ(Query(a, kLog), log);

    // The other way round: the same pairs, logs and states.
    ASSERT_EQ(Merge(bCopy, aCopy, &counts), SQLITE_OK);
    EXPECT_EQ(Query(bCopy, kPairs), pairs);
    EXPECT_EQ(Query(bCopy, kLog), log);
}

TEST_F(StoreMerge, StoresWithoutReviewTablesMergeEitherWayRound)
{
    std::wstring plain = folder.File(L"Plain.db");
    sqlite3 *db = OpenPhraseStore(plain.c_str(), true);
    sqlite3_close(db);
    Add(plain, L"Base", 1, 2, {{L"word 1", L"palabra 1"}, {L"new", L"nuevo"}});
    std::wstring plainCopy = folder.File(L"Plain copy.db");
    ASSERT_TRUE(CopyFileW(plain.c_str(), plainCopy.c_str(), FALSE));

    MergeCounts counts;
    ASSERT_EQ(Merge(plain, a, &counts), SQLITE_OK);
    EXPECT_EQ(counts.ratings, 4);
    ASSERT_EQ(Merge(a, plainCopy, &counts), SQLITE_OK);
    EXPECT_EQ(counts.pairs, 1);
    EXPECT_EQ(counts.ratings, 0);
    EXPECT_EQ(Query(plain, kPairs), Query(a, kPairs));
}

// Two categories of one description (a category renamed to another's name), two languages of one
// code, and a text, a description and a code left NULL by another program: a copy merged back
// adds nothing, either way.
TEST_F(StoreMerge, CategoriesOfOneNameAndNullTextsAreNotDoubled)
{
    sqlite3 *db = OpenPhraseStore(a.c_str(), false);
    ASSERT_NE(db, nullptr);
    for (const char *sql : {"INSERT INTO CATEGORY (DESCRIPTION) VALUES ('Base')",
                            "INSERT INTO LANGUAGE (CODE,DESCRIPTION) VALUES ('es','Espa\xC3\xB1ol otra vez')",
                            "INSERT INTO PHRASE (CATEGORYID,SLANGUAGEID,TLANGUAGEID,SOURCE,TARGET) SELECT MAX(C.ID),1,"
                            "MAX(L.ID),'second base','segunda base' FROM CATEGORY C, LANGUAGE L",
                            "INSERT INTO PHRASE (CATEGORYID,SLANGUAGEID,TLANGUAGEID,SOURCE,TARGET) "
                            "SELECT ID,1,2,'pending',NULL FROM CATEGORY WHERE DESCRIPTION='Home'",
                            "INSERT INTO CATEGORY (DESCRIPTION) VALUES (NULL)",
                            "INSERT INTO LANGUAGE (CODE,DESCRIPTION) VALUES (NULL,'unnamed')",
                            "INSERT INTO PHRASE (CATEGORYID,SLANGUAGEID,TLANGUAGEID,SOURCE,TARGET) "
                            "SELECT C.ID,L.ID,2,'nameless','sin nombre' FROM CATEGORY C, LANGUAGE L "
                            "WHERE C.DESCRIPTION IS NULL AND L.CODE IS NULL"})
        ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(db);
    Rate(a, {{L"second base", kRatingGood, kStart + 7 * kDay}});
    std::wstring aCopy = folder.File(L"A copy.db");
    ASSERT_TRUE(CopyFileW(a.c_str(), aCopy.c_str(), FALSE));
    Rows pairs = Query(a, L"SELECT * FROM PHRASE ORDER BY ID");
    for (const std::wstring &into : {a, aCopy}) {
        MergeCounts counts;
        ASSERT_EQ(Merge(into, into == a ? aCopy : a, &counts), SQLITE_OK);
        EXPECT_EQ(counts.pairs, 0);
        EXPECT_EQ(counts.categories, 0);
        EXPECT_EQ(counts.languages, 0);
        EXPECT_EQ(counts.ratings, 0);
        EXPECT_EQ(Query(into, L"SELECT * FROM PHRASE ORDER BY ID"), pairs);
    }
    // A pair under a category its store has no row of cannot be told apart: it is counted as left.
    db = OpenPhraseStore(aCopy.c_str(), false);
    ASSERT_NE(db, nullptr);
    ASSERT_EQ(sqlite3_exec(db, "INSERT INTO PHRASE (CATEGORYID,SLANGUAGEID,TLANGUAGEID,SOURCE,TARGET) "
                               "VALUES (9999,1,2,'stray','perdido')", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    MergeCounts counts;
    ASSERT_EQ(Merge(a, aCopy, &counts), SQLITE_OK);
    EXPECT_EQ(counts.pairs, 0);
    EXPECT_EQ(counts.pairsLeft, 1);
}

TEST_F(StoreMerge, ItselfAndFilesThatAreNoStoreAreRefused)
{
    std::string before = ReadFileBytes(a);
    MergeCounts counts;
    std::wstring text = folder.File(L"notes.db");
    WriteFileBytes(text, "not a database at all, only text that is long enough to be read as a header");
    std::wstring other = folder.File(L"Other.db");
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open16(other.c_str(), &db), SQLITE_OK);
    sqlite3_exec(db, "CREATE TABLE T(X)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    std::wstring sameByAnotherName = folder.path + L"\\.\\A.db";
    EXPECT_EQ(Merge(a, sameByAnotherName, &counts), kMergeSameStore);
    EXPECT_EQ(Merge(a, text, &counts), kMergeNotAStore);
    EXPECT_EQ(Merge(a, other, &counts), kMergeNotAStore);
    EXPECT_EQ(Merge(a, folder.File(L"missing.db"), &counts), kMergeNotAStore);
    EXPECT_FALSE(FileExists(folder.File(L"missing.db")));
    EXPECT_EQ(ReadFileBytes(a), before);
}

}  // namespace
