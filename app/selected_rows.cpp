// The bulk action over selected rows.
#include "app/selected_rows.h"

#include <commctrl.h>

#include "resources/resource_ids.h"
#include "sqlite3.h"
#include "ui/dialogs.h"
#include "ui/list_rows.h"
#include "ui/store_failure.h"

// Asks with the dialog's title as caption; No is the default button, so pressing Enter alone
// deletes nothing. Both texts are cut to 120 units.
static bool ConfirmDelete(HWND list)
{
    wchar_t caption[121] = {};
    wchar_t question[121] = {};
    GetWindowTextW(GetParent(list), caption, 121);
    LoadStringW(GetResourceModule(), IDS_CONFIRM_DELETE, question, 121);
    return MessageBoxW(list, question, caption, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

bool ForEachSelectedRow(sqlite3 *db, HWND list, RowOperation operation, RecordId extra, BOOL confirm)
{
    if (confirm && !ConfirmDelete(list))
        return true;
    // With false the ids are only read; the call with true after the store change takes these same
    // rows out of the list.
    std::vector<long long> ids = SelectedRowIds(list, false);
    if (ids.empty())
        return true;
    int result = RunOnRows(db, ids, operation, extra);
    if (result != SQLITE_OK) {
        ShowStoreFailure(GetParent(list), IDS_ROWS_NOT_CHANGED, result, true);
        return false;
    }
    // Nothing else ran meanwhile on this thread, so the selection is still the one stored.
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    // Redraw is off while rows are removed, so the list repaints once afterwards.
    SelectedRowIds(list, true);
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
    return true;
}
