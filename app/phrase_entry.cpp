// Adding and updating phrase pairs from the main window's fields.
#include "app/phrase_entry.h"

#include <commctrl.h>

#include <string>

#include "app/phrase_list.h"
#include "app/phrase_rows.h"
#include "app/shell.h"
#include "resources/resource_ids.h"
#include "sqlite3.h"
#include "store/known_ids.h"
#include "store/phrase_store.h"
#include "store/statement.h"
#include "translate/translate.h"
#include "ui/dialogs.h"
#include "ui/list_rows.h"
#include "ui/store_failure.h"

namespace {

// Language codes have at most 15 characters; a longer stored code is cut.
constexpr size_t kCodeUnits = 16;

void LookupLanguageCode(sqlite3 *db, RecordId languageId, wchar_t *code)
{
    QueryFirstText(db, L"SELECT CODE FROM LANGUAGE WHERE ID=?", code, kCodeUnits, languageId);
}

void SelectByDescription(HWND window, int control, const wchar_t *description)
{
    LRESULT index = SendDlgItemMessageW(window, control, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                        reinterpret_cast<LPARAM>(description));
    if (index != CB_ERR)
        SendDlgItemMessageW(window, control, CB_SETCURSEL, index, 0);
}

// The category a new pair goes into: the one selected, or when there is none (a first start, a
// new store, the entry of the pairs of no category) the category "General", created when
// missing and selected with its pairs listed. 0, with *result saying why, when it could not be
// stored.
RecordId CategoryForNewPair(HWND window, sqlite3 *db, int *result)
{
    *result = SQLITE_OK;
    if (RecordId selected = ComboSelectionId(window, IDC_CATEGORY))
        return selected;
    wchar_t name[64] = {};
    LoadStringW(GetResourceModule(), IDS_GENERAL_CATEGORY, name, 64);
    RecordId id = 0;
    *result = RunWriteTransaction(db, [&] { return (id = GetOrCreateCategory(db, name)) != 0; });
    if (*result != SQLITE_OK)
        return 0;
    RefillSelector(window, db, FALSE, IDC_CATEGORY, TRUE);
    HWND combo = GetDlgItem(window, IDC_CATEGORY);
    LRESULT index = FindRecordItem(combo, id);
    if (index != CB_ERR)
        SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    FillPhraseList(window, db);
    return id;
}

// Selects the row of pair id alone, focused and in view.
void SelectPhraseRow(HWND list, RecordId id)
{
    int row = FindPhraseRowOfPair(list, id);
    if (row < 0)
        return;
    ListView_SetItemState(list, -1, 0, LVIS_SELECTED);
    ListView_SetItemState(list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    SendMessageW(list, LVM_ENSUREVISIBLE, row, FALSE);
}

}  // namespace

bool AddPhrase(HWND window, sqlite3 *db)
{
    std::wstring phrase = DialogItemText(window, IDC_PHRASE);
    std::wstring translation = DialogItemText(window, IDC_TRANSLATION);
    if (phrase.empty() && translation.empty())
        return true;

    RecordId target = ComboSelectionId(window, IDC_TARGET_LANGUAGE);
    RecordId source = ComboSelectionId(window, IDC_SOURCE_LANGUAGE);
    bool bothFilled = !phrase.empty() && !translation.empty();
    // The codes are read only for a translation: a store another program holds is then waited
    // for once, by the insert.
    bool untranslated = false;
    if (!bothFilled) {
        wchar_t sourceCode[kCodeUnits];
        wchar_t targetCode[kCodeUnits];
        LookupLanguageCode(db, source, sourceCode);
        LookupLanguageCode(db, target, targetCode);
        wchar_t translated[128] = {};
        if (phrase.empty())
            TranslateText(targetCode, sourceCode, translation.c_str(), translated);
        else
            TranslateText(sourceCode, targetCode, phrase.c_str(), translated);
        (phrase.empty() ? phrase : translation) = translated;
        untranslated = translated[0] == 0;
    }
    // A translation fetched for the pair goes into its field, so that nothing is asked twice.
    SetDlgItemTextW(window, IDC_PHRASE, phrase.c_str());
    SetDlgItemTextW(window, IDC_TRANSLATION, translation.c_str());

    int result = SQLITE_OK;
    RecordId category = CategoryForNewPair(window, db, &result);
    HWND list = GetDlgItem(window, IDC_PHRASE_LIST);
    // The look for the same pair and the insert in one transaction: no other program can store
    // that pair in between.
    RecordId existing = 0, id = 0;
    if (result == SQLITE_OK)
        result = RunWriteTransaction(db, [&] {
            if (!FindStoredPair(db, category, source, target, phrase, translation, &existing))
                return false;
            return existing != 0 ||
                   (id = InsertPhrase(db, category, source, target, phrase.c_str(), translation.c_str())) != 0;
        });
    if (result != SQLITE_OK) {
        ShowStoreFailure(window, IDS_NOT_STORED, result, true);
        return false;
    }
    if (existing != 0) {
        // The same pair again (Enter on a row's texts, say) is shown, not stored twice.
        SelectPhraseRow(list, existing);
        ShowErrorMessage(window, IDS_PAIR_EXISTS);
        return false;
    }

    int row = InsertPhraseRow(list, id, phrase.c_str(), translation.c_str());
    SendMessageW(list, LVM_ENSUREVISIBLE, row, FALSE);
    if (untranslated)
        ShowErrorMessage(window, IDS_NOT_TRANSLATED);

    if (bothFilled)
        SendMessageW(window, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(window, IDC_PHRASE)), TRUE);
    return true;
}

bool UpdateSelectedPhrase(HWND window, sqlite3 *db)
{
    HWND list = GetDlgItem(window, IDC_PHRASE_LIST);
    int row = FirstSelectedRow(list);
    if (row == -1)
        return true;
    std::wstring phrase = DialogItemText(window, IDC_PHRASE);
    std::wstring translation = DialogItemText(window, IDC_TRANSLATION);
    if (phrase.empty() || translation.empty())
        return true;

    // A pair deleted meanwhile (by another program) is not stored either.
    RecordId pair = PhraseRowId(list, row);
    RecordId source = ComboSelectionId(window, IDC_SOURCE_LANGUAGE);
    RecordId target = ComboSelectionId(window, IDC_TARGET_LANGUAGE);
    int result = RunWriteTransaction(db, [&] {
        return UpdatePhrase(db, pair, source, target, phrase.c_str(), translation.c_str()) && sqlite3_changes(db) != 0;
    });
    if (result != SQLITE_OK) {
        ShowStoreFailure(window, IDS_NOT_STORED, result, true);
        return false;
    }
    row = SetPhraseRowTexts(list, row, phrase.c_str(), translation.c_str());
    SendMessageW(list, LVM_ENSUREVISIBLE, row, FALSE);
    return true;
}

void ShowSelectedPhrase(sqlite3 *db, HWND window, HWND list, int index)
{
    if (index == -1) {
        SetDlgItemTextW(window, IDC_PHRASE, L"");
        SetDlgItemTextW(window, IDC_TRANSLATION, L"");
        return;
    }
    SetDlgItemTextW(window, IDC_PHRASE, RowText(list, index, 0).c_str());
    SetDlgItemTextW(window, IDC_TRANSLATION, RowText(list, index, 1).c_str());

    PhraseLanguages languages;
    if (!ReadPhraseLanguages(db, PhraseRowId(list, index), &languages))
        return;
    SelectByDescription(window, IDC_SOURCE_LANGUAGE, languages.sourceDescription);
    SelectByDescription(window, IDC_TARGET_LANGUAGE, languages.targetDescription);
}
