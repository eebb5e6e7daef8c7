// The main window fixture and message-box answerer.
#include "tests/app/window_fixture.h"

#include <commctrl.h>

#include <algorithm>

#include "app/main_window.h"
#include "app/phrase_list.h"
#include "app/phrase_rows.h"
#include "common/settings.h"
#include "resources/resource_ids.h"
#include "sqlite3.h"
#include "store/phrase_store.h"

// The hooks' procedures are static and get no context, so the live answerer is reached through
// this pointer: only one answerer works at a time, and a second one constructed takes its place.
static MessageBoxAnswerer *g_answerer = nullptr;

MessageBoxAnswerer::MessageBoxAnswerer(int answer) : answer_(answer)
{
    g_answerer = this;
    // Hooked on this thread only, so boxes shown by other threads are never answered;
    // HCBT_ACTIVATE arrives before a window is activated.
    hook_ = SetWindowsHookExW(WH_CBT, Hook, nullptr, GetCurrentThreadId());
}

MessageBoxAnswerer::~MessageBoxAnswerer()
{
    UnhookWindowsHookEx(hook_);
    g_answerer = nullptr;
}

LRESULT CALLBACK MessageBoxAnswerer::Hook(int code, WPARAM wParam, LPARAM lParam)
{
    // For HCBT_ACTIVATE, wParam is the window about to be activated.
    if (code == HCBT_ACTIVATE && g_answerer) {
        HWND box = reinterpret_cast<HWND>(wParam);
        wchar_t className[32] = {};
        GetClassNameW(box, className, 32);
        // A message box is a dialog whose procedure lives in user32: the program's own dialogs
        // and the common dialogs (Find) are activated too, and again when a box closes.
        HMODULE owner = nullptr;
        // Finds the module that holds the dialog's procedure; the refcount is left unchanged, so
        // nothing needs freeing. If the lookup fails, owner stays null and the window is not taken
        // for a message box.
        GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCWSTR>(GetWindowLongPtrW(box, DWLP_DLGPROC)), &owner);
        bool isMessageBox = owner == GetModuleHandleW(L"user32.dll");
        // Without this list a box would be answered again each time it is reactivated, posting a
        // second button press to it.
        bool answered = std::find(g_answerer->answered_.begin(), g_answerer->answered_.end(), box) !=
                        g_answerer->answered_.end();
        // "#32770" is the dialog class, which message boxes also use.
        if (wcscmp(className, L"#32770") == 0 && isMessageBox && !answered) {
            g_answerer->answered_.push_back(box);
            wchar_t caption[256] = {}, text[256] = {};
            GetWindowTextW(box, caption, 256);
            // The text is control 0xFFFF on Windows and 100 under Wine.
            if (!GetDlgItemTextW(box, 0xFFFF, text, 256))
                GetDlgItemTextW(box, 100, text, 256);
            g_answerer->seen_.push_back({caption, text});
            // Posted, not sent: the box is only being activated, and its own modal loop delivers
            // the button press once it runs.
            PostMessageW(box, WM_COMMAND, g_answerer->answer_, 0);
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Reached from the static hook in the same way as g_answerer.
static DialogDriver *g_driver = nullptr;

DialogDriver::DialogDriver(std::function<void(HWND)> action) : action_(std::move(action))
{
    g_driver = this;
    // WH_CALLWNDPROCRET sees a message after the dialog procedure has returned, so at
    // WM_INITDIALOG the dialog's controls exist and have been filled.
    hook_ = SetWindowsHookExW(WH_CALLWNDPROCRET, Hook, nullptr, GetCurrentThreadId());
}

DialogDriver::~DialogDriver()
{
    UnhookWindowsHookEx(hook_);
    g_driver = nullptr;
}

LRESULT CALLBACK DialogDriver::Hook(int code, WPARAM wParam, LPARAM lParam)
{
    const CWPRETSTRUCT *call = reinterpret_cast<const CWPRETSTRUCT *>(lParam);
    // The action runs for every dialog initialised on this thread, message boxes included, so it
    // must ignore the ones it does not drive.
    if (code == HC_ACTION && call->message == WM_INITDIALOG && g_driver)
        g_driver->action_(call->hwnd);
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

std::vector<std::wstring> ListTexts(HWND list)
{
    std::vector<std::wstring> texts;
    // Each row gives columns 0 and 1 joined by '|', e.g. "cat|gato"; texts longer than 299
    // characters are cut.
    int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; i++) {
        std::wstring row;
        for (int column = 0; column < 2; column++) {
            wchar_t text[300] = {};
            LVITEMW item = {};
            item.iSubItem = column;
            item.pszText = text;
            item.cchTextMax = 300;
            SendMessageW(list, LVM_GETITEMTEXTW, i, reinterpret_cast<LPARAM>(&item));
            row += (column ? L"|" : L"") + std::wstring(text);
        }
        texts.push_back(row);
    }
    return texts;
}

void PrintTo(const ListRow &row, std::ostream *out)
{
    *out << "{" << ::testing::PrintToString(row.source) << ", "
         << ::testing::PrintToString(row.target) << ", id " << row.id
         << (row.selected ? ", selected}" : "}");
}

void MainWindowTest::TearDown()
{
    SetPopupMenuTracker(nullptr);
    if (window)
        DestroyWindow(window);
    // sqlite3_close on a null connection is a harmless no-op, so a window that never opened its
    // store is fine here.
    sqlite3_close(shell.db);
}

sqlite3 *MainWindowTest::CreateStore()
{
    return OpenPhraseStore(dbPath.c_str(), true);
}

void MainWindowTest::CreateWindowOnly()
{
    // Created modelessly; &shell arrives in MainWindowProc as the WM_INITDIALOG lParam.
    window = CreateDialogParamW(GetResourceModule(), MAKEINTRESOURCEW(IDD_MAIN), nullptr,
                                MainWindowProc, reinterpret_cast<LPARAM>(&shell));
}

void MainWindowTest::SetUp()
{
    HKEY key;
    // Creating the key up front lets the settings writes of OpenWindow succeed inside the registry
    // sandbox.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                              &key, nullptr), ERROR_SUCCESS);
    RegCloseKey(key);
}

void MainWindowTest::OpenWindow()
{
    // Written before the window is created, because OpenWindow then expects shell.db to be open as
    // soon as creation returns.
    ASSERT_TRUE(WriteSettingText(kLastDatabaseValue, dbPath.c_str()));
    CreateWindowOnly();
    ASSERT_NE(window, nullptr);
    ASSERT_NE(shell.db, nullptr);
}

void DeleteFirstSettingsRecord(HWND dialog)
{
    HWND list = GetDlgItem(dialog, IDC_SETTINGS_LIST);
    if (!list)
        return;
    LVITEMW item = {};
    item.stateMask = LVIS_SELECTED;
    item.state = LVIS_SELECTED;
    // Selects item 0 only; an empty list leaves nothing selected.
    SendMessageW(list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&item));
    // The delete asks first: a MessageBoxAnswerer answers, and the dialog closes after it.
    SendMessageW(list, WM_KEYDOWN, VK_DELETE, 0);
    // Posted so that it arrives after the Delete key and its question have been handled by the
    // dialog's own loop.
    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
}

std::wstring LoadedString(UINT id)
{
    wchar_t text[256] = {};
    // The buffer starts zeroed, so a missing id gives an empty string; longer strings are cut at
    // 255 characters.
    LoadStringW(GetResourceModule(), id, text, 256);
    return text;
}

std::vector<std::wstring> ComboItemTexts(HWND combo)
{
    std::vector<std::wstring> texts;
    LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; i++) {
        wchar_t text[300] = {};
        SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
        texts.push_back(text);
    }
    return texts;
}

