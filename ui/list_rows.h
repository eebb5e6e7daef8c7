// Small helpers for the rows of the program's list views and for the records that combo boxes
// and list views show.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// Grid lines, full-row select, and left-aligned columns sharing the client width less a vertical
// scroll bar, headed by the strings headings names (one per column) when given.
void PrepareListColumns(HWND list, int columns, const UINT *headings = nullptr);

// Record IDs in the items of combo boxes and list views. An item's data (LPARAM) has 32 bits in a
// 32-bit program, too few for the store's 64-bit IDs, so a control keeps the IDs it shows in a
// table of its own, freed with it, and an item's data names an entry there: the same in every
// build, so that no ID is ever cut. The data of an ID is never 0 and never negative, which leaves
// those values for items that stand for no record (kNoCategoryItem, say).
LPARAM RecordItemData(HWND control, long long id);
// The ID data stands for in control; 0 for data that stands for none.
long long ItemRecordId(HWND control, LPARAM data);

// Adds an item for a record to a combo box, where its sort puts it. Returns its index.
LRESULT AddRecordItem(HWND combo, const wchar_t *text, long long id);
// The record of item index of a combo box; 0 for none.
long long ComboItemRecordId(HWND combo, LRESULT index);
// The index of the combo box's item for the record id, or CB_ERR.
LRESULT FindRecordItem(HWND combo, long long id);
// The record of the selected item of a dialog's combo box; 0 when nothing is selected or the item
// stands for none.
long long ComboSelectionId(HWND dialog, int controlId);

// Appends a row for the record id (the list's sort decides where it lands); second may be null.
// Returns its index.
int AppendRow(HWND list, long long id, const wchar_t *first, const wchar_t *second);

// The texts and record id of one row to come.
struct PendingRow {
    long long id;
    std::wstring first;
    std::wstring second;
    bool hasSecond;
};

// Adds rows to an empty list at once. A sorted list (LVS_SORTASCENDING) gets them in exactly the
// order it gives rows added one by one with AppendRow (common/text_order): by the first column, a
// row alike earlier ones going before them. Rows added later still take their sorted place.
// Adding one by one costs a search and a move per row, which grows with the square of the rows.
void AppendRows(HWND list, std::vector<PendingRow> &rows);

// The first selected row, or -1.
int FirstSelectedRow(HWND list);

// The record of a row added with AppendRow or AppendRows; 0 when there is no such row.
long long RowId(HWND list, int row);

// The row of the record id, or -1.
int FindRecordRow(HWND list, long long id);

// The ids of list's selected rows, top to bottom. With remove set, those rows leave the list as
// LVM_DELETEITEM takes them, one after another from the top. A list that keeps its own rows may
// answer SelectedRowsMessage and so spare a few messages per row; any other list is asked row by row.
// Ids are 64 bits wide, as the store keeps them, even where LPARAM is not.
std::vector<long long> SelectedRowIds(HWND list, bool remove);

// The message SelectedRowIds sends first: wParam is remove, lParam the std::vector<long long> to fill.
// A list that answers it returns TRUE; one that does not leaves the vector as it is.
UINT SelectedRowsMessage();

// Sets the texts of columns 0 and 1 of a row; a null text leaves its column as it is.
void SetRowTexts(HWND list, int row, const wchar_t *first, const wchar_t *second);

// Reads a column of a row into text (units, terminator included).
void GetRowText(HWND list, int row, int column, wchar_t *text, int units);

// The whole text of a column of a row, however long.
std::wstring RowText(HWND list, int row, int column);
