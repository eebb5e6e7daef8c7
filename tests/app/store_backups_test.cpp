// The main window's own backups: the minute timer backs a changed store up once its newest backup
// is half an hour old, and closing the window does the same; neither copies a store that has not
// changed since its newest backup, and a write of the program's own counts even when the file's
// time does not show it.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "app/store_backups.h"
#include "backup/backups.h"
#include "resources/resource_ids.h"
#include "sqlite3.h"
#include "store/phrase_store.h"
#include "tests/app/window_fixture.h"

namespace {

// The time minutes before now.
BackupTime MinutesAgo(int minutes)
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    FILETIME file;
    SystemTimeToFileTime(&now, &file);
    ULARGE_INTEGER ticks = {{file.dwLowDateTime, file.dwHighDateTime}};
    ticks.QuadPart -= static_cast<ULONGLONG>(minutes) * 60ULL * 10000000ULL;
    file = {ticks.LowPart, ticks.HighPart};
    FileTimeToSystemTime(&file, &now);
    return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
}

class AutomaticBackups : public MainWindowTest {
protected:
    size_t Backups() { return ListBackups(dbPath).size(); }
    void Tick() { SendMessageW(window, WM_TIMER, kBackupTimer, 0); }
    void AddPair(const wchar_t *phrase)
    {
        SetDlgItemTextW(window, IDC_PHRASE, phrase);
        SetDlgItemTextW(window, IDC_TRANSLATION, L"x");
        Command(IDC_ADD);
    }
    // Sets the store file's last write minutes back.
    void WriteBefore(int minutes)
    {
        BackupTime time = MinutesAgo(minutes);
        SYSTEMTIME local = {static_cast<WORD>(time.year), static_cast<WORD>(time.month), 0, static_cast<WORD>(time.day),
                            static_cast<WORD>(time.hour), static_cast<WORD>(time.minute),
                            static_cast<WORD>(time.second), 0};
        SYSTEMTIME utc;
        FILETIME written;
        ASSERT_TRUE(TzSpecificLocalTimeToSystemTime(nullptr, &local, &utc) && SystemTimeToFileTime(&utc, &written));
        HANDLE file = CreateFileW(dbPath.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &written));
        CloseHandle(file);
    }
    // Makes the newest backup minutes older, by its name.
    void AgeNewest(int minutes)
    {
        std::wstring newest = ListBackups(dbPath).front().path;
        std::wstring older = BackupFolder(dbPath) + L"\\" + BackupFileName(dbPath, MinutesAgo(minutes));
        ASSERT_TRUE(MoveFileW(newest.c_str(), older.c_str()));
    }
};

TEST_F(AutomaticBackups, AreTakenWhenTheStoreChangedAndTheNewestIsHalfAnHourOld)
{
    sqlite3 *db = CreateStore();
    GetOrCreateCategory(db, L"Food");
    sqlite3_close(db);
    OpenWindow();

    // No backup yet: the first minute takes one; the next, with nothing changed, none.
    Tick();
    ASSERT_EQ(Backups(), 1u);
    Tick();
    EXPECT_EQ(Backups(), 1u);

    // Changed, but the newest backup is ten minutes old: none; at 31 minutes: one.
    AddPair(L"apple");
    AgeNewest(10);
    Tick();
    EXPECT_EQ(Backups(), 1u);
    AgeNewest(31);
    Tick();
    ASSERT_EQ(Backups(), 2u);
    sqlite3 *copy = nullptr;
    ASSERT_EQ(sqlite3_open16(ListBackups(dbPath).front().path.c_str(), &copy), SQLITE_OK);
    EXPECT_EQ(QueryRows(copy, L"SELECT SOURCE FROM PHRASE"), (Rows{{L"apple"}}));
    sqlite3_close(copy);

    // Closing: an unchanged store (last written before its newest backup) is not copied again; a
    // changed one with an old backup is.
    AgeNewest(40);
    WriteBefore(50);
    Command(IDCANCEL);
    EXPECT_EQ(Backups(), 2u);
    AddPair(L"bread");
    Command(IDCANCEL);
    EXPECT_EQ(Backups(), 3u);

    // A write of this program's that the file's time does not show (it may lag while the store is
    // open): still a change.
    AddPair(L"cheese");
    WriteBefore(50);
    AgeNewest(45);
    Command(IDCANCEL);
    EXPECT_EQ(Backups(), 4u);
}

}  // namespace