std::vector<std::wstring> MainWindowTest::ComboTexts(int id) const
{
    return ComboItemTexts(Item(id));
}

int MainWindowTest::ComboSelection(int id) const
{
    // CB_ERR (-1) when nothing is selected.
    return static_cast<int>(SendDlgItemMessageW(window, id, CB_GETCURSEL, 0, 0));
}

std::vector<ListRow> MainWindowTest::ListRows() const
{
    HWND list = Item(IDC_PHRASE_LIST);
    std::vector<ListRow> rows;
    int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; i++) {
        wchar_t source[300] = {}, target[300] = {};
        LVITEMW item = {};
        // The state and the item's stored data are read along with the text of column 0; column 1
        // needs its own request below.
        item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_STATE;
        item.stateMask = LVIS_SELECTED;
        item.iItem = i;
        item.pszText = source;
        item.cchTextMax = 300;
        SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        LVITEMW sub = {};
        sub.iSubItem = 1;
        sub.pszText = target;
        sub.cchTextMax = 300;
        SendMessageW(list, LVM_GETITEMTEXTW, i, reinterpret_cast<LPARAM>(&sub));
        rows.push_back({source, target, PhraseRowId(list, i), (item.state & LVIS_SELECTED) != 0});
    }
    return rows;
}

void MainWindowTest::SelectRows(const std::vector<int> &indexes)
{
    HWND list = Item(IDC_PHRASE_LIST);
    LVITEMW none = {};
    none.stateMask = LVIS_SELECTED;
    // Index -1 applies to all items; state 0 under the selected mask clears every selection first.
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&none));
    for (int index : indexes) {
        LVITEMW item = {};
        item.stateMask = LVIS_SELECTED;
        item.state = LVIS_SELECTED;
        SendMessageW(list, LVM_SETITEMSTATE, index, reinterpret_cast<LPARAM>(&item));
    }
}

void MainWindowTest::Command(int id, int notification)
{
    // Sent, so the command has been handled when this returns; lParam 0 carries no control handle.
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(id, notification), 0);
}

void MainWindowTest::PressListKey(UINT key)
{
    HWND list = Item(IDC_PHRASE_LIST);
    SendMessageW(list, WM_KEYDOWN, key, 0);
    // 0xC0000000 sets the previous-state and transition bits, as a real key release carries.
    SendMessageW(list, WM_KEYUP, key, 0xC0000000);
}

void MainWindowTest::RightClickList()
{
    NMHDR header = {};
    header.hwndFrom = Item(IDC_PHRASE_LIST);
    header.idFrom = IDC_PHRASE_LIST;
    header.code = NM_RCLICK;
    // The notification is sent to the main window as if the list itself had reported the
    // right-click.
    SendMessageW(window, WM_NOTIFY, IDC_PHRASE_LIST, reinterpret_cast<LPARAM>(&header));
}

std::wstring MainWindowTest::Title() const
{
    wchar_t title[600] = {};
    GetWindowTextW(window, title, 600);
    return title;
}
