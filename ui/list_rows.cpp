// List view row helpers.
#include "ui/list_rows.h"

#include <commctrl.h>

#include <algorithm>
#include <unordered_map>

#include "common/text_order.h"
#include "ui/dialogs.h"

namespace {

// The IDs a control shows: item data n stands for ids[n - 1].
struct RecordTable {
    // Entry n - 1 holds the ID that item data n stands for. Entries are only ever added, so data
    // handed out stays valid after its items are deleted.
    std::vector<long long> ids;
    // Maps each ID back to the data it already has, so an ID shown twice shares one entry.
    std::unordered_map<long long, LPARAM> data;
};

// Name of the window property that carries the control's table pointer.
const wchar_t kRecordTableProperty[] = L"LingotroveRecordIds";
constexpr UINT_PTR kRecordTableSubclass = 0x4C52;   // any number of this file's own

// Returns null for a control that has never been given record data.
RecordTable *TableOf(HWND control)
{
    return static_cast<RecordTable *>(GetPropW(control, kRecordTableProperty));
}

// The table goes with its control.
LRESULT CALLBACK FreeRecordTable(HWND control, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR)
{
    // WM_NCDESTROY is the last message a window receives, so the table, the property and this
    // subclass are all removed then, before the message goes on.
    if (message == WM_NCDESTROY) {
        delete TableOf(control);
        RemovePropW(control, kRecordTableProperty);
        RemoveWindowSubclass(control, FreeRecordTable, kRecordTableSubclass);
    }
    return DefSubclassProc(control, message, wParam, lParam);
}

}  // namespace

// Creates the table on first use. For example, IDs 500, 9000000000 and 500 get data 1, 2 and 1.
LPARAM RecordItemData(HWND control, long long id)
{
    RecordTable *table = TableOf(control);
    if (!table) {
        table = new RecordTable;
        // When either hook cannot be set, the table is undone and 0 is returned: the data of no
        // record, which ItemRecordId maps back to 0.
        if (!SetPropW(control, kRecordTableProperty, table) ||
            !SetWindowSubclass(control, FreeRecordTable, kRecordTableSubclass, 0)) {
            RemovePropW(control, kRecordTableProperty);
            delete table;
            return 0;
        }
    }
    auto found = table->data.find(id);
    if (found != table->data.end())
        return found->second;
    table->ids.push_back(id);
    LPARAM data = static_cast<LPARAM>(table->ids.size());
    table->data.emplace(id, data);
    return data;
}

long long ItemRecordId(HWND control, LPARAM data)
{
    const RecordTable *table = TableOf(control);
    // Data 0, negative data, data past the table's end, or a control without a table all give 0.
    if (!table || data <= 0 || static_cast<size_t>(data) > table->ids.size())
        return 0;
    return table->ids[static_cast<size_t>(data) - 1];
}

LRESULT AddRecordItem(HWND combo, const wchar_t *text, long long id)
{
    LRESULT index = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    // CB_ADDSTRING returns a negative CB_ERR or CB_ERRSPACE on failure, so data is set only on a
    // real index.
    if (index >= 0)
        SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(index), RecordItemData(combo, id));
    return index;
}

long long ComboItemRecordId(HWND combo, LRESULT index)
{
    // A negative index, such as CB_ERR from CB_GETCURSEL with nothing selected, stands for no
    // record.
    if (index < 0)
        return 0;
    return ItemRecordId(combo, SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
}

LRESULT FindRecordItem(HWND combo, long long id)
{
    LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    // A linear scan of every item, reading each one's data back through the table.
    for (LRESULT i = 0; i < count; i++)
        if (ComboItemRecordId(combo, i) == id)
            return i;
    return CB_ERR;
}

long long ComboSelectionId(HWND dialog, int controlId)
{
    HWND combo = GetDlgItem(dialog, controlId);
    return ComboItemRecordId(combo, SendMessageW(combo, CB_GETCURSEL, 0, 0));
}

void PrepareListColumns(HWND list, int columns, const UINT *headings)
{
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT,
                 LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    RECT client;
    GetClientRect(list, &client);
    LVCOLUMNW column = {};
    column.mask = LVCF_FMT | LVCF_WIDTH;
    column.fmt = LVCFMT_LEFT;
    // Each column gets an equal share of the client width less a vertical scroll bar. For example,
    // 400 pixels, a 17-pixel scroll bar and 2 columns give 191 each.
    column.cx = (client.right - client.left - GetSystemMetrics(SM_CXVSCROLL)) / columns;
    wchar_t heading[64] = {};
    for (int i = 0; i < columns; i++) {
        if (headings) {
            // One buffer serves every column because the list view copies the heading on insert.
            // Headings are cut to 63 units.
            LoadStringW(GetResourceModule(), headings[i], heading, 64);
            column.mask |= LVCF_TEXT;
            column.pszText = heading;
        }
        SendMessageW(list, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&column));
    }
}

