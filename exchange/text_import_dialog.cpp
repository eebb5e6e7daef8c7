// The text import dialog: the encoding found, the separator, the headings, which column is which,
// the category for records without one, and a preview of the first records as parsed. Its
// defaults are right for the common files, so that OK alone imports them.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "exchange/text_file.h"
#include "resources/resource_ids.h"
#include "sqlite3.h"
#include "ui/dialogs.h"
#include "ui/list_rows.h"
#include "store/statement.h"

namespace {

// The preview holds at most this many records, headings included.
constexpr int kPreviewRecords = 20;

TextImportDialogState *StateOf(HWND dialog)
{
    // Null until OnInitDialog stores the state, which it does before calling any helper that reads
    // it.
    return reinterpret_cast<TextImportDialogState *>(GetWindowLongPtrW(dialog, DWLP_USER));
}

std::wstring EncodingName(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf8Bom:
        return L"UTF-8 (BOM)";
    case TextEncoding::Utf16LE:
        return L"UTF-16LE";
    case TextEncoding::Utf16BE:
        return L"UTF-16BE";
    case TextEncoding::Utf8:
        return L"UTF-8";
    default:
        // Any other encoding is shown as ANSI with the current code page number, "ANSI (1252)" for
        // code page 1252.
        return L"ANSI (" + std::to_wstring(GetACP()) + L")";
    }
}

// The first records as parsed with the separator chosen.
std::vector<TextRecord> PreviewRecords(TextImportDialogState *state)
{
    // Each call parses again from the first record after the directives, so a new separator gives
    // a fresh preview; a read failure simply ends the preview early.
    std::vector<TextRecord> records;
    RecordParser parser = {state->reader, state->settings.separator};
    StartRecords(state->reader, &parser, state->directives);
    TextRecord record;
    TextFailure failure;
    int line = 0;
    while (records.size() < kPreviewRecords && ReadRecord(&parser, &record, &failure, &line))
        records.push_back(record);
    return records;
}

void AddComboItem(HWND combo, const std::wstring &text, LPARAM data)
{
    // The data goes on the index the combo returns, so it stays with its text even in a sorted
    // combo.
    LRESULT item = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(item), data);
}

void SelectComboData(HWND combo, LPARAM data)
{
    // When no item holds the data, the selection is left as it was.
    LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; i++)
        if (SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == data) {
            SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
            return;
        }
}

void FillSeparators(HWND dialog, wchar_t chosen)
{
    HWND combo = GetDlgItem(dialog, IDC_TEXT_SEPARATOR);
    const struct {
        wchar_t separator;
        UINT name;
    } separators[] = {{L'\t', IDS_SEPARATOR_TAB}, {L',', IDS_SEPARATOR_COMMA}, {L';', IDS_SEPARATOR_SEMICOLON},
                      {L'|', IDS_SEPARATOR_PIPE}};
    // The four usual separators are always offered, whichever one was found.
    bool listed = false;
    for (const auto &separator : separators) {
        AddComboItem(combo, ResourceString(separator.name), separator.separator);
        listed = listed || separator.separator == chosen;
    }
    // One that a directive names, a space say, is offered too.
    if (!listed)
        AddComboItem(combo, chosen == L' ' ? ResourceString(IDS_SEPARATOR_SPACE) : std::wstring(L"\"") + chosen + L"\"",
                     chosen);
    SelectComboData(combo, chosen);
}

