// Backups of real store files: a checked copy under its backup's name, nothing left of one that
// failed, names read back, the thinning rule as one table of dated backups, restoring one into an
// open store (a damaged one refused), whether a store changed since its newest backup, and a
// backup or a restore killed half-way.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backup/backups.h"
#include "sqlite3.h"
#include "store/phrase_store.h"
#include "tests/support/temp_folder.h"

namespace {

BackupTime At(const char *text)
{
    BackupTime time = {};
    sscanf(text, "%d-%d-%d %d:%d", &time.year, &time.month, &time.day, &time.hour, &time.minute);
    return time;
}

TEST(BackupThinning, KeepsTodayYesterdayThenTwelveDaysTenWeeksNineMonths)
{
    const struct {
        const char *time;
        bool kept;
    } backups[] = {
        {"2026-12-11 09:00", true},  {"2026-12-11 07:00", true},    // today
        {"2026-12-10 20:00", true},  {"2026-12-10 08:00", true},    // yesterday
        {"2026-12-09 22:00", true},  {"2026-12-09 10:00", false},   // daily 1; the same day again
        {"2026-12-08 12:00", true},  {"2026-12-07 12:00", true},  {"2026-12-06 12:00", true},
        {"2026-12-05 12:00", true},  {"2026-12-04 12:00", true},  {"2026-12-03 12:00", true},
        {"2026-12-02 12:00", true},  {"2026-12-01 12:00", true},  {"2026-11-30 12:00", true},
        {"2026-11-28 12:00", true},                                 // daily 11
        {"2026-11-27 12:00", true},                                 // daily 12, in week 48
        {"2026-11-26 12:00", false},                                // week 48 again
        {"2026-11-22 12:00", true},  {"2026-11-21 12:00", false},   // weekly 1 (week 47); week 47 again
        {"2026-11-15 12:00", true},  {"2026-11-08 12:00", true},  {"2026-11-01 12:00", true},
        {"2026-10-25 12:00", true},  {"2026-10-18 12:00", true},  {"2026-10-11 12:00", true},
        {"2026-10-04 12:00", true},  {"2026-09-27 12:00", true},  {"2026-09-20 12:00", true},   // weekly 10
        {"2026-09-13 12:00", false},                                // September again
        {"2026-08-30 12:00", true},  {"2026-08-15 12:00", false},   // monthly 1; August again
        {"2026-07-01 12:00", true},  {"2026-06-01 12:00", true},  {"2026-05-01 12:00", true},
        {"2026-04-01 12:00", true},  {"2026-03-01 12:00", true},  {"2026-02-01 12:00", true},
        {"2026-01-01 12:00", true},  {"2025-12-01 12:00", true},    // monthly 9
        {"2025-11-01 12:00", false}, {"2020-01-01 12:00", false},   // beyond every kind
    };
    std::vector<BackupTime> times;
    std::vector<size_t> expected;
    for (size_t i = 0; i < sizeof backups / sizeof backups[0]; i++) {
        times.push_back(At(backups[i].time));
        if (!backups[i].kept)
            expected.push_back(i);
    }
    EXPECT_EQ(BackupsToThin(times, At("2026-12-11 10:00")), expected);
    EXPECT_TRUE(BackupsToThin({}, At("2026-12-11 10:00")).empty());
}

TEST(BackupNames, AreReadBackExactly)
{
    const std::wstring store = L"C:\\Learn\\Words.db";
    EXPECT_EQ(BackupFolder(store), L"C:\\Learn\\Backups");
    EXPECT_EQ(BackupFileName(store, {2026, 3, 7, 9, 5, 1}), L"Words-20260307-090501.db");
    const struct {
        const wchar_t *name;
        bool backup;
    } names[] = {
        {L"Words-20260307-090501.db", true},  {L"words-20260307-090501.DB", true},
        {L"Words-20260307-090501.db.partial", false}, {L"Other-20260307-090501.db", false},
        {L"Words-2026037-090501.db", false},  {L"Words-20261307-090501.db", false},
        {L"Words-20260307-250501.db", false}, {L"Words-2026a307-090501.db", false},
        {L"Words.db", false},
    };
    for (const auto &name : names) {
        BackupTime time = {};
        EXPECT_EQ(ReadBackupFileName(store, name.name, &time), name.backup) << std::string(name.name, name.name + wcslen(name.name));
    }
    BackupTime time = {};
    ASSERT_TRUE(ReadBackupFileName(store, L"Words-20260307-090501.db", &time));
    EXPECT_EQ(time.year * 10000 + time.month * 100 + time.day, 20260307);
    EXPECT_EQ(time.hour * 10000 + time.minute * 100 + time.second, 90501);
}

class Backups : public ::testing::Test {
protected:
    TempFolder folder;
    std::wstring store = folder.File(L"Words.db");
    sqlite3 *db = nullptr;

