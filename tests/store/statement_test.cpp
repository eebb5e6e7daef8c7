// The statement owner, binding and the two transaction helpers, on a real database file, with
// another connection playing another program.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "sqlite3.h"
#include "store/phrase_store.h"
#include "store/statement.h"
#include "tests/support/temp_folder.h"

namespace {

class StatementTest : public ::testing::Test {
protected:
    TempFolder folder;
    std::wstring path = folder.File(L"Statements.db");
    sqlite3 *db = nullptr;
    sqlite3 *other = nullptr;   // another program's connection, which waits for no lock

    void SetUp() override
    {
        db = OpenPhraseStore(path.c_str(), true);
        ASSERT_NE(db, nullptr);
        ASSERT_EQ(sqlite3_open16(path.c_str(), &other), SQLITE_OK);
    }
    void TearDown() override
    {
        sqlite3_close(other);
        sqlite3_close(db);
    }
    Rows Categories(sqlite3 *connection)
    {
        return QueryRows(connection, L"SELECT DESCRIPTION FROM CATEGORY ORDER BY ID");
    }
};

TEST_F(StatementTest, AnOwnedStatementIsFinalizedOnEveryPath)
{
    for (bool early : {false, true}) {
        {
            Statement statement(db, L"SELECT ID FROM LANGUAGE");
            ASSERT_NE(statement.handle, nullptr);
            ASSERT_EQ(sqlite3_step(statement.handle), SQLITE_ROW);
            if (early)
                continue;
            EXPECT_EQ(statement.Prepare(db, L"SELECT nonsense FROM nowhere"), SQLITE_ERROR);
            EXPECT_EQ(statement.handle, nullptr);
        }
        EXPECT_EQ(sqlite3_next_stmt(db, nullptr), nullptr) << (early ? "left early" : "prepared twice");
    }
    Statement given(db, L"SELECT 1");
    sqlite3_stmt *released = given.Release();
    EXPECT_EQ(given.handle, nullptr);
    EXPECT_EQ(sqlite3_next_stmt(db, nullptr), released);
    sqlite3_finalize(released);
}

// Values go in as they are: quotes, percent signs, a NUL inside a text, 64-bit numbers.
TEST_F(StatementTest, BoundValuesArriveWhole)
{
    const std::wstring texts[] = {L"O'Neil's ''x''", L"%s %d %lld", std::wstring(L"a\0b", 3), std::wstring(5000, L'\u5B57')};
    for (const std::wstring &text : texts) {
        long long id = 4294967296LL + static_cast<long long>(text.size());
        ASSERT_EQ(RunStatement(db, L"INSERT INTO CATEGORY (ID,DESCRIPTION) VALUES (?,?)", id, text), SQLITE_DONE);
        wchar_t length[16];
        ASSERT_TRUE(QueryFirstText(db, L"SELECT length(CAST(DESCRIPTION AS BLOB))/2 FROM CATEGORY WHERE ID=?", length,
                                   16, id));
        EXPECT_EQ(std::wstring(length), std::to_wstring(text.size()));
    }
    EXPECT_EQ(RunStatement(db, L"SELECT ?", L"one", L"two"), kNotPrepared);
}

TEST_F(StatementTest, AWriteIsKeptWholeOrNotAtAll)
{
    auto add = [this](const wchar_t *name, bool succeed) {
        return RunWriteTransaction(db, [&] { return GetOrCreateCategory(db, name) != 0 && succeed; });
    };
    EXPECT_EQ(add(L"Kept", true), SQLITE_OK);
    EXPECT_NE(add(L"Undone", false), SQLITE_OK);
    EXPECT_EQ(Categories(other), Rows{{L"Kept"}});
    EXPECT_TRUE(sqlite3_get_autocommit(db));

    // Another program holding the write lock: nothing is run and the cause is told.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_busy_timeout(db, 0);
    bool ran = false;
    EXPECT_EQ(RunWriteTransaction(db, [&] { return ran = true; }), SQLITE_BUSY);
    EXPECT_FALSE(ran);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);

    // Nested in a transaction of the caller's own: refused, nothing run.
    ASSERT_EQ(RunReadTransaction(db, [&] { return RunWriteTransaction(db, [&] { return ran = true; }) == SQLITE_MISUSE; }),
              SQLITE_OK);
    EXPECT_FALSE(ran);
}

// The queries of one read see one state of the file: another program's change waits until the
// read is over, and is seen afterwards.
TEST_F(StatementTest, AReadSeesOneStateOfTheFile)
{
    GetOrCreateCategory(db, L"First");
    Rows before, after;
    int otherWrite = SQLITE_OK;
    int read = RunReadTransaction(db, [&] {
        before = Categories(db);
        otherWrite = sqlite3_exec(other, "INSERT INTO CATEGORY (DESCRIPTION) VALUES ('Second')", nullptr, nullptr, nullptr);
        after = Categories(db);
        return true;
    });
    EXPECT_EQ(read, SQLITE_OK);
    EXPECT_EQ(otherWrite, SQLITE_BUSY);
    EXPECT_EQ(after, before);
    EXPECT_TRUE(sqlite3_get_autocommit(db));
    EXPECT_EQ(sqlite3_exec(other, "INSERT INTO CATEGORY (DESCRIPTION) VALUES ('Second')", nullptr, nullptr, nullptr),
              SQLITE_OK);
    EXPECT_EQ(Categories(db), (Rows{{L"First"}, {L"Second"}}));

    // A read that fails says so, and ends its transaction all the same.
    EXPECT_EQ(RunReadTransaction(db, [&] { return RunStatement(db, L"SELECT * FROM NOWHERE") == SQLITE_ROW; }),
              SQLITE_ERROR);
    EXPECT_TRUE(sqlite3_get_autocommit(db));
    // Inside a write, a read runs in the write's transaction and leaves it open.
    EXPECT_EQ(RunWriteTransaction(db, [&] {
        return GetOrCreateCategory(db, L"Third") != 0 &&
               RunReadTransaction(db, [&] { return Categories(db).size() == 3; }) == SQLITE_OK &&
               !sqlite3_get_autocommit(db);
    }), SQLITE_OK);
}

}  // namespace
