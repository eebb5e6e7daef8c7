// Creating and opening database files from the main window.
#include <windows.h>
#include <shlwapi.h>

#include "app/database_files.h"
#include "common/settings.h"
#include "resources/resource_ids.h"
#include "sqlite3.h"
#include "store/phrase_store.h"
#include "tests/app/window_fixture.h"

namespace {

// Combo box contents in display order, compared whole, so the count and the order of the items
// both matter.
typedef std::vector<std::wstring> Texts;

// The refusal message must match this text character for character, so a change to the program's
// wording has to be made here as well.
const wchar_t kRefused[] = L"\u8CC7\u6599\u5EAB\u5DF2\u7D93\u5B58\u5728\uFF0C\u6216 \u7121\u6548\u7684\u8CC7\u6599\u5EAB\u540D\u7A31\u3002";
// The dialog driver uses this caption to pick out the new-database dialog and leave other windows
// alone. The refusal message box must carry the same caption.
const wchar_t kNewDatabaseCaption[] = L"\u65B0\u589E\u8CC7\u6599\u5EAB";

// Fills a MAX_PATH buffer with the folder that GetProgramFolder reports, then appends name with
// PathAppendW, which adds the separating backslash.
std::wstring BesideTheProgram(const std::wstring &name)
{
    wchar_t path[MAX_PATH];
    GetProgramFolder(path);
    PathAppendW(path, name.c_str());
    return path;
}

// A database file beside the program, removed again when the test ends.
struct ProgramFolderFile {
    std::wstring path;
    // Deletes the file on construction too, so a file left behind by an earlier failed run cannot
    // look like one the test made. DeleteFileW simply fails when there is nothing to delete.
    explicit ProgramFolderFile(const std::wstring &name) : path(BesideTheProgram(name)) { DeleteFileW(path.c_str()); }
    ~ProgramFolderFile() { DeleteFileW(path.c_str()); }
};

class DatabaseFilesTest : public MainWindowTest {
protected:
    // Closes its own handle before OpenWindow, so the window opens the file itself. Tests keep the
    // resulting shell.db and compare it afterwards to tell whether the program switched databases.
    void OpenSampleWindow()
    {
        sqlite3 *db = CreateStore();
        GetOrCreateCategory(db, L"Old");
        sqlite3_close(db);
        OpenWindow();
    }
    // Reads the remembered last-database setting into a MAX_PATH buffer. Tests use it to check
    // which file the program will reopen.
    std::wstring LastDb()
    {
        wchar_t path[MAX_PATH];
        ReadSettingText(kLastDatabaseValue, path, MAX_PATH);
        return path;
    }
    // Runs command 114 and types name into the new-database dialog, then presses OK and, should the
    // dialog still be open, Cancel.
    void CreateNamed(const wchar_t *name)
    {
        // Every window the driver reports is checked by caption first, so a message box raised
        // while this driver is active is left to the MessageBoxAnswerer.
        DialogDriver driver([name](HWND dialog) {
            wchar_t caption[64] = {};
            GetWindowTextW(dialog, caption, 64);
            if (wcscmp(caption, kNewDatabaseCaption) != 0)
                return;
            SetDlgItemTextW(dialog, IDC_NEW_DB_NAME, name);
            PostMessageW(dialog, WM_COMMAND, IDC_NEW_DB_OK, 0);
            // The Cancel is queued behind OK. If OK was refused, it closes the dialog so that
            // Command returns; otherwise it goes to a window that no longer exists.
            PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        });
        Command(IDM_NEW_DATABASE);
    }
};

TEST_F(DatabaseFilesTest, NewDatabaseIsCreatedBesideTheProgramAndOpened)
{
    ProgramFolderFile words(L"Words.db");
    OpenSampleWindow();
    sqlite3 *before = shell.db;
    MessageBoxAnswerer boxes(IDOK);
    CreateNamed(L"Words");
    // No message box at all means the name was accepted without any error being shown.
    EXPECT_TRUE(boxes.seen().empty());
    ASSERT_TRUE(FileExists(words.path));
    // A different handle shows that the program opened the new file instead of keeping the sample
    // store.
    EXPECT_NE(shell.db, before);
    EXPECT_EQ(Title(), L"Words - Lingotrove");
    EXPECT_EQ(LastDb(), words.path);
    // A fresh store has no categories, so the category box starts out empty.
    EXPECT_TRUE(ComboTexts(IDC_CATEGORY).empty());
    // The new store comes with exactly these two languages, in this order. The target box selects
    // the second of them.
    EXPECT_EQ(ComboTexts(IDC_SOURCE_LANGUAGE), (Texts{L"English", L"Espa\u00F1ol"}));
    EXPECT_EQ(ComboSelection(IDC_TARGET_LANGUAGE), 1);
    EXPECT_EQ(QueryRows(shell.db, L"SELECT CODE FROM LANGUAGE ORDER BY ID"), (::Rows{{L"en"}, {L"es"}}));

    // The File menu lists it from now on.
    SendMessageW(window, WM_INITMENU, reinterpret_cast<WPARAM>(GetMenu(window)), 0);
    // The next lines send WM_INITMENU so the File menu is rebuilt, then walk command ids upward
    // from IDM_DATABASE_FIRST. The walk stops at the first id that has no item, because
    // GetMenuStringW then returns 0.
    wchar_t item[MAX_PATH];
    HMENU file = GetSubMenu(GetMenu(window), 0);
    bool listed = false;
    for (UINT command = IDM_DATABASE_FIRST; GetMenuStringW(file, command, item, MAX_PATH, MF_BYCOMMAND); command++)
        listed = listed || wcscmp(item, L"Words") == 0;
    EXPECT_TRUE(listed);
}

TEST_F(DatabaseFilesTest, RefusedNamesShowTheMessageAndChangeNothing)
{
    ProgramFolderFile taken(L"Taken.db");
    // Gives the existing file known contents, so the end of the test can prove it was never
    // overwritten.
    WriteFileBytes(taken.path, "keep me");
    OpenSampleWindow();
    sqlite3 *before = shell.db;
    // Every name Windows cannot hold is refused here too, though Wine's file system would take
    // most of them.
    const wchar_t *const refused[] = {L"Taken", L"what?", L"star*", L"no\\such\\folder", L"bad:name", L"a<b", L"a>b",
                                      L"quote\"d", L"sl/ash", L"pi|pe", L"tab\tin", L"trailing.", L"trailing ",
                                      L"CON", L"nul", L"Com1", L"lpt9", L"aux.old", L"PRN ", L"com\u00B9"};
    // Each name gets its own answerer, so the test can check that every attempt shows exactly one
    // box. ASSERT stops at the first name that does not, and reports that name.
    for (const wchar_t *name : refused) {
        MessageBoxAnswerer boxes(IDOK);
        CreateNamed(name);
        ASSERT_EQ(boxes.seen().size(), 1u) << name;
        EXPECT_EQ(boxes.seen()[0].caption, kNewDatabaseCaption);
        EXPECT_EQ(boxes.seen()[0].text, kRefused);
        EXPECT_EQ(shell.db, before);
        EXPECT_EQ(Title(), L"Words - Lingotrove");
    }
    // The refusal of "Taken" left the existing file's bytes untouched.
    EXPECT_EQ(ReadFileBytes(taken.path), "keep me");
    // No file was made (a device name would be found as its device anyway).
    for (const wchar_t *name : refused) {
        // A substring search of a space-joined list. "PRN " matches only because the list holds it
        // with its trailing space, followed by a second space.
        bool device = std::wstring(L"CON nul Com1 lpt9 aux.old PRN  com\u00B9").find(name) != std::wstring::npos;
        // "Taken" is skipped here because its file exists on purpose.
        bool made = wcscmp(name, L"Taken") != 0 && !device && FileExists(BesideTheProgram(std::wstring(name) + L".db"));
        EXPECT_FALSE(made) << name;
    }
}

// A free name whose store still cannot be made (a folder holds the name of its journal): said as
// such, never as a file that is no phrase store, and no file is left.
TEST_F(DatabaseFilesTest, ANewStoreThatCannotBeMadeIsSaidSoAndLeavesNoFile)
{
    ProgramFolderFile stuck(L"Stuck.db");
    std::wstring journal = BesideTheProgram(L"Stuck.db-journal");
    ASSERT_TRUE(CreateDirectoryW(journal.c_str(), nullptr));
    OpenSampleWindow();
    sqlite3 *before = shell.db;
    MessageBoxAnswerer boxes(IDOK);
    CreateNamed(L"Stuck");
    // The directory is removed before any ASSERT can end the test early; ProgramFolderFile cleans
    // up only the file, not this folder.
    RemoveDirectoryW(journal.c_str());
    ASSERT_EQ(boxes.seen().size(), 1u);
    const std::wstring &said = boxes.seen()[0].text;
    // rfind with a start position of 0 can only match at the beginning, so this checks that the
    // message starts with the not-created string followed by a newline.
    EXPECT_EQ(said.rfind(LoadedString(IDS_DB_NOT_CREATED) + L"\n", 0), 0u);
    EXPECT_EQ(said.find(LoadedString(IDS_NOT_A_STORE)), std::wstring::npos);
    EXPECT_NE(said.find(stuck.path), std::wstring::npos);
    EXPECT_FALSE(FileExists(stuck.path));
    EXPECT_EQ(shell.db, before);
    EXPECT_EQ(Title(), L"Words - Lingotrove");
    // dbPath is the fixture's sample store, so the remembered path did not move to the failed
    // file.
    EXPECT_EQ(LastDb(), dbPath);
}

// The dialog is created modeless, so its controls can be inspected without a message loop. The
// path buffer keeps "unchanged" to show the dialog writes nothing into it unless OK completes.
TEST_F(DatabaseFilesTest, OkIsEnabledOnlyWithAName)
{
    wchar_t path[MAX_PATH] = L"unchanged";
    HWND dialog = CreateDialogParamW(GetResourceModule(), MAKEINTRESOURCEW(IDD_NEW_DATABASE), nullptr,
                                     NewDatabaseDialog, reinterpret_cast<LPARAM>(path));
    ASSERT_NE(dialog, nullptr);
    HWND ok = GetDlgItem(dialog, IDC_NEW_DB_OK);
    EXPECT_FALSE(IsWindowEnabled(ok));
    // Setting an edit control's text sends EN_CHANGE to the dialog synchronously, so OK's state
    // can be read right after each change.
    SetDlgItemTextW(dialog, IDC_NEW_DB_NAME, L"W");
    EXPECT_TRUE(IsWindowEnabled(ok));
    SetDlgItemTextW(dialog, IDC_NEW_DB_NAME, L"");
    EXPECT_FALSE(IsWindowEnabled(ok));
    // The name box accepts at most 127 characters.
    EXPECT_EQ(SendDlgItemMessageW(dialog, IDC_NEW_DB_NAME, EM_GETLIMITTEXT, 0, 0), 127);
    EXPECT_STREQ(path, L"unchanged");
    DestroyWindow(dialog);
}

TEST_F(DatabaseFilesTest, CancelledDialogsChangeNothing)
{
    OpenSampleWindow();
    sqlite3 *before = shell.db;
    {
        // The driver lives in its own scope, so it is gone before the checks below run.
        DialogDriver driver([](HWND dialog) { PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0); });
        Command(IDM_NEW_DATABASE);
    }
    EXPECT_EQ(shell.db, before);
    EXPECT_EQ(Title(), L"Words - Lingotrove");
    EXPECT_EQ(LastDb(), dbPath);
}