    void SetUp() override
    {
        db = OpenPhraseStore(store.c_str(), true);
        ASSERT_NE(db, nullptr);
        int category = GetOrCreateCategory(db, L"Base");
        for (int i = 0; i < 100; i++)
            InsertPhrase(db, category, 1, 2, (L"word " + std::to_wstring(i)).c_str(), L"palabra");
    }
    void TearDown() override { sqlite3_close(db); }
};

// A backup holds the store whole and passes its check, under its name, with nothing else left in
// the folder; the store itself is not changed by it.
TEST_F(Backups, ACopyIsCheckedAndNamedAndTheStoreStaysAsItWas)
{
    std::string before = ReadFileBytes(store);
    std::wstring made;
    ASSERT_EQ(TakeBackup(db, store, {2026, 12, 11, 10, 30, 5}, &made), SQLITE_OK);
    EXPECT_EQ(made, folder.File(L"Backups\\Words-20261211-103005.db"));
    EXPECT_EQ(ReadFileBytes(store), before);
    sqlite3 *copy = nullptr;
    ASSERT_EQ(sqlite3_open16(made.c_str(), &copy), SQLITE_OK);
    EXPECT_EQ(QueryRows(copy, L"SELECT COUNT(*) FROM PHRASE"), (Rows{{L"100"}}));
    EXPECT_EQ(QueryRows(copy, L"PRAGMA quick_check"), (Rows{{L"ok"}}));
    sqlite3_close(copy);
    EXPECT_FALSE(FileExists(made + L".partial"));

    // A second one is listed first.
    ASSERT_EQ(TakeBackup(db, store, {2026, 12, 11, 11, 0, 0}, &made), SQLITE_OK);
    std::vector<BackupFile> listed = ListBackups(store);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].path, made);
    EXPECT_EQ(listed[1].time.hour, 10);
}

