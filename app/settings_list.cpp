// Filling the settings dialogs' record lists and showing added records.
#include "app/settings_list.h"

#include <commctrl.h>

#include "sqlite3.h"
#include "store/statement.h"
#include "ui/list_rows.h"

int FillSettingsList(HWND list, sqlite3 *db, const wchar_t *sql, int columns)
{
    // Redraw stays off while the list is emptied and refilled, so it does not repaint once per
    // row; it is turned back on and repainted whatever the outcome.
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    Statement records;
    int result = records.Prepare(db, sql);
    if (result == SQLITE_OK) {
        // Rows are gathered first and appended only after SQLITE_DONE, so an error partway leaves
        // the list empty.
        std::vector<PendingRow> rows;
        while ((result = sqlite3_step(records.handle)) == SQLITE_ROW)
            rows.push_back({sqlite3_column_int64(records.handle, 0), ColumnText(records.handle, 1),
                            columns > 1 ? ColumnText(records.handle, 2) : L"", columns > 1});
        // SQLITE_DONE becomes SQLITE_OK for the caller.
        if (result == SQLITE_DONE) {
            AppendRows(list, rows);
            result = SQLITE_OK;
        }
    }
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
    return result;
}

void ShowAddedRecord(HWND list, long long id, const wchar_t *first, const wchar_t *second)
{
    int row = FindRecordRow(list, id);
    if (row == -1) {
        row = AppendRow(list, id, first, second);
    } else {
        LVITEMW state = {};
        state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        state.state = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageW(list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&state));
    }
    // FALSE asks for the whole row to be visible, not just part of it.
    SendMessageW(list, LVM_ENSUREVISIBLE, row, FALSE);
}
