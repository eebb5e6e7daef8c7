// Backups in the real Lingotrove.exe, driven from outside: an import is preceded by a checked
// backup and followed by thinning; the backups dialog lists every backup with its pairs, restores
// one (keeping the replaced content first and deleting nothing), refuses an unreadable one and
// makes a copy equal to the store on demand; a Backups folder that cannot be written is asked
// about before each import, which goes on only when the user says so.
#include "tests/support/http_server.h"

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "backup/backups.h"
#include "resources/resource_ids.h"
#include "sqlite3.h"
#include "store/phrase_store.h"
#include "tests/support/program_process.h"
#include "tests/support/temp_folder.h"

namespace {

bool IsMessageBox(HWND window)
{
    return TextOf(window) == L"Words - Lingotrove" && GetDlgItem(window, IDOK) != nullptr;
}

bool IsBackupsDialog(HWND window)
{
    return GetDlgItem(window, IDC_BACKUP_LIST) != nullptr && GetDlgItem(window, IDC_BACKUP_FOLDER) != nullptr;
}

// Message boxes over the backups dialog carry its title.
bool IsQuestionOverBackups(HWND window)
{
    return TextOf(window) == L"\u5099\u4EFD" && GetDlgItem(window, IDYES) != nullptr;
}

bool IsMessageOverBackups(HWND window)
{
    return TextOf(window) == L"\u5099\u4EFD" && GetDlgItem(window, IDOK) != nullptr && !IsBackupsDialog(window);
}

// Every row of every table of the store at path, table by table.
Rows Content(const std::wstring &path)
{
    sqlite3 *db = nullptr;
    Rows all;
    if (sqlite3_open_v2(std::string(path.begin(), path.end()).c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return all;
    }
    for (const std::vector<std::wstring> &table :
         QueryRows(db, L"SELECT name FROM sqlite_master WHERE type='table' ORDER BY name")) {
        all.push_back({L"table " + table[0]});
        Rows rows = QueryRows(db, (L"SELECT * FROM \"" + table[0] + L"\" ORDER BY 1").c_str());
        all.insert(all.end(), rows.begin(), rows.end());
    }
    sqlite3_close(db);
    return all;
}

std::wstring Count(const std::wstring &path, const wchar_t *sql)
{
    sqlite3 *db = nullptr;
    std::wstring count = L"(unread)";
    if (sqlite3_open16(path.c_str(), &db) == SQLITE_OK) {
        Rows rows = QueryRows(db, sql);
        if (rows.size() == 1 && rows[0].size() == 1)
            count = rows[0][0];
    }
    sqlite3_close(db);
    return count;
}

std::set<std::wstring> Paths(const std::vector<BackupFile> &backups)
{
    std::set<std::wstring> paths;
    for (const BackupFile &backup : backups)
        paths.insert(backup.path);
    return paths;
}

// A store at path with category "Base" of pairs pairs.
void MakeStore(const std::wstring &path, int pairs)
{
    sqlite3 *db = OpenPhraseStore(path.c_str(), true);
    ASSERT_NE(db, nullptr);
    RecordId base = GetOrCreateCategory(db, L"Base");
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (int i = 0; i < pairs; i++)
        InsertPhrase(db, base, 1, 2, (L"word " + std::to_wstring(i)).c_str(), (L"palabra " + std::to_wstring(i)).c_str());
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

class BackupProgramTest : public ProgramTest {
protected:
    ProgramProcess process;
    std::wstring backups = folder.File(L"Backups");
    std::wstring book = folder.File(L"more.xml");

    void SetUp() override
    {
        ProgramTest::SetUp();
        WriteFileBytes(book, "<Workbook><Worksheet><Table>"
                             "<Row><Cell><Data>Base</Data></Cell><Cell><Data>bread</Data></Cell><Cell><Data>pan</Data></Cell>"
                             "<Cell><Data>en</Data></Cell><Cell><Data>es</Data></Cell></Row>"
                             "<Row><Cell><Data>Base</Data></Cell><Cell><Data>milk</Data></Cell><Cell><Data>leche</Data></Cell>"
                             "<Cell><Data>en</Data></Cell><Cell><Data>es</Data></Cell></Row>"
                             "</Table></Worksheet></Workbook>");
    }
    void TearDown() override
    {
        if (process.window) {
            PostMessageW(process.window, WM_COMMAND, IDCANCEL, 0);
            process.WaitForExit(30000);
        }
        ProgramTest::TearDown();
    }
    HWND Item(int id) const { return GetDlgItem(process.window, id); }
    int RowCount(HWND list) const { return static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)); }
    void Click(HWND dialog, int id)
    {
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
    }
    // The message box that came (any box, or those which accepts), its text; closed with OK.
    std::wstring Told(bool (*which)(HWND) = IsMessageBox)
    {
        HWND box = process.WaitForDialog(which);
        if (!box)
            return L"(nothing said)";
        std::wstring said = MessageOf(box);
        PostMessageW(box, WM_COMMAND, IDOK, 0);
        return WaitUntilGone(box) ? said : L"(not closed)";
    }
    // Starts the workbook import of book; true once the file dialog has taken it.
    bool StartImport()
    {
        PostMessageW(process.window, WM_COMMAND, IDM_IMPORT_WORKBOOK, 0);
        HWND open = process.WaitForDialog(IsFileDialog);
        if (!open)
            return false;
        ChooseFile(open, book);
        return WaitUntilGone(open);
    }
    HWND OpenBackups()
    {
        PostMessageW(process.window, WM_COMMAND, IDM_BACKUPS, 0);
        return process.WaitForDialog(IsBackupsDialog);
    }
    // Selects a row of the backups list with the keyboard.
    void SelectRow(HWND list, int row)
    {
        SendMessageW(list, WM_KEYDOWN, VK_HOME, 0);
        for (int i = 0; i < row; i++)
            SendMessageW(list, WM_KEYDOWN, VK_DOWN, 0);
    }
    int SelectedRow(HWND list) const
    {
        return static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    }
};

std::wstring TimeText(const BackupTime &time)
{
    wchar_t text[32];
    swprintf(text, 32, L"%04d-%02d-%02d %02d:%02d:%02d", time.year, time.month, time.day, time.hour, time.minute,
             time.second);
    return text;
}

TEST_F(BackupProgramTest, ImportIsBackedUpFirstAndABackupIsRestoredWhole)
{
    MakeStore(store, 100);
    // 40 backups of an older store of 50 pairs, from two days to nearly three years back, and an
    // unreadable file named as a backup of today.
    std::wstring older = folder.File(L"older.db");
    MakeStore(older, 50);
    ASSERT_TRUE(CreateDirectoryW(backups.c_str(), nullptr));
    SYSTEMTIME now;
    GetLocalTime(&now);
    BackupTime today = {now.wYear, now.wMonth, now.wDay, 0, 0, 0};
    const int daysBack[40] = {2,  2,  3,  4,  5,  6,  7,   8,   9,   10,  11,  12,  13,  14,  16,  18,  21,  25,  30,  37,
                              44, 51, 60, 75, 90, 110, 130, 160, 190, 220, 250, 300, 340, 400, 450, 500, 600, 700, 800, 1000};
    for (int i = 0; i < 40; i++) {
        SYSTEMTIME day = now;
        FILETIME file;
        SystemTimeToFileTime(&day, &file);
        ULARGE_INTEGER ticks = {{file.dwLowDateTime, file.dwHighDateTime}};
        ticks.QuadPart -= static_cast<ULONGLONG>(daysBack[i]) * 86400ULL * 10000000ULL;
        file = {ticks.LowPart, ticks.HighPart};
        FileTimeToSystemTime(&file, &day);
        BackupTime time = {day.wYear, day.wMonth, day.wDay, 10, i, 0};
        ASSERT_TRUE(CopyFileW(older.c_str(), (backups + L"\\" + BackupFileName(store, time)).c_str(), FALSE));
    }
    std::wstring unreadable = backups + L"\\" + BackupFileName(store, today);
    WriteFileBytes(unreadable, "this is no database at all, though it is named as one");
    std::vector<BackupFile> before = ListBackups(store);
    ASSERT_EQ(before.size(), 41u);

    ASSERT_TRUE(StartProgramSettings(store, server.Base()));
    ASSERT_TRUE(process.Start(program, folder.path));
    ASSERT_EQ(RowCount(Item(IDC_PHRASE_LIST)), 100);
    Rows original = Content(store);

    // The import: a new backup holding the 100 pairs, then the old ones thinned by the rule.
    ASSERT_TRUE(StartImport());
    std::wstring summary = Told();
    EXPECT_NE(summary.find(L" 2 "), std::wstring::npos);
    EXPECT_EQ(Count(store, L"SELECT COUNT(*) FROM PHRASE"), L"102");
    std::vector<BackupFile> after = ListBackups(store);
    std::set<std::wstring> old = Paths(before);
    std::vector<BackupFile> made;
    for (const BackupFile &backup : after)
        if (!old.count(backup.path))
            made.push_back(backup);
    ASSERT_EQ(made.size(), 1u);
    std::wstring preImport = made[0].path;
    EXPECT_EQ(Count(preImport, L"SELECT COUNT(*) FROM PHRASE"), L"100");
    EXPECT_EQ(Count(preImport, L"PRAGMA quick_check"), L"ok");
    EXPECT_EQ(Content(preImport), original);
    std::vector<BackupFile> all = before;
    all.push_back(made[0]);
    std::sort(all.begin(), all.end(), [](const BackupFile &a, const BackupFile &b) {
        return BackupFileName(L"x.db", a.time) > BackupFileName(L"x.db", b.time);
    });
    std::vector<BackupTime> times;
    for (const BackupFile &backup : all)
        times.push_back(backup.time);
    std::vector<size_t> thinned = BackupsToThin(times, made[0].time);
    ASSERT_FALSE(thinned.empty());
    std::set<std::wstring> kept = Paths(all);
    for (size_t index : thinned)
        kept.erase(all[index].path);
    EXPECT_EQ(Paths(after), kept);
    EXPECT_TRUE(kept.count(unreadable));

    // The dialog lists every backup newest first with its pairs, "?" where it cannot be read.
    HWND dialog = OpenBackups();
    ASSERT_NE(dialog, nullptr);
    HWND list = GetDlgItem(dialog, IDC_BACKUP_LIST);
    ASSERT_EQ(RowCount(list), static_cast<int>(after.size()));
    int preImportRow = -1, unreadableRow = -1;
    for (int row = 0; row < RowCount(list); row++) {
        EXPECT_EQ(ListCellText(process, list, row, 0), TimeText(after[static_cast<size_t>(row)].time)) << row;
        std::wstring pairs = ListCellText(process, list, row, 1);
        const std::wstring &path = after[static_cast<size_t>(row)].path;
        EXPECT_EQ(pairs, path == preImport ? L"100" : path == unreadable ? L"?" : L"50") << row;
        EXPECT_FALSE(ListCellText(process, list, row, 2).empty());
        preImportRow = path == preImport ? row : preImportRow;
        unreadableRow = path == unreadable ? row : unreadableRow;
    }
    ASSERT_EQ(preImportRow, 0);

    // Restoring the pre-import backup: asked, the replaced state kept first, nothing deleted.
    SelectRow(list, preImportRow);
    Click(dialog, IDC_BACKUP_RESTORE);
    HWND question = process.WaitForDialog(IsQuestionOverBackups);
    ASSERT_NE(question, nullptr);
    std::wstring asked = MessageOf(question);
    EXPECT_NE(asked.find(TimeText(made[0].time)), std::wstring::npos);
    EXPECT_NE(asked.find(L"100"), std::wstring::npos);
    PostMessageW(question, WM_COMMAND, IDYES, 0);
    ASSERT_TRUE(WaitUntilGone(dialog));
    EXPECT_EQ(Content(store), original);
    EXPECT_EQ(Count(store, L"PRAGMA integrity_check"), L"ok");
    WaitUntil([&] { return RowCount(Item(IDC_PHRASE_LIST)) == 100; });
    EXPECT_EQ(RowCount(Item(IDC_PHRASE_LIST)), 100);
    std::vector<BackupFile> restored = ListBackups(store);
    ASSERT_EQ(restored.size(), after.size() + 1);
    for (const std::wstring &path : Paths(after))
        EXPECT_TRUE(Paths(restored).count(path));
    EXPECT_EQ(Count(restored[0].path, L"SELECT COUNT(*) FROM PHRASE"), L"102");

    // The unreadable file: refused with a message, the store as it was.
    dialog = OpenBackups();
    ASSERT_NE(dialog, nullptr);
    list = GetDlgItem(dialog, IDC_BACKUP_LIST);
    SelectRow(list, unreadableRow + 1);
    ASSERT_EQ(ListCellText(process, list, SelectedRow(list), 1), L"?");
    std::string bytes = ReadFileBytes(store);
    Click(dialog, IDC_BACKUP_RESTORE);
    std::wstring refused = Told(IsMessageOverBackups);
    EXPECT_NE(refused.find(L"\u7121\u6CD5\u8B80\u53D6"), std::wstring::npos) << "cannot be read";
    EXPECT_EQ(ReadFileBytes(store), bytes);
    EXPECT_EQ(ListBackups(store).size(), restored.size());

    // Back up now: a new file equal to the store, shown selected.
    Click(dialog, IDC_BACKUP_NOW);
    WaitUntil([&] { return RowCount(list) != static_cast<int>(restored.size()); });
    std::vector<BackupFile> now2 = ListBackups(store);
    ASSERT_EQ(now2.size(), restored.size() + 1);
    EXPECT_EQ(Content(now2[0].path), Content(store));
    EXPECT_EQ(SelectedRow(list), 0);
    EXPECT_EQ(ListCellText(process, list, 0, 0), TimeText(now2[0].time));
    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(WaitUntilGone(dialog));
}

// A Backups folder that cannot be written (a file holds its name): before each import the user is
// asked whether to go on without a backup, No being the default; No imports nothing, Yes imports.
TEST_F(BackupProgramTest, AFolderThatCannotBeWrittenIsAskedAboutBeforeEachImport)
{
    MakeStore(store, 10);
    WriteFileBytes(backups, "a file where the folder would be");
    ASSERT_TRUE(StartProgramSettings(store, server.Base()));
    ASSERT_TRUE(process.Start(program, folder.path));
    auto isQuestion = [](HWND window) { return TextOf(window) == L"Words - Lingotrove" && GetDlgItem(window, IDNO) != nullptr; };

    ASSERT_TRUE(StartImport());
    HWND question = process.WaitForDialog(isQuestion);
    ASSERT_NE(question, nullptr);
    EXPECT_NE(MessageOf(question).find(L"\u5099\u4EFD"), std::wstring::npos) << "backup";
    EXPECT_EQ(GetWindowLongPtrW(GetDlgItem(question, IDNO), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON)
        << "No is the default";
    PostMessageW(question, WM_COMMAND, IDNO, 0);
    ASSERT_TRUE(WaitUntilGone(question));
    EXPECT_EQ(Count(store, L"SELECT COUNT(*) FROM PHRASE"), L"10");

    ASSERT_TRUE(StartImport());
    question = process.WaitForDialog(isQuestion);
    ASSERT_NE(question, nullptr) << "asked again";
    PostMessageW(question, WM_COMMAND, IDYES, 0);
    ASSERT_TRUE(WaitUntilGone(question));
    EXPECT_NE(Told().find(L" 2 "), std::wstring::npos) << "the summary";
    EXPECT_EQ(Count(store, L"SELECT COUNT(*) FROM PHRASE"), L"12");
}

}  // namespace
