// The one rule of a pair the store holds already, asked both ways: the single lookup that adding a
// pair makes and the bulk one of the imports and the merge give the same answer for every case.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "sqlite3.h"
#include "store/known_ids.h"
#include "store/phrase_store.h"
#include "tests/support/temp_folder.h"

namespace {

// Categories 1 and 2 are both "Words", 3 is "words", 4 and 5 have no description. Languages 1 and 3
// are both "en", 2 and 6 both "es", 4 is "EN". The pairs, by ID: 1 under the second "Words", 2
// with a NULL target, 3 in a category without description, 4 with a blob for its source, 5 and 6
// the same pair under both "Words".
const char kStore[] =
    "INSERT INTO CATEGORY (ID,DESCRIPTION) VALUES (1,'Words'),(2,'Words'),(3,'words'),(4,NULL),(5,NULL);"
    "INSERT INTO LANGUAGE (ID,CODE,DESCRIPTION) VALUES (3,'en','English again'),(4,'EN','Upper'),"
    "(6,'es','Spanish again');"
    "INSERT INTO PHRASE (ID,CATEGORYID,SLANGUAGEID,TLANGUAGEID,SOURCE,TARGET) VALUES "
    "(1,2,1,2,'hello','hola'),(2,1,1,2,'night',NULL),(3,4,1,2,'nameless','sin nombre'),"
    "(4,1,1,2,X'0000','blob'),(5,2,1,2,'twice','dos'),(6,1,1,2,'twice','dos');";

class SamePair : public ::testing::Test {
protected:
    TempFolder folder;
    sqlite3 *db = nullptr;

    void SetUp() override
    {
        db = OpenPhraseStore(folder.File(L"Same.db").c_str(), true);
        ASSERT_NE(db, nullptr);
        ASSERT_EQ(sqlite3_exec(db, kStore, nullptr, nullptr, nullptr), SQLITE_OK);
    }
    void TearDown() override { sqlite3_close(db); }
};

TEST_F(SamePair, AddingAndBulkInsertsGiveOneAnswer)
{
    struct Case {
        const char *what;
        long long category, sourceLanguage, targetLanguage;
        const wchar_t *source, *target;
        long long found;
    } cases[] = {
        {"the same pair", 2, 1, 2, L"hello", L"hola", 1},
        {"a category of the same description", 1, 1, 2, L"hello", L"hola", 1},
        {"a description differing in case", 3, 1, 2, L"hello", L"hola", 0},
        {"a source language of the same code", 2, 3, 2, L"hello", L"hola", 1},
        {"a target language of the same code", 2, 1, 6, L"hello", L"hola", 1},
        {"a code differing in case", 2, 4, 2, L"hello", L"hola", 0},
        {"a text differing in case", 2, 1, 2, L"Hello", L"hola", 0},
        {"a blank more", 2, 1, 2, L"hello", L"hola ", 0},
        {"the sides exchanged", 2, 2, 1, L"hola", L"hello", 0},
        {"a NULL text is the empty text", 1, 1, 2, L"night", L"", 2},
        {"a NULL text is no other text", 1, 1, 2, L"night", L"NULL", 0},
        {"the same category without description", 4, 1, 2, L"nameless", L"sin nombre", 3},
        {"categories without description are not one", 5, 1, 2, L"nameless", L"sin nombre", 0},
        {"a blob is no text", 1, 1, 2, L"", L"blob", 0},
        {"held twice: the lower ID", 1, 1, 2, L"twice", L"dos", 5},
        {"a category that does not exist", 9, 1, 2, L"hello", L"hola", 0},
    };
    KnownPairs pairs;
    ASSERT_TRUE(BeginKnownPairs(db, &pairs));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        long long single = -1, bulk = -1;
        ASSERT_TRUE(FindStoredPair(db, c.category, c.sourceLanguage, c.targetLanguage, c.source, c.target, &single));
        ASSERT_TRUE(FindKnownPair(&pairs, c.category, c.sourceLanguage, c.targetLanguage, c.source, c.target, &bulk));
        EXPECT_EQ(single, c.found);
        EXPECT_EQ(bulk, c.found);
    }
    EndKnownPairs(&pairs);
}

// A pair stored during a bulk insert is held from then on, under the same rule.
TEST_F(SamePair, PairsStoredSinceAreHeld)
{
    KnownPairs pairs;
    ASSERT_TRUE(BeginKnownPairs(db, &pairs));
    bool held = true;
    ASSERT_TRUE(KnownPairHeld(&pairs, 1, 1, 2, L"new", L"nuevo", &held));
    EXPECT_FALSE(held);
    RecordId id = InsertPhrase(db, 2, 3, 6, L"new", L"nuevo");
    ASSERT_NE(id, 0);
    AddKnownPair(&pairs, id, L"new", L"nuevo");
    long long found = 0;
    ASSERT_TRUE(FindKnownPair(&pairs, 1, 1, 2, L"new", L"nuevo", &found));
    EXPECT_EQ(found, id);
    ASSERT_TRUE(KnownPairHeld(&pairs, 3, 1, 2, L"new", L"nuevo", &held));
    EXPECT_FALSE(held) << "another category";
    EndKnownPairs(&pairs);
}

}  // namespace
