// The main window's own backups: the minute timer backs a changed store up once its newest backup
// is half an hour old, and closing the window does the same; neither copies a store that has not
// changed since its newest backup, and a write of the program's own counts even when the file's
// time does not show it. Before a change of many pairs, a backup that cannot be made is asked
// about: No changes nothing, Yes goes on without one.
#include "tests/support/http_server.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/store_backups.h"
#include "backup/backups.h"
#include "resources/resource_ids.h"
#include "sqlite3.h"
#include "store/phrase_store.h"
#include "tests/app/window_fixture.h"
#include "tests/support/program_process.h"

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

namespace {

// The store's Backups folder cannot be made: a file holds its name.
class BackupBeforeAChange : public MainWindowTest {
protected:
    std::wstring book = folder.File(L"more.xml"), text = folder.File(L"more.csv"), other = folder.File(L"Other.db"),
                 old = folder.File(L"Old.db");

    void SetUp() override
    {
        MainWindowTest::SetUp();
        sqlite3 *db = CreateStore();
        InsertPhrase(db, GetOrCreateCategory(db, L"Food"), 1, 2, L"bread", L"pan");
        sqlite3_close(db);
        WriteFileBytes(book, "<Workbook><Worksheet><Table><Row><Cell><Data>Food</Data></Cell><Cell><Data>salt</Data>"
                             "</Cell><Cell><Data>sal</Data></Cell><Cell><Data>en</Data></Cell><Cell><Data>es</Data>"
                             "</Cell></Row></Table></Worksheet></Workbook>");
        WriteFileBytes(text, "milk,leche\r\n");
        for (const std::wstring &path : {other, old}) {
            db = OpenPhraseStore(path.c_str(), true);
            InsertPhrase(db, GetOrCreateCategory(db, L"Birds"), 1, 2, L"owl", L"b\u00FAho");
            sqlite3_close(db);
        }
        WriteFileBytes(folder.File(L"Backups"), "a file where the folder would be");
        OpenWindow();
    }
    // Gives command, choosing path in its file dialog and taking the text import dialog as it comes.
    void Run(int command, const std::wstring &path)
    {
        DialogDriver driver([&path](HWND dialog) {
            if (IsFileDialog(dialog)) {
                ChooseFile(dialog, path);
            } else if (GetDlgItem(dialog, IDC_TEXT_PREVIEW)) {
                PostMessageW(dialog, WM_COMMAND, IDOK, 0);
            }
        });
        Command(command);
    }
    Rows Content()
    {
        return QueryRows(shell.db, L"SELECT P.ID,C.DESCRIPTION,P.SOURCE,P.TARGET FROM PHRASE P "
                                   L"LEFT JOIN CATEGORY C ON C.ID=P.CATEGORYID ORDER BY P.ID");
    }
};

TEST_F(BackupBeforeAChange, WithoutABackupNoChangesNothingAndYesGoesOn)
{
    struct Case {
        const char *what;
        std::function<void()> run;
    } cases[] = {
        {"workbook import", [this] { Run(IDM_IMPORT_WORKBOOK, book); }},
        {"text import", [this] { Run(IDM_IMPORT_TEXT, text); }},
        {"merge", [this] { Run(IDM_MERGE_STORE, other); }},
        {"restore", [this] { RestoreStore(window, shell.db, old); }},
    };
    Rows before = Content();
    ASSERT_EQ(before.size(), 1u);
    for (const Case &one : cases) {
        SCOPED_TRACE(one.what);
        MessageBoxAnswerer no(IDNO);
        one.run();
        ASSERT_EQ(no.seen().size(), 1u) << "asked, and nothing more said";
        EXPECT_EQ(no.seen()[0].text.rfind(LoadedString(IDS_BACKUP_ASK) + L"\n", 0), 0u);
        EXPECT_EQ(Content(), before);
    }
    for (const Case &one : cases) {
        SCOPED_TRACE(one.what);
        MessageBoxAnswerer yes(IDYES);
        one.run();
        EXPECT_EQ(yes.seen().front().text.rfind(LoadedString(IDS_BACKUP_ASK), 0), 0u);
        EXPECT_NE(Content(), before) << "went on";
        before = Content();
    }
}

}  // namespace
