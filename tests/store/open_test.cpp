// Opening and creating phrase store files.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "sqlite3.h"
#include "store/phrase_store.h"
#include "tests/support/fault_vfs.h"
#include "tests/support/temp_folder.h"

namespace {

// Owns one connection for a scope and closes it in the destructor, so an ASSERT that leaves the
// test early still releases the file; sqlite3_close takes a null handle without harm, so a refused
// open needs no special case.
struct Connection {
    sqlite3 *db;
    explicit Connection(sqlite3 *opened) : db(opened) {}
    ~Connection() { sqlite3_close(db); }
};

TEST(OpenPhraseStore, NewFileHasTheSchemaAndTheTwoDefaultLanguages)
{
    TempFolder folder;
    std::wstring path = folder.File(L"Words.db");
    // With false as the create-new flag, a path with no file behind it is still created and given
    // a schema, as the FileExists check below shows.
    Connection store(OpenPhraseStore(path.c_str(), false));
    ASSERT_NE(store.db, nullptr);
    EXPECT_TRUE(FileExists(path));

    // Ordering by rowid lists the tables in the order they were made, and the SQL text is compared
    // character for character, so any change in spacing or column order in the creating statements
    // fails here.
    Rows schema = QueryRows(store.db, L"SELECT type,name,sql FROM sqlite_master ORDER BY rowid");
    Rows expected = {
        {L"table", L"CATEGORY", L"CREATE TABLE CATEGORY(ID INTEGER PRIMARY KEY ASC, DESCRIPTION TEXT)"},
        {L"table", L"LANGUAGE",
         L"CREATE TABLE LANGUAGE(ID INTEGER PRIMARY KEY ASC, CODE TEXT, DESCRIPTION TEXT)"},
        {L"table", L"PHRASE",
         L"CREATE TABLE PHRASE(ID INTEGER PRIMARY KEY ASC, CATEGORYID INTEGER, SLANGUAGEID INTEGER, "
         L"TLANGUAGEID INTEGER, SOURCE TEXT, TARGET TEXT)"},
    };
    EXPECT_EQ(schema, expected);

    Rows languages = QueryRows(store.db, L"SELECT ID,CODE,DESCRIPTION FROM LANGUAGE ORDER BY ID");
    // The defaults take IDs 1 and 2; the other tests pass 1 and 2 as English and Spanish without
    // looking them up.
    Rows defaults = {{L"1", L"en", L"English"}, {L"2", L"es", L"Espa\u00F1ol"}};
    EXPECT_EQ(languages, defaults);
    EXPECT_TRUE(QueryRows(store.db, L"SELECT * FROM CATEGORY").empty());
    EXPECT_TRUE(QueryRows(store.db, L"SELECT * FROM PHRASE").empty());
    // The encoding can only be set before the first table exists, so this shows it is chosen when
    // the file is created.
    EXPECT_EQ(QueryRows(store.db, L"PRAGMA encoding"), Rows{{L"UTF-16le"}});
}

TEST(OpenPhraseStore, ExistingDatabaseIsOpenedAsItIs)
{
    TempFolder folder;
    std::wstring path = folder.File(L"Words.db");
    {
        Connection first(OpenPhraseStore(path.c_str(), false));
        ASSERT_NE(first.db, nullptr);
        // The inner block closes the first connection before the second open, so the reopen reads
        // what is on disk and not state held by a live connection.
        EXPECT_NE(GetOrCreateCategory(first.db, L"Travel"), 0);
    }
    Connection again(OpenPhraseStore(path.c_str(), false));
    ASSERT_NE(again.db, nullptr);
    EXPECT_EQ(QueryRows(again.db, L"SELECT DESCRIPTION FROM CATEGORY"), Rows{{L"Travel"}});
    // Still two languages: reopening an existing store does not insert the defaults a second time.
    EXPECT_EQ(QueryRows(again.db, L"SELECT COUNT(*) FROM LANGUAGE"), Rows{{L"2"}});
}

TEST(OpenPhraseStore, CreateNewIsRefusedWhereSomethingExists)
{
    TempFolder folder;
    std::wstring file = folder.File(L"Taken.db");
    // With create-new set, an existing file is refused, and the read-back afterwards shows it is
    // neither overwritten nor truncated.
    WriteFileBytes(file, "not a database");
    EXPECT_EQ(OpenPhraseStore(file.c_str(), true), nullptr);
    EXPECT_EQ(ReadFileBytes(file), "not a database");

    std::wstring subfolder = folder.File(L"Folder.db");
    // A folder carrying a database-like name is refused as well.
    ASSERT_TRUE(CreateDirectoryW(subfolder.c_str(), nullptr));
    EXPECT_EQ(OpenPhraseStore(subfolder.c_str(), true), nullptr);

    std::wstring fresh = folder.File(L"Fresh.db");
    sqlite3 *created = OpenPhraseStore(fresh.c_str(), true);
    EXPECT_NE(created, nullptr);
    sqlite3_close(created);
}

// Files that are no phrase store are refused and left as they are: an empty file, bytes SQLite
// cannot read, a database without the three tables.
TEST(OpenPhraseStore, FilesThatAreNoPhraseStoreAreRefused)
{
    TempFolder folder;
    std::wstring empty = folder.File(L"Empty.db");
    WriteFileBytes(empty, "");
    std::wstring noise = folder.File(L"Noise.db");
    WriteFileBytes(noise, std::string(3000, '\x5A'));
    std::wstring partial = folder.File(L"Partial.db");
    sqlite3 *db = nullptr;
    // A valid SQLite file holding only CATEGORY, so it opens as a database but lacks LANGUAGE and
    // PHRASE.
    sqlite3_open16(partial.c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE CATEGORY(ID INTEGER PRIMARY KEY ASC, DESCRIPTION TEXT)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    for (const std::wstring &path : {empty, noise, partial}) {
        std::string before = ReadFileBytes(path);
        // PrintToString names the path in the failure message, since the loop runs the same
        // assertion for three files.
        EXPECT_EQ(OpenPhraseStore(path.c_str(), false), nullptr) << testing::PrintToString(path);
        // Unchanged bytes show that refusing adds no tables to the partial file and writes no
        // header into the empty one.
        EXPECT_EQ(ReadFileBytes(path), before);
    }
}

// A store another connection holds locked cannot be read at the moment, but is no stranger; and
// opening it does not wait for the lock (a program starting on it would not show up meanwhile).
TEST(OpenPhraseStore, ALockedStoreIsNotRefusedNorWaitedFor)
{
    TempFolder folder;
    std::wstring path = folder.File(L"Busy.db");
    // Creating and closing at once leaves only the locker's connection holding the file.
    sqlite3_close(OpenPhraseStore(path.c_str(), true));
    sqlite3 *locker = nullptr;
    ASSERT_EQ(sqlite3_open16(path.c_str(), &locker), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(locker, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    // Going by the assertions below, with instant lock waits the fault VFS ends any wait for a
    // lock at once and signals LockWaitEvent; resetting the event first means a signal afterwards
    // can only come from this open.
    InstallFaultVfs();
    SetInstantLockWaits(true);
    ResetEvent(LockWaitEvent());
    sqlite3 *db = OpenPhraseStore(path.c_str(), false);
    EXPECT_NE(db, nullptr);
    // A zero timeout polls the event: WAIT_TIMEOUT means no lock wait happened during the open.
    EXPECT_EQ(WaitForSingleObject(LockWaitEvent(), 0), WAIT_TIMEOUT) << "it waited for the lock";
    // StoreHeldNow reports the other connection's lock without waiting for it, which the next poll
    // of the event confirms.
    EXPECT_TRUE(StoreHeldNow(db));
    EXPECT_EQ(WaitForSingleObject(LockWaitEvent(), 0), WAIT_TIMEOUT) << "StoreHeldNow waited";
    // Its statements still wait their turn, as long as any statement does.
    EXPECT_EQ(sqlite3_exec(db, "SELECT COUNT(*) FROM PHRASE", nullptr, nullptr, nullptr), SQLITE_BUSY);
    // WAIT_OBJECT_0 here shows the statement did try to wait, so the open's no-wait behaviour is
    // not carried over to later statements.
    EXPECT_EQ(WaitForSingleObject(LockWaitEvent(), 0), WAIT_OBJECT_0) << "the read waited for the lock";
    SetInstantLockWaits(false);
    // The test connection is closed before the locker commits; the store is opened again
    // afterwards, when no lock is left, so StoreHeldNow must return false.
    sqlite3_close(db);
    sqlite3_exec(locker, "COMMIT", nullptr, nullptr, nullptr);
    db = OpenPhraseStore(path.c_str(), false);
    EXPECT_FALSE(StoreHeldNow(db));
    sqlite3_close(db);
    sqlite3_close(locker);
}

// What a file is, told apart for the callers that need the difference; opening refuses only what
// is no store at all, a store locked now or damaged in part staying the user's.
TEST(CheckPhraseStore, TellsAStoreFromNoStoreALockedOneAndADamagedOne)
{
    TempFolder folder;
    std::wstring store = folder.File(L"Store.db"), noise = folder.File(L"Noise.db"),
                 partial = folder.File(L"Partial.db"), damaged = folder.File(L"Damaged.db");
    sqlite3_close(OpenPhraseStore(store.c_str(), true));
    WriteFileBytes(noise, std::string(3000, '\x5A'));
    sqlite3 *db = nullptr;
    sqlite3_open16(partial.c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE CATEGORY(ID INTEGER PRIMARY KEY ASC, DESCRIPTION TEXT)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    Rows page;
    {
        Connection made(OpenPhraseStore(damaged.c_str(), true));
        ASSERT_NE(made.db, nullptr);
        ASSERT_NE(InsertPhrase(made.db, GetOrCreateCategory(made.db, L"Base"), 1, 2, L"word", L"palabra"), 0);
        // Root page number and page size are read in one row while the connection is open, so the
        // byte offset can be computed after the file is closed.
        page = QueryRows(made.db, L"SELECT (SELECT rootpage FROM sqlite_master WHERE name='PHRASE'), "
                                  L"(SELECT page_size FROM pragma_page_size)");
    }
    ASSERT_EQ(page.size(), 1u);
    // PHRASE's root page marked as no kind of page: the schema reads, PHRASE does not.
    std::string bytes = ReadFileBytes(damaged);
    // Pages are numbered from 1, so with root page 3 and 4096-byte pages the offset is (3 - 1) *
    // 4096 = 8192, the page's first byte.
    size_t at = (std::stoul(page[0][0]) - 1) * std::stoul(page[0][1]);
    ASSERT_LT(at, bytes.size());
    // In the SQLite file format a b-tree page's first byte is its type flag; sqlite_master lives
    // on page 1 and is untouched, which is why the schema still reads.
    bytes[at] = '\x01';
    WriteFileBytes(damaged, bytes);
    const struct {
        std::wstring path;
        StoreCheck check;
    } cases[] = {{store, StoreCheck::PhraseStore}, {noise, StoreCheck::NotAStore},
                 {partial, StoreCheck::NotAStore}, {damaged, StoreCheck::Unreadable}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.path));
        // OpenStoreConnection returns a connection even for the noise file, as the ASSERT
        // requires, so CheckPhraseStore can classify what OpenPhraseStore would refuse.
        Connection checked(OpenStoreConnection(c.path.c_str()));
        ASSERT_NE(checked.db, nullptr);
        EXPECT_EQ(CheckPhraseStore(checked.db), c.check);
        Connection opened(OpenPhraseStore(c.path.c_str(), false));
        // Only NotAStore is refused: a damaged file classed Unreadable is still opened and handed
        // back.
        EXPECT_EQ(opened.db != nullptr, c.check != StoreCheck::NotAStore);
    }

    Connection locker(OpenStoreConnection(store.c_str()));
    ASSERT_EQ(sqlite3_exec(locker.db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    InstallFaultVfs();
    SetInstantLockWaits(true);
    // Opened after the lock is taken and with instant waits, so the check meets the lock without
    // blocking and reports Locked instead of waiting.
    Connection checked(OpenStoreConnection(store.c_str()));
    EXPECT_EQ(CheckPhraseStore(checked.db), StoreCheck::Locked);
    SetInstantLockWaits(false);
    sqlite3_exec(locker.db, "COMMIT", nullptr, nullptr, nullptr);
    // Checking the same connection again after COMMIT shows a Locked result is not kept on the
    // connection.
    EXPECT_EQ(CheckPhraseStore(checked.db), StoreCheck::PhraseStore) << "once the lock is gone";
}

// A new store the disk has no room for is not made at all, rather than left without its tables.
TEST(OpenPhraseStore, ANewStoreThatCannotBeWrittenLeavesNoFile)
{
    TempFolder folder;
    std::wstring path = folder.File(L"Full.db");
    InstallFaultVfs();
    // The disk space is restored right after the call and before any check, so the second open at
    // the end runs with room again.
    SetDiskSpace(0, true);
    int failure = SQLITE_OK;
    // The third argument receives the SQLite result code that made the open fail.
    sqlite3 *db = OpenPhraseStore(path.c_str(), true, &failure);
    SetDiskSpace(-1, false);
    EXPECT_EQ(db, nullptr);
    EXPECT_EQ(failure, SQLITE_FULL) << "and says why";
    // No file left: a create that cannot write its tables removes what it had started.
    EXPECT_FALSE(FileExists(path));
    Connection store(OpenPhraseStore(path.c_str(), true));
    ASSERT_NE(store.db, nullptr) << "made once there is room";
    EXPECT_EQ(QueryRows(store.db, L"SELECT COUNT(*) FROM LANGUAGE"), Rows{{L"2"}});
}

TEST(OpenPhraseStore, FileInAMissingFolderCannotBeOpened)
{
    TempFolder folder;
    // The missing subfolder is never made; opening creates no folders on the way to the file.
    std::wstring path = folder.File(L"missing\\Words.db");
    EXPECT_EQ(OpenPhraseStore(path.c_str(), false), nullptr);
    EXPECT_FALSE(FileExists(path));
}

TEST(OpenPhraseStore, PathIsCutTo259Characters)
{
    TempFolder folder;
    std::wstring prefix = folder.path + L"\\";
    // A prefix under 200 characters leaves room to pad the name to exactly 259.
    ASSERT_LT(prefix.size(), 200u);
    // With a 40-character prefix, 219 'w's give 259 characters; full adds ".db" for 262, and the
    // store lands at the first 259, without the extension.
    std::wstring cut = prefix + std::wstring(259 - prefix.size(), L'w');
    std::wstring full = cut + L".db";
    ASSERT_EQ(cut.size(), 259u);

    Connection store(OpenPhraseStore(full.c_str(), false));
    ASSERT_NE(store.db, nullptr);
    EXPECT_TRUE(FileExists(cut));
    EXPECT_FALSE(FileExists(full));
    EXPECT_EQ(QueryRows(store.db, L"SELECT COUNT(*) FROM LANGUAGE"), Rows{{L"2"}});
}

TEST(OpenPhraseStore, NonAsciiFileNamesAndTexts)
{
    TempFolder folder;
    // The name mixes characters from the Basic Multilingual Plane with one outside it, which takes
    // a surrogate pair in a wchar_t string.
    std::wstring path = folder.File(L"\u8A5E\u5EAB d\u00EDas \U0001F600.db");
    {
        Connection store(OpenPhraseStore(path.c_str(), true));
        ASSERT_NE(store.db, nullptr);
        int category = GetOrCreateCategory(store.db, L"\u65C5\u884C \U0001F30D");
        EXPECT_NE(InsertPhrase(store.db, category, 1, 2, L"\u00BFqu\u00E9 tal?", L"\u4F60\u597D"), 0);
    }
    ASSERT_TRUE(FileExists(path));
    Connection store(OpenPhraseStore(path.c_str(), false));
    // The join reads category and texts back after a reopen, so each is compared as stored, not as
    // cached by the first connection.
    EXPECT_EQ(QueryRows(store.db,
                        L"SELECT C.DESCRIPTION,P.SOURCE,P.TARGET FROM PHRASE P JOIN CATEGORY C "
                        L"ON C.ID=P.CATEGORYID"),
              (Rows{{L"\u65C5\u884C \U0001F30D", L"\u00BFqu\u00E9 tal?", L"\u4F60\u597D"}}));
}

}  // namespace
