// The export and import commands of the main window, through the real common dialogs.
#include <windows.h>
#include <shlobj.h>
#include <commctrl.h>

#include "common/com_ptr.h"
#include "exchange/workbook.h"
#include "resources/resource_ids.h"
#include "sqlite3.h"
#include "store/phrase_store.h"
#include "tests/app/window_fixture.h"
#include "tests/support/fault_vfs.h"
#include "tests/support/keys.h"

namespace {

typedef std::vector<std::wstring> Texts;


// Builds on MainWindowTest. The COM apartment is a member, so it lasts through each whole test and
// every dialog the commands open.
class ExportCommandsTest : public MainWindowTest {
protected:
    ComApartment com;
    // Hold the category ids that OpenSampleWindow gets back. They stay zero until it runs.
    int food = 0, travel = 0;

    // Travel is created before Food, yet the category combo lists them by name (Food at index 0,
    // Travel at 1), as the tests below rely on. The sample has two Food pairs and one Travel pair,
    // three rows in all, each with languages 1 and 2. The store is closed before OpenWindow, so
    // the window reads finished data.
    void OpenSampleWindow()
    {
        sqlite3 *db = CreateStore();
        travel = GetOrCreateCategory(db, L"Travel");
        food = GetOrCreateCategory(db, L"Food");
        InsertPhrase(db, food, 1, 2, L"bread", L"pan");
        InsertPhrase(db, food, 1, 2, L"water", L"agua");
        InsertPhrase(db, travel, 1, 2, L"train", L"tren");
        sqlite3_close(db);
        OpenWindow();
    }
    // Runs command with the common file dialog answered with path.
    void CommandChoosing(int command, const std::wstring &path)
    {
        // Tries one edit control id and falls back to the other when setting the text fails. OK is
        // posted, so the dialog handles it in its own loop once the text is in.
        DialogDriver driver([&path](HWND dialog) {
            if (!SetDlgItemTextW(dialog, 0x480, path.c_str()))
                SetDlgItemTextW(dialog, 0x47C, path.c_str());
            PostMessageW(dialog, WM_COMMAND, IDOK, 0);
        });
        // The driver lives until CommandChoosing returns, so it answers only the dialog this
        // command opens.
        Command(command);
    }
    // Each search restarts one character past the last match, so overlapping matches all count:
    // "aa" in "aaa" gives 2.
    static size_t Count(const std::string &text, const std::string &what)
    {
        size_t count = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            count++;
        return count;
    }
};

// The folder dialog being driven, the folder it is to choose, and the checks made so far.
HWND g_folderDialog;
// Points at the caller's string, which must outlive the timer that reads it.
const std::wstring *g_folder;
// Counts the timer ticks that found no selection. At 10 ms a tick, 500 ticks give the dialog about
// five seconds.
int g_folderChecks;

// Whether the folder dialog's tree has the folder selected.
bool FolderSelected()
{
    // Takes the first tree view child of the folder dialog.
    HWND tree = FindWindowExW(g_folderDialog, nullptr, WC_TREEVIEWW, nullptr);
    wchar_t text[MAX_PATH] = {};
    TVITEMW item = {};
    item.mask = TVIF_TEXT;
    // TVGN_CARET gives the selected item, or null when nothing is selected. The return below then
    // stops before reading the item.
    item.hItem = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
    item.pszText = text;
    // Only the last path part is compared: "C:\t\pages" gives "pages". With no backslash, rfind's
    // npos plus one wraps to 0 and the whole string is compared.
    item.cchTextMax = MAX_PATH;
    // The tree shows each folder by its last name.
    return item.hItem && SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)) &&
           g_folder->substr(g_folder->rfind(L'\\') + 1) == text;
}

// Runs in the dialog's own message loop: OK once the folder is selected, which Wine's dialog does
// not always keep when it is asked while the dialog starts; asks again otherwise, and gives up
// (Cancel) after a few seconds.
void CALLBACK CheckFolder(HWND, UINT, UINT_PTR timer, DWORD)
{
    // Runs from whichever message loop the thread is in. While the folder dialog is modal, that is
    // the dialog's loop.
    bool selected = FolderSelected();
    // The count only grows when the folder is not selected, since the test short-circuits.
    if (selected || ++g_folderChecks > 500) {
        // The timer has no window, so it is killed by the id the callback receives.
        KillTimer(nullptr, timer);
        PostMessageW(g_folderDialog, WM_COMMAND, selected ? IDOK : IDCANCEL, 0);
        return;
    }
    // Asks again on every tick, because an earlier request may not have held.
    SendMessageW(g_folderDialog, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(g_folder->c_str()));
}