// A folder that cannot be made (a file holds its name) fails the backup and leaves nothing; so
// does a store inside an open transaction, where SQLite makes no copy.
TEST_F(Backups, AFailedBackupLeavesNoBackup)
{
    WriteFileBytes(folder.File(L"Backups"), "a file, not a folder");
    std::wstring made = L"left";
    EXPECT_EQ(TakeBackup(db, store, {2026, 12, 11, 10, 30, 5}, &made), SQLITE_CANTOPEN);
    EXPECT_TRUE(made.empty());
    DeleteFileW(folder.File(L"Backups").c_str());

    ASSERT_EQ(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_NE(TakeBackup(db, store, {2026, 12, 11, 10, 30, 5}, &made), SQLITE_OK);
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    EXPECT_TRUE(ListBackups(store).empty());
    EXPECT_FALSE(FileExists(folder.File(L"Backups\\Words-20261211-103005.db.partial")));
}

// Every row of every table of the store at path, table by table.
Rows Content(const std::wstring &path)
{
    sqlite3 *db = nullptr;
    Rows all;
    if (sqlite3_open16(path.c_str(), &db) == SQLITE_OK)
        for (const std::vector<std::wstring> &table :
             QueryRows(db, L"SELECT name FROM sqlite_master WHERE type='table' ORDER BY name")) {
            all.push_back({L"table " + table[0]});
            Rows rows = QueryRows(db, (L"SELECT * FROM \"" + table[0] + L"\" ORDER BY 1").c_str());
            all.insert(all.end(), rows.begin(), rows.end());
        }
    sqlite3_close(db);
    return all;
}

// Two backups in one second get two names; the store is not copied inside a transaction.
TEST_F(Backups, BackupsOfOneSecondTakeTheNextFreeName)
{
    std::wstring first, second;
    ASSERT_EQ(TakeBackup(db, store, {2026, 12, 31, 23, 59, 59}, &first), SQLITE_OK);
    ASSERT_EQ(TakeBackup(db, store, {2026, 12, 31, 23, 59, 59}, &second), SQLITE_OK);
    EXPECT_EQ(first, folder.File(L"Backups\\Words-20261231-235959.db"));
    EXPECT_EQ(second, folder.File(L"Backups\\Words-20270101-000000.db"));
    EXPECT_EQ(ListBackups(store).size(), 2u);
}

// A restore replaces the whole content on the open connection; a damaged backup, a file that is
// no store and a missing one are refused with the store as it was.
TEST_F(Backups, ARestoreReplacesTheContentAndADamagedBackupIsRefused)
{
    std::wstring made;
    ASSERT_EQ(TakeBackup(db, store, {2026, 12, 11, 10, 0, 0}, &made), SQLITE_OK);
    Rows before = Content(store);
    ASSERT_EQ(sqlite3_exec(db, "DELETE FROM PHRASE WHERE ID % 2 = 0; CREATE TABLE EXTRA(X)", nullptr, nullptr, nullptr),
              SQLITE_OK);
    Rows changed = Content(store);

    std::string bytes = ReadFileBytes(made);
    std::wstring damaged = folder.File(L"damaged.db"), other = folder.File(L"other.db");
    // Bytes of the PHRASE table's pages overwritten: the file opens, its check fails.
    std::string broken = bytes;
    for (size_t i = broken.size() / 2; i < broken.size(); i += 97)
        broken[i] = static_cast<char>(broken[i] ^ 0x5A);
    WriteFileBytes(damaged, broken);
    WriteFileBytes(other, "not a database");
    for (const std::wstring &refused : {damaged, other, folder.File(L"missing.db")}) {
        SCOPED_TRACE(std::string(refused.begin(), refused.end()));
        EXPECT_FALSE(BackupIsSound(refused));
        EXPECT_EQ(RestoreBackup(db, refused), SQLITE_NOTADB);
        EXPECT_EQ(Content(store), changed);
    }
    EXPECT_FALSE(FileExists(folder.File(L"missing.db")));

    EXPECT_TRUE(BackupIsSound(made));
    ASSERT_EQ(RestoreBackup(db, made), SQLITE_OK);
    EXPECT_EQ(Content(store), before);
    EXPECT_EQ(QueryRows(db, L"SELECT COUNT(*) FROM PHRASE"), (Rows{{L"100"}}));
    EXPECT_EQ(ReadFileBytes(made), bytes);
}

// A backup counts only when its pairs can be read now: not while another program holds it locked,
// nor with PHRASE's pages damaged, though both would open as the user's store.
TEST_F(Backups, ABackupCountsOnlyWhenItsPairsCanBeRead)
{
    std::wstring made;
    ASSERT_EQ(TakeBackup(db, store, {2026, 12, 11, 10, 0, 0}, &made), SQLITE_OK);
    long long pairs = 0;
    ASSERT_TRUE(ReadBackupPairs(made, &pairs));
    EXPECT_EQ(pairs, 100);

    sqlite3 *locker = nullptr;
    ASSERT_EQ(sqlite3_open16(made.c_str(), &locker), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(locker, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    pairs = -5;
    EXPECT_FALSE(ReadBackupPairs(made, &pairs));
    EXPECT_EQ(pairs, -5) << "untouched";
    EXPECT_FALSE(BackupIsSound(made));
    sqlite3_exec(locker, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(locker);

    Rows page = QueryRows(db, L"SELECT (SELECT rootpage FROM sqlite_master WHERE name='PHRASE'), "
                              L"(SELECT page_size FROM pragma_page_size)");
    ASSERT_EQ(page.size(), 1u);
    std::string bytes = ReadFileBytes(made);
    bytes[(std::stoul(page[0][0]) - 1) * std::stoul(page[0][1])] = '\x01';
    std::wstring damaged = folder.File(L"damaged.db");
    WriteFileBytes(damaged, bytes);
    sqlite3 *opened = OpenPhraseStore(damaged.c_str(), false);
    EXPECT_NE(opened, nullptr) << "the user's store still, damaged in part";
    sqlite3_close(opened);
    EXPECT_FALSE(ReadBackupPairs(damaged, &pairs));
    EXPECT_FALSE(BackupIsSound(damaged));
    EXPECT_EQ(RestoreBackup(db, damaged), SQLITE_NOTADB);
}

// The store counts as changed when its file was written in or after the second of its newest
// backup, when that backup cannot be read, when it is dated after now, or when there is none.
TEST_F(Backups, AStoreChangedSinceItsNewestBackupIsToldApart)
{
    BackupTime now = BackupTimeNow();
    EXPECT_TRUE(StoreChangedSinceBackup(store, now));
    EXPECT_TRUE(NewestBackupOlderThan(store, now, 30));

    // A backup named two seconds from now, the store written before it: unchanged.
    BackupTime later = now;
    later.second += 2;
    if (later.second > 59)
        later = {now.year, now.month, now.day, now.hour, now.minute, 59};
    std::wstring made;
    ASSERT_EQ(TakeBackup(db, store, later, &made), SQLITE_OK);
    EXPECT_FALSE(StoreChangedSinceBackup(store, later));
    EXPECT_TRUE(StoreChangedSinceBackup(store, now)) << "a backup dated after now is not trusted";
    EXPECT_FALSE(NewestBackupOlderThan(store, later, 30));
    BackupTime halfHourOn = later;
    halfHourOn.hour += 1;
    if (halfHourOn.hour < 24) {
        EXPECT_TRUE(NewestBackupOlderThan(store, halfHourOn, 30));
    }

    // The newest backup damaged: changed.
    WriteFileBytes(made, "nothing left of it");
    EXPECT_TRUE(StoreChangedSinceBackup(store, later));
    DeleteFileW(made.c_str());

    // A backup dated in the future is not the newest: the one before it decides.
    WriteFileBytes(BackupFolder(store) + L"\\" + BackupFileName(store, {2999, 1, 1, 0, 0, 0}), "a copy from the future");
    BackupTime hourOn = later;
    hourOn.hour += 1;
    if (hourOn.hour < 24) {
        EXPECT_TRUE(NewestBackupOlderThan(store, hourOn, 30));
    }
    DeleteFileW((BackupFolder(store) + L"\\" + BackupFileName(store, {2999, 1, 1, 0, 0, 0})).c_str());

    // A write after the backup's second: changed.
    BackupTime earlier = {2020, 1, 1, 0, 0, 0};
    ASSERT_EQ(TakeBackup(db, store, earlier, &made), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "UPDATE PHRASE SET TARGET='otra' WHERE ID=1", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_TRUE(StoreChangedSinceBackup(store, now));
}

// Thinning deletes the files the rule takes, and only the store's own backups.
TEST_F(Backups, ThinningDeletesTheFilesTheRuleTakes)
{
    std::wstring made;
    for (const char *time : {"2026-12-11 09:00", "2026-12-10 09:00", "2026-12-08 09:00", "2026-12-08 07:00",
                             "2026-11-01 09:00"})
        ASSERT_EQ(TakeBackup(db, store, At(time), &made), SQLITE_OK);
    WriteFileBytes(folder.File(L"Backups\\Other-20261208-060000.db"), "another store's");
    WriteFileBytes(folder.File(L"Backups\\notes.txt"), "the learner's");
    EXPECT_EQ(ThinBackups(store, At("2026-12-11 10:00")), 1);
    EXPECT_FALSE(FileExists(folder.File(L"Backups\\Words-20261208-070000.db")));
    EXPECT_EQ(ListBackups(store).size(), 4u);
    EXPECT_TRUE(FileExists(folder.File(L"Backups\\Other-20261208-060000.db")));
    EXPECT_TRUE(FileExists(folder.File(L"Backups\\notes.txt")));
}

// The worker beside the tests takes a backup or a restores one and stops at a step, where it is
// killed: the store is whole and as it was, every earlier backup is there unchanged, and nothing
// carries a backup's name that was not one before.
class KilledBackups : public ::testing::Test {
protected:
    TempFolder folder;
    std::wstring store = folder.File(L"Big.db");

    void SetUp() override
    {
        // Some 16 MB, so that a copy takes several steps.
        sqlite3 *db = OpenPhraseStore(store.c_str(), true);
        ASSERT_NE(db, nullptr);
        RecordId base = GetOrCreateCategory(db, L"Base");
        ASSERT_EQ(sqlite3_exec(db, "BEGIN; CREATE TABLE FILLER(B BLOB);"
                                   "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<4000) "
                                   "INSERT INTO FILLER SELECT randomblob(4000) FROM n; COMMIT",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        for (int i = 0; i < 50; i++)
            InsertPhrase(db, base, 1, 2, (L"word " + std::to_wstring(i)).c_str(), L"palabra");
        sqlite3_close(db);
    }

    // Runs the worker with its arguments until it reaches its step, then kills it. False when it
    // ended or never got there.
    bool KillAtStep(const std::wstring &arguments)
    {
        wchar_t self[MAX_PATH];
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        std::wstring worker = self;
        worker = worker.substr(0, worker.find_last_of(L'\\') + 1) + L"backup_worker.exe";
        std::wstring eventName = L"LingotroveBackupWorker" + std::to_wstring(GetCurrentProcessId());
        HANDLE reached = CreateEventW(nullptr, TRUE, FALSE, eventName.c_str());
        std::wstring line = L"\"" + worker + L"\" " + eventName + L" " + arguments;
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info = {};
        bool killed = false;
        if (CreateProcessW(worker.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
            HANDLE both[2] = {reached, info.hProcess};
            killed = WaitForMultipleObjects(2, both, FALSE, 60000) == WAIT_OBJECT_0;
            TerminateProcess(info.hProcess, 9);
            WaitForSingleObject(info.hProcess, 30000);
            CloseHandle(info.hThread);
            CloseHandle(info.hProcess);
        }
        CloseHandle(reached);
        return killed;
    }
    std::wstring Quoted(const std::wstring &path) { return L"\"" + path + L"\""; }
};

TEST_F(KilledBackups, LeaveTheStoreAndEveryEarlierBackupAsTheyWere)
{
    // An earlier backup of another content, to restore from and to keep.
    sqlite3 *db = OpenPhraseStore(store.c_str(), false);
    ASSERT_NE(db, nullptr);
    std::wstring earlier;
    ASSERT_EQ(sqlite3_exec(db, "DELETE FROM PHRASE WHERE ID > 10", nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_EQ(TakeBackup(db, store, {2026, 12, 1, 8, 0, 0}, &earlier), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "INSERT INTO PHRASE(CATEGORYID,SLANGUAGEID,TLANGUAGEID,SOURCE,TARGET) "
                               "VALUES(1,1,2,'later','luego')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    Rows content = Content(store);
    std::string earlierBytes = ReadFileBytes(earlier);

    const struct {
        const wchar_t *what;
        int step;   // the copy's steps from 1; 0: while the copy is being checked
    } kills[] = {{L"backup", 1}, {L"backup", 3}, {L"backup", 0}, {L"restore", 1}, {L"restore", 3}};
    for (const auto &kill : kills) {
        SCOPED_TRACE(std::string(kill.what, kill.what + wcslen(kill.what)) + " at step " + std::to_string(kill.step));
        ASSERT_TRUE(KillAtStep(std::wstring(kill.what) + L" " + std::to_wstring(kill.step) + L" " + Quoted(store) +
                               L" " + Quoted(earlier)));
        EXPECT_EQ(Content(store), content);
        sqlite3 *check = nullptr;
        ASSERT_EQ(sqlite3_open16(store.c_str(), &check), SQLITE_OK);
        EXPECT_EQ(QueryRows(check, L"PRAGMA integrity_check"), (Rows{{L"ok"}}));
        sqlite3_close(check);
        std::vector<BackupFile> backups = ListBackups(store);
        ASSERT_EQ(backups.size(), 1u);
        EXPECT_EQ(backups[0].path, earlier);
        EXPECT_EQ(ReadFileBytes(earlier), earlierBytes);
    }

    // The worker does finish when left alone: the kills above came in the middle.
    std::wstring line = L"restore 999 " + Quoted(store) + L" " + Quoted(earlier);
    EXPECT_FALSE(KillAtStep(line));
    EXPECT_EQ(Content(store), Content(earlier));
}

}  // namespace