// Shows the records in the preview, one column per field, and offers their columns in the three
// column combos, keeping the choices where the columns still exist.
void ShowRecords(HWND dialog, const std::vector<TextRecord> &records, const std::vector<std::wstring> &headings)
{
    HWND list = GetDlgItem(dialog, IDC_TEXT_PREVIEW);
    // Drawing is held off while all rows and columns are rebuilt, and turned on again after the
    // rows are in.
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    // Deleting column 0 until the call fails removes every column.
    while (SendMessageW(list, LVM_DELETECOLUMN, 0, 0)) {
    }
    // The preview has as many columns as the widest record or the headings, at most 64: headings
    // of 3 and a record of 5 fields give 5.
    size_t columns = headings.size();
    for (const TextRecord &record : records)
        columns = std::max(columns, record.fields.size());
    columns = std::min<size_t>(columns, 64);
    for (size_t i = 0; i < columns; i++) {
        std::wstring title = std::to_wstring(i + 1);
        LVCOLUMNW column = {};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.cx = 110;
        // title outlives the message, which is all the list needs of the pointer.
        column.pszText = &title[0];
        SendMessageW(list, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&column));
    }
    for (size_t row = 0; row < records.size(); row++) {
        const std::vector<std::wstring> &fields = records[row].fields;
        LVITEMW item = {};
        item.mask = LVIF_TEXT;
        item.iItem = static_cast<int>(row);
        // The first field goes in the item and the others in its subitems; a record with no fields
        // shows as an empty row.
        item.pszText = const_cast<wchar_t *>(fields.empty() ? L"" : fields[0].c_str());
        int at = static_cast<int>(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
        // Fields past the 64th column are not shown.
        for (size_t i = 1; i < fields.size() && i < columns; i++) {
            LVITEMW cell = {};
            cell.iSubItem = static_cast<int>(i);
            cell.pszText = const_cast<wchar_t *>(fields[i].c_str());
            SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&cell));
        }
    }
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);

    TextImportDialogState *state = StateOf(dialog);
    const int ids[3] = {IDC_TEXT_SOURCE_COLUMN, IDC_TEXT_TARGET_COLUMN, IDC_TEXT_CATEGORY_COLUMN};
    const int chosen[3] = {state->settings.columns.source, state->settings.columns.target,
                           state->settings.columns.category};
    for (int c = 0; c < 3; c++) {
        HWND combo = GetDlgItem(dialog, ids[c]);
        SendMessageW(combo, CB_RESETCONTENT, 0, 0);
        // Only the category column can be left out; its no-column item stores -1.
        if (ids[c] == IDC_TEXT_CATEGORY_COLUMN)
            AddComboItem(combo, ResourceString(IDS_NO_COLUMN), -1);
        for (size_t i = 0; i < columns; i++) {
            std::wstring name = std::to_wstring(i + 1);
            if (i < headings.size() && !headings[i].empty())
                name += L": " + headings[i];
            AddComboItem(combo, name, static_cast<LPARAM>(i));
        }
        SelectComboData(combo, chosen[c]);
        // A choice whose column no longer exists falls back to the first item: column 1 for source
        // and target, or no column for the category.
        if (SendMessageW(combo, CB_GETCURSEL, 0, 0) == CB_ERR)
            SendMessageW(combo, CB_SETCURSEL, 0, 0);
    }
}

// Reads the records again with the separator chosen, finds the headings and the columns they
// name, and shows them.
void ReadWithSeparator(HWND dialog, wchar_t separator)
{
    TextImportDialogState *state = StateOf(dialog);
    state->settings.separator = separator;
    std::vector<TextRecord> records = PreviewRecords(state);
    // The directives' columns come first; headings found in the file then name the columns they
    // match.
    TextColumns columns = DefaultColumns(state->directives);
    std::vector<std::wstring> headings;
    bool named = false;
    // A directive's column line takes precedence over the first record; named stays false then, so
    // the first record is imported as a pair.
    if (!state->directives.columns.empty()) {
        headings = SplitColumns(state->directives.columns, separator);
        ReadHeadings(headings, &columns);
    } else if (!records.empty()) {
        // The first record counts as headings only when ReadHeadings recognises it; the box is
        // then checked so the import skips that record.
        named = ReadHeadings(records.front().fields, &columns);
        if (named)
            headings = records.front().fields;
    }
    // The column choices are reset on every separator change, replacing what the user had chosen
    // in the combos.
    state->settings.columns = columns;
    CheckDlgButton(dialog, IDC_TEXT_HEADINGS, named ? BST_CHECKED : BST_UNCHECKED);
    ShowRecords(dialog, records, headings);
}

