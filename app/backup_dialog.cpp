// The backups dialog.
#include "app/backup_dialog.h"

#include <commctrl.h>
#include <shellapi.h>
#include <shlwapi.h>

#include <cwchar>
#include <string>
#include <vector>

#include "app/store_backups.h"
#include "backup/backups.h"
#include "resources/resource_ids.h"
#include "store/statement.h"
#include "ui/dialogs.h"
#include "ui/list_rows.h"

namespace {

// Owned by the dialog: it is made on WM_INITDIALOG, kept in DWLP_USER and deleted on WM_DESTROY.
// FillBackupList keeps files and pairs the same length.
struct BackupsState {
    sqlite3 *db;
    std::wstring store;
    std::vector<BackupFile> files;   // in the list's order; a row's item data is its index
    std::vector<long long> pairs;    // -1: the file cannot be read
};

// Null before WM_INITDIALOG stores the state and after WM_DESTROY clears it.
BackupsState *StateOf(HWND dialog)
{
    return reinterpret_cast<BackupsState *>(GetWindowLongPtrW(dialog, DWLP_USER));
}

std::wstring TimeText(const BackupTime &time)
{
    wchar_t text[32];
    _snwprintf(text, 32, L"%04d-%02d-%02d %02d:%02d:%02d", time.year, time.month, time.day, time.hour, time.minute,
               time.second);
    // _snwprintf leaves no terminator when the text fills all 32 units, so the last unit is set by
    // hand. The usual text is 19 characters.
    text[31] = 0;
    return text;
}

// Sets the text of a column in an existing row. Column 0 gets its text from AppendRow.
void SetCellText(HWND list, int row, int column, const wchar_t *text)
{
    LVITEMW item = {};
    item.iSubItem = column;
    item.pszText = const_cast<wchar_t *>(text);
    SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

// Lists the store's backups again, newest first, selecting the one at selectPath.
void FillBackupList(HWND dialog, const std::wstring &selectPath)
{
    BackupsState *state = StateOf(dialog);
    HWND list = GetDlgItem(dialog, IDC_BACKUP_LIST);
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    // The old list is replaced whole, so each row's item data indexes the new vector.
    state->files = ListBackups(state->store);
    // Every file starts marked unreadable, and only a successful ReadBackupPairs overwrites the
    // mark.
    state->pairs.assign(state->files.size(), -1);
    for (size_t i = 0; i < state->files.size(); i++) {
        const BackupFile &file = state->files[i];
        // The row's item data is i, which OnRestore reads back through RowId.
        int row = AppendRow(list, static_cast<LPARAM>(i), TimeText(file.time).c_str(), nullptr);
        long long pairs = 0;
        std::wstring count = L"?";
        if (ReadBackupPairs(file.path, &pairs)) {
            state->pairs[i] = pairs;
            count = std::to_wstring(pairs);
        }
        SetCellText(list, row, 1, count.c_str());
        WIN32_FILE_ATTRIBUTE_DATA data;
        wchar_t size[64] = L"?";
        // When the attributes cannot be read, the size column keeps "?".
        if (GetFileAttributesExW(file.path.c_str(), GetFileExInfoStandard, &data))
            StrFormatByteSizeW((static_cast<LONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow, size, 64);
        SetCellText(list, row, 2, size);
        // This re-selects a chosen backup after a refill. An empty selectPath matches no file.
        if (file.path == selectPath) {
            ListView_SetItemState(list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            ListView_EnsureVisible(list, row, FALSE);
        }
    }
}

void OnBackUpNow(HWND dialog)
{
    BackupsState *state = StateOf(dialog);
    std::wstring made;
    // The list is refilled only when a backup was made, and the new one is selected.
    if (BackUpStore(dialog, state->db, kBackupNow, &made))
        FillBackupList(dialog, made);
}

void OnRestore(HWND dialog)
{
    BackupsState *state = StateOf(dialog);
    HWND list = GetDlgItem(dialog, IDC_BACKUP_LIST);
    int row = FirstSelectedRow(list);
    if (row < 0)
        return;
    size_t index = static_cast<size_t>(RowId(list, row));
    // Item data beyond the current files is ignored rather than used as an index.
    if (index >= state->files.size())
        return;
    // The path is copied because FillBackupList replaces files after a failed restore.
    const std::wstring path = state->files[index].path;
    // An unreadable backup is refused before the user is asked to confirm.
    if (state->pairs[index] < 0) {
        ShowErrorMessage(dialog, IDS_BACKUP_UNREADABLE, path.c_str());
        return;
    }
    wchar_t title[128] = {};
    std::wstring text =
        ResourceString(IDS_RESTORE_CONFIRM, {TimeText(state->files[index].time), std::to_wstring(state->pairs[index])});
    GetWindowTextW(dialog, title, 128);
    // MB_DEFBUTTON2 makes No the default, so Enter does not restore.
    if (MessageBoxW(dialog, text.c_str(), title, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    // Ending with 1 tells the caller to read the store again. On failure the list is refilled with
    // the same backup still selected.
    if (RestoreStore(dialog, state->db, path))
        EndDialog(dialog, 1);
    else
        FillBackupList(dialog, path);
}

void OnOpenFolder(HWND dialog)
{
    std::wstring folder = BackupFolder(StateOf(dialog)->store);
    // The folder may not exist yet, so it is created before Shell opens it. A failure because it
    // already exists does nothing.
    CreateDirectoryW(folder.c_str(), nullptr);
    ShellExecuteW(dialog, L"open", folder.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace

INT_PTR CALLBACK BackupsDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: {
        sqlite3 *db = reinterpret_cast<sqlite3 *>(lParam);
        BackupsState *state = new BackupsState{db, StoreFilePath(db), {}, {}};
        SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(state));
        const UINT headings[3] = {IDS_COLUMN_TIME, IDS_COLUMN_PAIRS, IDS_COLUMN_SIZE};
        PrepareListColumns(GetDlgItem(dialog, IDC_BACKUP_LIST), 3, headings);
        // Nothing is selected by path here; the first row is selected below.
        FillBackupList(dialog, std::wstring());
        // The newest first, ready to be restored.
        if (!state->files.empty())
            ListView_SetItemState(GetDlgItem(dialog, IDC_BACKUP_LIST), 0, LVIS_SELECTED | LVIS_FOCUSED,
                                  LVIS_SELECTED | LVIS_FOCUSED);
        SetDialogIcon(dialog);
        return TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_BACKUP_NOW:
            OnBackUpNow(dialog);
            break;
        case IDC_BACKUP_RESTORE:
            OnRestore(dialog);
            break;
        case IDC_BACKUP_FOLDER:
            OnOpenFolder(dialog);
            break;
        case IDCANCEL:
            EndDialog(dialog, 0);
            break;
        default:
            break;
        }
        // Every WM_COMMAND is reported as handled, including ones with no case.
        return TRUE;
    case WM_DESTROY:
        delete StateOf(dialog);
        // The pointer is cleared so that any later StateOf returns null rather than freed memory.
        SetWindowLongPtrW(dialog, DWLP_USER, 0);
        return FALSE;
    default:
        return FALSE;
    }
}