TEST_F(DatabaseFilesTest, OpenDialogOpensADatabaseFromAnotherFolder)
{
    OpenSampleWindow();
    // A subfolder of the fixture's temporary folder, so the file lies outside the program's own
    // folder.
    std::wstring other = folder.File(L"elsewhere\\Vocabulario.db");
    CreateDirectoryW(folder.File(L"elsewhere").c_str(), nullptr);
    sqlite3 *db = OpenPhraseStore(other.c_str(), true);
    GetOrCreateCategory(db, L"Verbos");
    sqlite3_close(db);
    std::vector<std::wstring> filters;
    // Starts at -2, so a value left untouched cannot be confused with CB_ERR, which is -1.
    int selectedFilter = -2;
    {
        DialogDriver driver([&](HWND dialog) {
            // The file types box (cmb1) shows the filters of string 4.
            int count = static_cast<int>(SendDlgItemMessageW(dialog, 0x470, CB_GETCOUNT, 0, 0));
            for (int i = 0; i < count; i++) {
                wchar_t text[128] = {};
                SendDlgItemMessageW(dialog, 0x470, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
                filters.push_back(text);
            }
            selectedFilter = static_cast<int>(SendDlgItemMessageW(dialog, 0x470, CB_GETCURSEL, 0, 0));
            // The file name box of the common dialog (edt1, or the combo box cmb13).
            if (!SetDlgItemTextW(dialog, 0x480, other.c_str()))
                SetDlgItemTextW(dialog, 0x47C, other.c_str());
            // Posted rather than sent, so OK is handled after this callback has returned to the
            // dialog's loop.
            PostMessageW(dialog, WM_COMMAND, IDOK, 0);
        });
        Command(IDM_OPEN_DATABASE);
    }
    // Exactly one filter is offered, and it is the one selected.
    EXPECT_EQ(filters, (Texts{L"\u8CC7\u6599\u5EAB\u6A94\u6848"}));
    EXPECT_EQ(selectedFilter, 0);
    EXPECT_EQ(Title(), L"Vocabulario - Lingotrove");
    EXPECT_EQ(ComboTexts(IDC_CATEGORY), (Texts{L"Verbos"}));
    // Compared without regard to case, as Windows paths are. PrintToString shows the stored value
    // on failure.
    EXPECT_EQ(_wcsicmp(LastDb().c_str(), other.c_str()), 0) << "LastDB is " << ::testing::PrintToString(LastDb());
}

TEST_F(DatabaseFilesTest, FileMenuItemReopensTheOpenDatabaseOrKeepsItWhenItFails)
{
    ProgramFolderFile reopened(L"Reopened.db");
    // Points the fixture's database at a file in the program folder before the store is created
    // and the window opened.
    dbPath = reopened.path;
    sqlite3 *db = CreateStore();
    GetOrCreateCategory(db, L"A");
    GetOrCreateCategory(db, L"B");
    sqlite3_close(db);
    OpenWindow();
    // Moves both selections away from their starting items, so the test can see whether reopening
    // resets them.
    SendDlgItemMessageW(window, IDC_CATEGORY, CB_SETCURSEL, 1, 0);
    SendDlgItemMessageW(window, IDC_TARGET_LANGUAGE, CB_SETCURSEL, 0, 0);
    HMENU file = GetSubMenu(GetMenu(window), 0);
    // Items are appended by hand, so these command ids map to these texts without a menu rebuild.
    AppendMenuW(file, MF_STRING, IDM_DATABASE_FIRST, L"Reopened");
    AppendMenuW(file, MF_STRING, IDM_DATABASE_FIRST + 1, L"missing folder\\Gone");
    // Preset to a dummy value, so the check after the reopen proves that the reopen itself wrote
    // the setting.
    WriteSettingText(kLastDatabaseValue, L"before");

    sqlite3 *before = shell.db;
    Command(IDM_DATABASE_FIRST);
    EXPECT_NE(shell.db, before);
    EXPECT_EQ(Title(), L"Reopened - Lingotrove");
    EXPECT_EQ(LastDb(), reopened.path);
    EXPECT_EQ(ComboSelection(IDC_CATEGORY), 0) << "selections fall back to the first items";
    // After the reopen the target box is back on index 1, not on the 0 set above.
    EXPECT_EQ(ComboSelection(IDC_TARGET_LANGUAGE), 1);

    sqlite3 *current = shell.db;
    MessageBoxAnswerer ok(IDOK);
    Command(IDM_DATABASE_FIRST + 1);
    ASSERT_EQ(ok.seen().size(), 1u) << "the failure is told";
    // The message names the file that was tried, which is the item text with ".db" added.
    EXPECT_NE(ok.seen()[0].text.find(L"Gone.db"), std::wstring::npos);
    EXPECT_EQ(shell.db, current);

    // A file of the folder that is no phrase store is refused the same way, and left alone.
    ProgramFolderFile notes(L"Notes.db");
    // 2048 identical bytes with no SQLite header: a file that exists but is not a phrase store.
    WriteFileBytes(notes.path, std::string(2048, '\x42'));
    AppendMenuW(file, MF_STRING, IDM_DATABASE_FIRST + 2, L"Notes");
    Command(IDM_DATABASE_FIRST + 2);
    // The answerer's list keeps the earlier box, so a count of two means exactly one new message.
    ASSERT_EQ(ok.seen().size(), 2u);
    EXPECT_EQ(shell.db, current);
    EXPECT_EQ(ReadFileBytes(notes.path), std::string(2048, '\x42'));
    EXPECT_EQ(Title(), L"Reopened - Lingotrove");
    EXPECT_EQ(LastDb(), reopened.path);
    // The categories of the open store are still shown, so the failed open changed nothing on
    // screen.
    EXPECT_EQ(ComboTexts(IDC_CATEGORY), (Texts{L"A", L"B"}));
}

}  // namespace
