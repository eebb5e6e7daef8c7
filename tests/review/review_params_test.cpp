// The weights a store schedules with: kept as exact decimal text, the newest row in use, the
// defaults without one or for a row that cannot be read, and a rating scheduled with them.
#include <gtest/gtest.h>

#include <string>

#include "review/fsrs.h"
#include "review/review_params.h"
#include "review/review_store.h"
#include "sqlite3.h"
#include "store/phrase_store.h"
#include "tests/support/temp_folder.h"

namespace {

FsrsWeights Fitted()
{
    FsrsWeights weights = DefaultFsrsWeights();
    weights[0] = 0.123456789012345678;
    weights[2] = 4.9876543210987654;
    weights[20] = 0.3141592653589793;
    return weights;
}

TEST(ReviewParams, WeightsAreKeptExactly)
{
    FsrsWeights read;
    ASSERT_TRUE(ReadWeights(WeightsText(Fitted()), &read));
    EXPECT_EQ(read, Fitted());
    std::wstring text = WeightsText(DefaultFsrsWeights());
    EXPECT_EQ(text.substr(0, 6), L"0.2119");
    for (const std::wstring &bad : {std::wstring(L""), text.substr(0, text.rfind(L',')), text + L",1",
                                    L"100000" + text.substr(text.find(L',')), text + L"x"}) {
        FsrsWeights untouched = DefaultFsrsWeights();
        EXPECT_FALSE(ReadWeights(bad, &untouched)) << bad.size();
        EXPECT_EQ(untouched, DefaultFsrsWeights());
    }
    // w7 at its lower bound (0.001), read back by a runtime that rounds a unit lower, is the
    // bound; clearly below it, the row is not read.
    auto withW7 = [&text](const wchar_t *w7) {
        size_t from = 0;
        for (int i = 0; i < 7; i++)
            from = text.find(L',', from) + 1;
        return text.substr(0, from) + w7 + text.substr(text.find(L',', from));
    };
    ASSERT_EQ(DefaultFsrsWeights()[7], 0.001);
    ASSERT_TRUE(ReadWeights(withW7(L"0.00099999999999999980"), &read));
    EXPECT_EQ(read, DefaultFsrsWeights());
    EXPECT_FALSE(ReadWeights(withW7(L"0.0009"), &read));
}

TEST(ReviewParams, TheNewestRowIsInUseAndARatingIsScheduledWithIt)
{
    TempFolder folder;
    std::wstring path = folder.File(L"Words.db");
    sqlite3 *db = OpenPhraseStore(path.c_str(), true);
    ASSERT_NE(db, nullptr);
    RecordId category = GetOrCreateCategory(db, L"Nuevo");
    RecordId first = InsertPhrase(db, category, 1, 2, L"one", L"uno");
    RecordId second = InsertPhrase(db, category, 1, 2, L"two", L"dos");

    FsrsWeights weights;
    ASSERT_EQ(ReadReviewWeights(db, &weights), SQLITE_OK);
    EXPECT_EQ(weights, DefaultFsrsWeights()) << "no table: the defaults";
    ASSERT_EQ(StoreReviewWeights(db, DefaultFsrsWeights(), 1796000000, 0, 0, 0), SQLITE_OK);
    ASSERT_EQ(StoreReviewWeights(db, Fitted(), 1796000100, 19600, 0.31, 0.02), SQLITE_OK);
    ASSERT_EQ(ReadReviewWeights(db, &weights), SQLITE_OK);
    EXPECT_EQ(weights, Fitted());

    // A new pair typed right takes the fitted w2 as its stability.
    ASSERT_EQ(RecordRating(db, first, L"one", L"uno", kRatingGood, 1796000200), SQLITE_OK);
    sqlite3_stmt *statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT STABILITY FROM REVIEW WHERE PHRASEID=?", -1, &statement, nullptr), SQLITE_OK);
    sqlite3_bind_int64(statement, 1, first);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_double(statement, 0), Fitted()[2]);
    sqlite3_finalize(statement);

    // A newest row that cannot be read: the defaults again.
    ASSERT_EQ(sqlite3_exec(db, "INSERT INTO REVIEWPARAMS(TIME,WEIGHTS) VALUES (1796000300,'damaged')", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    ASSERT_EQ(ReadReviewWeights(db, &weights), SQLITE_OK);
    EXPECT_EQ(weights, DefaultFsrsWeights());
    ASSERT_EQ(RecordRating(db, second, L"two", L"dos", kRatingGood, 1796000400), SQLITE_OK);
    EXPECT_EQ(QueryRows(db, (L"SELECT STABILITY FROM REVIEW WHERE PHRASEID=" + std::to_wstring(second)).c_str()),
              (Rows{{L"2.3065"}}));
    sqlite3_close(db);
}

}  // namespace