void FillCategories(HWND dialog)
{
    TextImportDialogState *state = StateOf(dialog);
    HWND combo = GetDlgItem(dialog, IDC_TEXT_CATEGORY);
    // Categories with a description are offered in the order of their ids.
    Statement categories(state->db, L"SELECT DESCRIPTION FROM CATEGORY WHERE DESCRIPTION <> '' ORDER BY ID");
    while (categories.handle && sqlite3_step(categories.handle) == SQLITE_ROW)
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(sqlite3_column_text16(categories.handle, 0)));
    // The category selected in the main window; with none, a new one named after the file.
    std::wstring name = state->context->categoryName;
    // Without a selected category, the file's name without its extension is used:
    // "C:\words\verbs.csv" gives "verbs"; a name such as ".list", whose only dot comes first, is
    // kept whole.
    if (state->context->categoryId <= 0 || name.empty()) {
        size_t slash = state->path.find_last_of(L"\\/");
        name = state->path.substr(slash == std::wstring::npos ? 0 : slash + 1);
        size_t dot = name.find_last_of(L'.');
        if (dot != std::wstring::npos && dot > 0)
            name.resize(dot);
    }
    SetWindowTextW(combo, name.c_str());
}

BOOL OnInitDialog(HWND dialog, TextImportDialogState *state)
{
    // This must come first: every helper below finds the state through it.
    SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(state));
    // The directives are read before the separator is known, so a tab is used as the parser's
    // separator for them.
    RecordParser parser = {state->reader, L'\t'};
    ReadDirectives(state->reader, &parser, &state->directives);
    state->settings.html = state->directives.html;
    state->settings.sourceLanguageId = state->context->sourceLanguageId;
    state->settings.targetLanguageId = state->context->targetLanguageId;
    SetDlgItemTextW(dialog, IDC_TEXT_ENCODING, EncodingName(state->reader->Encoding()).c_str());
    // A separator named by a directive is used; otherwise one is guessed from the file's records.
    wchar_t separator = state->directives.separator ? state->directives.separator
                                                    : SniffSeparator(state->reader, state->directives);
    FillSeparators(dialog, separator);
    HWND list = GetDlgItem(dialog, IDC_TEXT_PREVIEW);
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT,
                 LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    ReadWithSeparator(dialog, separator);
    FillCategories(dialog);
    // Held pairs are skipped by default, as the settings' default has it.
    CheckDlgButton(dialog, IDC_TEXT_SKIP_HELD, BST_CHECKED);
    SetDialogIcon(dialog);
    return TRUE;
}

void OnOk(HWND dialog)
{
    TextImportDialogState *state = StateOf(dialog);
    TextImportSettings &settings = state->settings;
    settings.headings = IsDlgButtonChecked(dialog, IDC_TEXT_HEADINGS) == BST_CHECKED;
    settings.skipHeld = IsDlgButtonChecked(dialog, IDC_TEXT_SKIP_HELD) == BST_CHECKED;
    settings.columns.source = static_cast<int>(GetComboSelectionData(dialog, IDC_TEXT_SOURCE_COLUMN));
    settings.columns.target = static_cast<int>(GetComboSelectionData(dialog, IDC_TEXT_TARGET_COLUMN));
    // With the no-column item selected this is -1, which Field turns into no category.
    settings.columns.category = static_cast<int>(GetComboSelectionData(dialog, IDC_TEXT_CATEGORY_COLUMN));
    settings.defaultCategory = DialogItemText(dialog, IDC_TEXT_CATEGORY);
    // A file of one column offers it for both: a pair is never a text and itself.
    if (settings.columns.source == settings.columns.target) {
        ShowErrorMessage(dialog, IDS_TEXT_SAME_COLUMNS);
        return;
    }
    // Records without a category of their own need one to go into.
    if (settings.defaultCategory.empty()) {
        ShowErrorMessage(dialog, IDS_ENTRY_INCOMPLETE);
        return;
    }
    // Only here does the dialog end with 1; a failed check above leaves it open for another
    // choice.
    EndDialog(dialog, 1);
}

}  // namespace

INT_PTR CALLBACK TextImportDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        return OnInitDialog(dialog, reinterpret_cast<TextImportDialogState *>(lParam));
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_TEXT_SEPARATOR:
            // Only a new selection reads the file again; other notifications of the combo change
            // nothing.
            if (HIWORD(wParam) == CBN_SELCHANGE)
                ReadWithSeparator(dialog, static_cast<wchar_t>(GetComboSelectionData(dialog, IDC_TEXT_SEPARATOR)));
            break;
        case IDOK:
            OnOk(dialog);
            break;
        case IDCANCEL:
            EndDialog(dialog, 0);
            break;
        default:
            break;
        }
        // Every WM_COMMAND is taken as handled, those the dialog ignores too.
        return TRUE;
    default:
        // Messages not handled here are left to the default dialog processing.
        return FALSE;
    }
}
