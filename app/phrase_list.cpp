// Filling the selectors and the phrase list, and the bulk action over selected rows.
#include "app/phrase_list.h"

#include <commctrl.h>

#include <string>
#include <utility>
#include <vector>

#include "app/phrase_rows.h"
#include "app/shell.h"
#include "resources/resource_ids.h"
#include "sqlite3.h"
#include "store/statement.h"
#include "ui/dialogs.h"
#include "ui/list_rows.h"
#include "ui/store_failure.h"

// What the list notes it shows when no category is selected: no category has this ID.
constexpr long long kNoCategoryListed = CB_ERR;

// The pairs that belong to no existing category: typed before any category existed, or left by
// another program.
static std::wstring PairsOfNoCategory(const wchar_t *columns)
{
    return std::wstring(L"SELECT ") + columns +
           L" FROM PHRASE WHERE CATEGORYID IS NULL OR CATEGORYID NOT IN (SELECT ID FROM CATEGORY)";
}

// Whether the store has pairs of no category; false when that could not be read.
static bool ReadHasPairsOfNoCategory(sqlite3 *db, bool *has)
{
    Statement query(db, (PairsOfNoCategory(L"1") + L" LIMIT 1").c_str());
    if (!query.handle)
        return false;
    int step = sqlite3_step(query.handle);
    *has = step == SQLITE_ROW;
    return step == SQLITE_ROW || step == SQLITE_DONE;
}

bool RefillSelector(HWND window, sqlite3 *db, BOOL keep, int controlId, BOOL categories)
{
    // Read whole before the combo box is touched: a store that cannot be read leaves it as it was.
    const wchar_t *sql = categories ? L"SELECT ID,DESCRIPTION FROM CATEGORY ORDER BY DESCRIPTION"
                                    : L"SELECT ID,DESCRIPTION FROM LANGUAGE ORDER BY DESCRIPTION";
    std::vector<std::pair<long long, std::wstring>> records;
    // Pairs of no category get an entry of their own, last, so that they can be seen and moved:
    // whether there are any is read in the same state of the file as the categories.
    bool orphans = false;
    int read = RunReadTransaction(db, [&] {
        Statement query(db, sql);
        if (!query.handle)
            return false;
        int step;
        while ((step = sqlite3_step(query.handle)) == SQLITE_ROW)
            records.push_back({sqlite3_column_int64(query.handle, 0), ColumnText(query.handle, 1)});
        return step == SQLITE_DONE && (!categories || ReadHasPairsOfNoCategory(db, &orphans));
    });
    if (read != SQLITE_OK)
        return false;

    HWND combo = GetDlgItem(window, controlId);
    LRESULT keptIndex = 0;
    LPARAM keptData = 0;
    long long keptId = 0;
    if (keep) {
        keptIndex = SendMessageW(combo, CB_GETCURSEL, 0, 0);
        keptData = keptIndex == CB_ERR ? 0 : SendMessageW(combo, CB_GETITEMDATA, keptIndex, 0);
        keptId = ItemRecordId(combo, keptData);
    }
    SendMessageW(combo, WM_SETREDRAW, FALSE, 0);
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    // The items' data is the same for the same record whenever the combo box is filled.
    for (const auto &record : records) {
        LRESULT index = AddRecordItem(combo, record.second.c_str(), record.first);
        if (keep && keptId != 0 && record.first == keptId)
            keptIndex = index;
    }
    if (orphans) {
        wchar_t name[64] = {};
        LoadStringW(GetResourceModule(), IDS_NO_CATEGORY, name, 64);
        LRESULT index = SendMessageW(combo, CB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name));
        SendMessageW(combo, CB_SETITEMDATA, index, kNoCategoryItem);
        if (keep && keptData == kNoCategoryItem)
            keptIndex = index;
    }
    WPARAM selection = (keep && keptIndex != CB_ERR) ? keptIndex
                                                     : (controlId == IDC_TARGET_LANGUAGE ? 1 : 0);
    SendMessageW(combo, CB_SETCURSEL, selection, 0);
    SendMessageW(combo, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(combo, nullptr, TRUE);
    return true;
}

bool FillSelectors(HWND window, sqlite3 *db)
{
    bool target = RefillSelector(window, db, FALSE, IDC_TARGET_LANGUAGE, FALSE);
    bool source = RefillSelector(window, db, FALSE, IDC_SOURCE_LANGUAGE, FALSE);
    return RefillSelector(window, db, FALSE, IDC_CATEGORY, TRUE) && target && source;
}

void RefillLanguageSelectors(HWND window, sqlite3 *db, BOOL keep)
{
    RefillSelector(window, db, keep, IDC_TARGET_LANGUAGE, FALSE);
    RefillSelector(window, db, keep, IDC_SOURCE_LANGUAGE, FALSE);
}

long long SelectedCategory(HWND window)
{
    HWND combo = GetDlgItem(window, IDC_CATEGORY);
    LRESULT index = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    if (index == CB_ERR)
        return 0;
    LPARAM data = SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(index), 0);
    return data == kNoCategoryItem ? kNoCategoryItem : ItemRecordId(combo, data);
}

long long SelectedCategoryOrNone(HWND window)
{
    if (SendDlgItemMessageW(window, IDC_CATEGORY, CB_GETCURSEL, 0, 0) == CB_ERR)
        return -1;
    return SelectedCategory(window);
}

// Selects the category whose pairs the list shows (none selected: the pairs of no category), after
// a change of the selector that the list could not follow.
static void SelectListedCategory(HWND window)
{
    long long listed = PhraseRowsLoadedFor(GetDlgItem(window, IDC_PHRASE_LIST));
    HWND combo = GetDlgItem(window, IDC_CATEGORY);
    LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    LRESULT index = -1;
    for (LRESULT i = 0; i < count && index == -1; i++) {
        LPARAM data = SendMessageW(combo, CB_GETITEMDATA, i, 0);
        if (listed == kNoCategoryListed ? data == kNoCategoryItem : ItemRecordId(combo, data) == listed)
            index = i;
    }
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

bool FillPhraseList(HWND window, sqlite3 *db, bool keepShown)
{
    HWND combo = GetDlgItem(window, IDC_CATEGORY);
    LRESULT selected = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    // With no category selected, or its own entry, the pairs that belong to no existing category:
    // here they can be seen, moved and copied.
    bool none = selected == CB_ERR || SendMessageW(combo, CB_GETITEMDATA, selected, 0) == kNoCategoryItem;
    long long category = none ? kNoCategoryListed : ComboItemRecordId(combo, selected);
    std::wstring sql = none ? PairsOfNoCategory(L"ID,SOURCE,TARGET")
                            : L"SELECT ID,SOURCE,TARGET FROM PHRASE WHERE CATEGORYID=" + std::to_wstring(category);
    HWND list = GetDlgItem(window, IDC_PHRASE_LIST);
    Statement query;
    int result = query.Prepare(db, sql.c_str());
    if (result == SQLITE_OK) {
        SendMessageW(list, WM_SETREDRAW, FALSE, 0);
        result = LoadPhraseRows(list, query.handle, category);
        SendMessageW(list, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(list, nullptr, TRUE);
    }
    if (result != SQLITE_OK) {
        // Rows that may no longer be right go: an empty list that says why is not taken for one
        // that is complete.
        if (!keepShown) {
            SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
            SendMessageW(list, LVM_SETITEMCOUNT, 0, 0);
        } else {
            // The selector goes back to the rows kept before the message is seen.
            SelectListedCategory(window);
        }
        ShowStoreFailure(window, IDS_LIST_NOT_READ, result, false);
    }
    return result == SQLITE_OK;
}