int AppendRow(HWND list, long long id, const wchar_t *first, const wchar_t *second)
{
    LVITEMW item = {};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    // Inserting at the current count puts the row last in an unsorted list; a sorted list moves it
    // to its sorted place.
    item.iItem = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    item.pszText = const_cast<wchar_t *>(first);
    item.lParam = RecordItemData(list, id);
    int row = static_cast<int>(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    // Column 0 was set by the insert itself, so only the second text is passed, and a null second
    // leaves it empty.
    SetRowTexts(list, row, nullptr, second);
    return row;
}

int FirstSelectedRow(HWND list)
{
    // A start of -1 searches from the first row.
    return static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

UINT SelectedRowsMessage()
{
    // Registered once per process. Every window asking for the same name receives the same number.
    static UINT message = RegisterWindowMessageW(L"LingotroveSelectedRows");
    return message;
}

std::vector<long long> SelectedRowIds(HWND list, bool remove)
{
    std::vector<long long> ids;
    // A list that answers fills ids itself, and the row-by-row walk below is skipped.
    if (SendMessageW(list, SelectedRowsMessage(), remove, reinterpret_cast<LPARAM>(&ids)))
        return ids;
    // Emptied before the walk, so nothing from an unanswered message stays.
    ids.clear();
    int found = FirstSelectedRow(list);
    while (found != -1) {
        ids.push_back(RowId(list, found));
        if (remove)
            SendMessageW(list, LVM_DELETEITEM, found, 0);
        // After a removal the next row stands where the removed one was.
        found = static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, remove ? found - 1 : found, LVNI_SELECTED));
    }
    return ids;
}

long long RowId(HWND list, int row)
{
    LVITEMW item = {};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    // A row that does not exist gives 0.
    if (!SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)))
        return 0;
    return ItemRecordId(list, item.lParam);
}

int FindRecordRow(HWND list, long long id)
{
    // A record the list never showed has no data to find.
    const RecordTable *table = TableOf(list);
    if (!table)
        return -1;
    auto data = table->data.find(id);
    if (data == table->data.end())
        return -1;
    LVFINDINFOW find = {};
    // Finds the row whose item data equals the record's data, searching from the first row.
    find.flags = LVFI_PARAM;
    find.lParam = data->second;
    return static_cast<int>(SendMessageW(list, LVM_FINDITEMW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find)));
}

void SetRowTexts(HWND list, int row, const wchar_t *first, const wchar_t *second)
{
    const wchar_t *texts[2] = {first, second};
    for (int column = 0; column < 2; column++) {
        if (!texts[column])
            continue;
        LVITEMW item = {};
        // iSubItem picks the column; LVM_SETITEMTEXTW reads only it and the text.
        item.iSubItem = column;
        item.pszText = const_cast<wchar_t *>(texts[column]);
        SendMessageW(list, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
    }
}

void GetRowText(HWND list, int row, int column, wchar_t *text, int units)
{
    // Emptied first, so text is empty if the message copies nothing.
    text[0] = 0;
    LVITEMW item = {};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = units;
    SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
}

std::wstring RowText(HWND list, int row, int column)
{
    // The list says only how much it copied: a text that filled the buffer is read again into
    // one twice as large.
    std::wstring text(256, L'\0');
    for (;;) {
        LVITEMW item = {};
        item.iSubItem = column;
        item.pszText = &text[0];
        item.cchTextMax = static_cast<int>(text.size());
        text[0] = 0;
        LRESULT length = SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
        // For example, 300 units in a 256-unit buffer copy 255, and 255 + 1 is not below 256, so
        // the buffer grows to 512. There 300 + 1 fits and the text returns. Past 0x100000 units
        // the loop stops and keeps what was copied.
        if (length < 0 || static_cast<size_t>(length) + 1 < text.size() || text.size() >= 0x100000) {
            // Trimmed to the copied text, dropping the unused tail of the buffer.
            text.resize(wcslen(text.c_str()));
            return text;
        }
        text.resize(text.size() * 2);
    }
}

void AppendRows(HWND list, std::vector<PendingRow> &rows)
{
    LONG_PTR style = GetWindowLongPtrW(list, GWL_STYLE);
    // For a sorted list, the rows are ordered here with the same TextKey and CompareTextKeys
    // order, and the sort style is dropped while inserting. Each insert then lands at the end
    // without the list's own search and move.
    bool sorted = (style & LVS_SORTASCENDING) != 0;
    if (sorted) {
        std::vector<std::pair<std::string, size_t>> keys;
        keys.reserve(rows.size());
        for (size_t i = 0; i < rows.size(); i++)
            keys.push_back({TextKey(rows[i].first.c_str(), static_cast<int>(rows[i].first.size())), i});
        // Equal texts: the later row first, as the list's own insertion puts it.
        std::sort(keys.begin(), keys.end(), [](const std::pair<std::string, size_t> &a,
                                              const std::pair<std::string, size_t> &b) {
            int order = CompareTextKeys(a.first, b.first);
            // For example, two rows "cat" at positions 0 and 1 come out as 1 then 0, matching the
            // list's placement of a later equal row before earlier ones.
            return order != 0 ? order < 0 : a.second > b.second;
        });
        std::vector<PendingRow> ordered;
        ordered.reserve(rows.size());
        for (const auto &key : keys)
            ordered.push_back(std::move(rows[key.second]));
        // The caller's vector now holds the rows in sorted order; the moved-from originals go with
        // ordered.
        rows.swap(ordered);
        SetWindowLongPtrW(list, GWL_STYLE, style & ~static_cast<LONG_PTR>(LVS_SORTASCENDING));
    }
    // Reserves room for the new rows up front, so the inserts below do not grow the list's storage
    // one by one.
    SendMessageW(list, LVM_SETITEMCOUNT, rows.size(), 0);
    int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (const PendingRow &row : rows) {
        LVITEMW item = {};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = count;
        item.pszText = const_cast<wchar_t *>(row.first.c_str());
        item.lParam = RecordItemData(list, row.id);
        int index = static_cast<int>(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
        if (index >= 0) {
            // count grows only on a successful insert, so a failed row leaves no gap for the next.
            count++;
            if (row.hasSecond)
                SetRowTexts(list, index, nullptr, row.second.c_str());
        }
    }
    // The sort style is restored, so rows added later with AppendRow still take their sorted
    // place.
    if (sorted)
        SetWindowLongPtrW(list, GWL_STYLE, style);
}