// The state is global, so only one folder dialog can be driven at a time. It is all set before the
// timer starts, so the first tick sees it.
void ChooseFolder(HWND dialog, const std::wstring &folder)
{
    g_folderDialog = dialog;
    g_folder = &folder;
    g_folderChecks = 0;
    SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(folder.c_str()));
    // The 10 ms timer has no window, so it fires from the thread's message loop, and the modal
    // dialog's loop serves it.
    SetTimer(nullptr, 0, 10, CheckFolder);
}

TEST_F(ExportCommandsTest, WorkbookOfEverythingAndOfTheCurrentCategory)
{
    OpenSampleWindow();
    std::wstring all = folder.File(L"all.xml");
    {
        // A finished export says so, with the file's name.
        MessageBoxAnswerer ok(IDOK);
        // Posts to the file dialog and returns, so the message box arrives after the command is
        // handled.
        CommandChoosing(IDM_EXPORT_WORKBOOK, all);
        ASSERT_EQ(ok.seen().size(), 1u);
        std::wstring said = LoadedString(IDS_EXPORTED);
        // Keeps the resource string up to its "{1}" and appends the path. For a string such as
        // "Exported: {1}", the text is "Exported: " followed by the file's path. Anything after
        // the placeholder is not checked.
        EXPECT_EQ(ok.seen()[0].text, said.substr(0, said.find(L"{1}")) + all);
    }
    std::string written = ReadFileBytes(all);
    // One Row per stored pair: 3 from the sample.
    EXPECT_EQ(Count(written, "<Row>"), 3u);
    // Without Ctrl, the source side comes first in each row.
    EXPECT_LT(written.find(">bread<"), written.find(">pan<"));

    {
        KeyDown ctrl;
        CommandChoosing(IDM_EXPORT_WORKBOOK, folder.File(L"reversed.xml"));
    }
    written = ReadFileBytes(folder.File(L"reversed.xml"));
    EXPECT_LT(written.find(">pan<"), written.find(">bread<")) << "Ctrl puts the target side first";

    ASSERT_EQ(ComboTexts(IDC_CATEGORY), (Texts{L"Food", L"Travel"}));
    // Index 1 is Travel in the name-ordered combo.
    SendDlgItemMessageW(window, IDC_CATEGORY, CB_SETCURSEL, 1, 0);
    CommandChoosing(IDM_EXPORT_CATEGORY, folder.File(L"travel.xml"));
    written = ReadFileBytes(folder.File(L"travel.xml"));
    EXPECT_EQ(Count(written, "<Row>"), 1u);
    EXPECT_NE(written.find(">train<"), std::string::npos);

    // With no category selected, the export still writes a file, just with no rows.
    SendDlgItemMessageW(window, IDC_CATEGORY, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    CommandChoosing(IDM_EXPORT_CATEGORY, folder.File(L"none.xml"));
    EXPECT_EQ(Count(ReadFileBytes(folder.File(L"none.xml")), "<Row>"), 0u);

    // A name typed and then cancelled: nothing is written.
    std::wstring cancelled = folder.File(L"cancelled.xml");
    // Records whether either control took the name, so a cancel after a real entry is not confused
    // with a dialog never filled.
    bool typed = false;
    DialogDriver cancel([&cancelled, &typed](HWND dialog) {
        typed = SetDlgItemTextW(dialog, 0x480, cancelled.c_str()) || SetDlgItemTextW(dialog, 0x47C, cancelled.c_str());
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    Command(IDM_EXPORT_WORKBOOK);
    EXPECT_TRUE(typed) << "the name went into the dialog";
    EXPECT_FALSE(FileExists(cancelled));
}

// The message an import ends with.
std::wstring Summary(int added, int held, int unusable)
{
    // The three counts fill the string's places in this order: added, held, unusable.
    return ResourceString(IDS_IMPORT_SUMMARY, {std::to_wstring(added), std::to_wstring(held), std::to_wstring(unusable)});
}

TEST_F(ExportCommandsTest, ImportRefillsTheSelectorsKeepingTheirSelectionAndTheList)
{
    OpenSampleWindow();
    std::wstring book = folder.File(L"in.xml");
    WriteFileBytes(book, "<Workbook><Worksheet><Table>"
                         "<Row><Cell><Data>Animals</Data></Cell><Cell><Data>cat</Data></Cell><Cell><Data>chat</Data></Cell>"
                         "<Cell><Data>en</Data></Cell><Cell><Data>fr</Data></Cell></Row>"
                         "<Row><Cell><Data>Travel</Data></Cell><Cell><Data>bus</Data></Cell><Cell><Data>autob\xC3\xBAs</Data></Cell>"
                         "<Cell><Data>en</Data></Cell><Cell><Data>es</Data></Cell></Row>"
                         "</Table></Worksheet></Workbook>");
    // Setting the selection sends no notification, so CBN_SELCHANGE is sent by hand for the window
    // to show Travel.
    SendDlgItemMessageW(window, IDC_CATEGORY, CB_SETCURSEL, 1, 0);   // Travel
    Command(IDC_CATEGORY, CBN_SELCHANGE);
    {
        MessageBoxAnswerer ok(IDOK);
        CommandChoosing(IDM_IMPORT_WORKBOOK, book);
        ASSERT_EQ(ok.seen().size(), 1u);
        // Both rows are new pairs (Animals/cat and Travel/bus), so 2 are added and none are held.
        EXPECT_EQ(ok.seen()[0].text, Summary(2, 0, 0));
    }
    // The new Animals sorts first, pushing Travel to index 2. Travel stays selected there.
    EXPECT_EQ(ComboTexts(IDC_CATEGORY), (Texts{L"Animals", L"Food", L"Travel"}));
    EXPECT_EQ(ComboSelection(IDC_CATEGORY), 2);
    EXPECT_EQ(ComboTexts(IDC_TARGET_LANGUAGE), (Texts{L" ", L"English", L"Espa\u00F1ol"}));
    EXPECT_EQ(ComboSelection(IDC_TARGET_LANGUAGE), 2);
    ASSERT_EQ(ListRows().size(), 2u) << "the pair imported into the shown category is listed";
    EXPECT_EQ(ListRows()[0].source, L"bus");

    // The same file again adds nothing, and says so.
    MessageBoxAnswerer ok(IDOK);
    CommandChoosing(IDM_IMPORT_WORKBOOK, book);
    ASSERT_EQ(ok.seen().size(), 1u);
    EXPECT_EQ(ok.seen()[0].text, Summary(0, 2, 0));
    EXPECT_EQ(ListRows().size(), 2u);
    // Two rows, one cat and one bus, so the second import made no copies.
    EXPECT_EQ(QueryRows(shell.db, L"SELECT COUNT(*) FROM PHRASE WHERE SOURCE IN ('cat','bus')"), (Rows{{L"2"}}));
}

// Another program keeps the store locked for longer than the commands wait: each says so, the
// user's file is left as it was, and the store is unchanged.
TEST_F(ExportCommandsTest, CommandsTheStoreRefusesSaySo)
{
    // Installed before the window opens its store.
    InstallFaultVfs();
    OpenSampleWindow();
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open16(dbPath.c_str(), &other), SQLITE_OK);
    // A second connection takes an exclusive lock and keeps it until the rollback below.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    SetInstantLockWaits(true);
    std::wstring mine = folder.File(L"mine.xml");
    WriteFileBytes(mine, "<Workbook><Worksheet><Table><Row><Cell><Data>Food</Data></Cell><Cell><Data>salt</Data></Cell>"
                         "<Cell><Data>sal</Data></Cell><Cell><Data>en</Data></Cell><Cell><Data>es</Data></Cell></Row>"
                         "</Table></Worksheet></Workbook>");
    std::string before = ReadFileBytes(mine);
    // The buffers hold 128 characters. LoadStringW cuts a longer string to 127 characters plus its
    // terminator.
    wchar_t exportFailed[128] = {}, importFailed[128] = {};
    LoadStringW(GetModuleHandleW(nullptr), IDS_NOT_EXPORTED, exportFailed, 128);
    LoadStringW(GetModuleHandleW(nullptr), IDS_NOT_IMPORTED, importFailed, 128);
    struct Case {
        int command;
        std::wstring path;
        std::wstring message;
    };
    // Every expected message ends with the chosen path on its own line. The import's message also
    // carries the busy text between its first line and the path.
    for (const Case &one : {Case{IDM_EXPORT_WORKBOOK, folder.File(L"new.xml"), exportFailed},
                            Case{IDM_EXAM_ALL, folder.File(L"new.htm"), exportFailed},
                            Case{IDM_IMPORT_WORKBOOK, mine, importFailed + (L"\n" + LoadedString(IDS_STORE_BUSY))}}) {
        SCOPED_TRACE(one.command);
        // Yes answers every box, including the backup question, so the import goes on to meet the
        // lock.
        MessageBoxAnswerer ok(IDYES);
        CommandChoosing(one.command, one.path);
        std::vector<std::wstring> texts;
        // The import's backup before it, which the held store stops too, is asked about apart:
        // with Yes the import goes on.
        for (auto &seen : ok.seen())
            if (!seen.text.empty() && seen.text.rfind(LoadedString(IDS_BACKUP_ASK), 0) != 0)
                texts.push_back(seen.text);
        EXPECT_EQ(texts, std::vector<std::wstring>{one.message + (L"\n" + one.path)});
        // Both files are checked in each round, so a later round still catches a file an earlier
        // command left.
        EXPECT_FALSE(FileExists(folder.File(L"new.xml")) || FileExists(folder.File(L"new.htm")));
    }
    EXPECT_EQ(ReadFileBytes(mine), before);
    // The lock is released and the waits restored before the count is read. Three rows means
    // nothing was added.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    SetInstantLockWaits(false);
    sqlite3_close(other);
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open16(dbPath.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(QueryRows(db, L"SELECT COUNT(*) FROM PHRASE"), (Rows{{L"3"}}));
    sqlite3_close(db);
}

// An import whose store worker cannot be started says so, not that the file is no workbook.
TEST_F(ExportCommandsTest, AnImportWhoseWorkerCannotStartSaysSo)
{
    OpenSampleWindow();
    std::wstring book = folder.File(L"more.xml");
    WriteFileBytes(book, "<Workbook><Worksheet><Table><Row><Cell><Data>Food</Data></Cell><Cell><Data>salt</Data></Cell>"
                         "<Cell><Data>sal</Data></Cell><Cell><Data>en</Data></Cell><Cell><Data>es</Data></Cell></Row>"
                         "</Table></Worksheet></Workbook>");
    // Switched back off once the box is checked, before the store is read.
    SetImportWorkerRefused(true);
    {
        MessageBoxAnswerer ok(IDOK);
        CommandChoosing(IDM_IMPORT_WORKBOOK, book);
        ASSERT_EQ(ok.seen().size(), 1u);
        EXPECT_EQ(ok.seen()[0].text, LoadedString(IDS_IMPORT_NOT_STARTED) + L"\n" + book);
    }
    SetImportWorkerRefused(false);
    EXPECT_EQ(QueryRows(shell.db, L"SELECT COUNT(*) FROM PHRASE"), (Rows{{L"3"}}));
}

TEST_F(ExportCommandsTest, ExamPagesOfTheCategoryOfAllAndOnePerCategory)
{
    OpenSampleWindow();
    SendDlgItemMessageW(window, IDC_CATEGORY, CB_SETCURSEL, 0, 0);   // Food
    CommandChoosing(IDM_EXAM_CATEGORY, folder.File(L"food.htm"));
    std::string food = ReadFileBytes(folder.File(L"food.htm"));
    // Expected block: a category line prefixed with "-", then one quoted pair per line, with CRLF
    // endings, closed by "];".
    EXPECT_NE(food.find("\"-Food\"\r\n,\"bread\",\"pan\"\r\n,\"water\",\"agua\"\r\n];"), std::string::npos);

    {
        KeyDown ctrl;
        CommandChoosing(IDM_EXAM_ALL, folder.File(L"all.htm"));
    }
    std::string all = ReadFileBytes(folder.File(L"all.htm"));
    // With Ctrl, each pair has its target first. Food still comes before Travel.
    EXPECT_NE(all.find("\"-Food\"\r\n,\"agua\",\"water\"\r\n,\"pan\",\"bread\"\r\n,\"-Travel\"\r\n,\"tren\",\"train\"\r\n];"),
              std::string::npos);

    std::wstring pages = folder.File(L"pages");
    // The folder must exist for the folder dialog to select it. The result is not checked.
    CreateDirectoryW(pages.c_str(), nullptr);
    {
        // ChooseFolder returns at once, and the timer closes the dialog later. The pages string
        // outlives the command, so g_folder stays valid.
        DialogDriver driver([&pages](HWND dialog) { ChooseFolder(dialog, pages); });
        Command(IDM_EXAM_PER_CATEGORY);
    }

    // One page per category, named after it, each opening with its own category line.
    EXPECT_NE(ReadFileBytes(pages + L"\\Food.htm").find("\"-Food\"\r\n,\"bread\""), std::string::npos);
    EXPECT_NE(ReadFileBytes(pages + L"\\Travel.htm").find("\"-Travel\"\r\n,\"train\""), std::string::npos);
}

}  // namespace
