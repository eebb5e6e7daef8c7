// The category and language settings dialogs, created from the real resources.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>

#include "app/settings_dialogs.h"
#include "resources/resource_ids.h"
#include "sqlite3.h"
#include "store/phrase_store.h"
#include "store/statement.h"
#include "tests/app/window_fixture.h"
#include "tests/support/fault_vfs.h"

namespace {

// Each entry is one list row as "first column|second column".
typedef std::vector<std::wstring> Texts;

// Each test gets its own store in a temporary folder. SetUp leaves categories Travel=1, animals=2
// and Food=3, and languages en, es and de, with de as ID 3; the phrases are one in Travel and two
// in animals, and Katze alone uses de.
class SettingsDialogTest : public ::testing::Test {
protected:
    TempFolder folder;
    sqlite3 *db = nullptr;
    HWND dialog = nullptr;
    int travel = 0, animals = 0;

    void SetUp() override
    {
        InstallFaultVfs();
        db = OpenPhraseStore(folder.File(L"Settings.db").c_str(), true);
        travel = GetOrCreateCategory(db, L"Travel");
        animals = GetOrCreateCategory(db, L"animals");
        GetOrCreateCategory(db, L"Food");
        GetOrCreateLanguage(db, L"de", L"Deutsch");
        // The third and fourth arguments are the source and target language IDs, as the queries on
        // SLANGUAGEID and TLANGUAGEID later show.
        InsertPhrase(db, travel, 1, 2, L"train", L"tren");
        InsertPhrase(db, animals, 3, 1, L"Katze", L"cat");
        InsertPhrase(db, animals, 1, 2, L"dog", L"perro");
    }
    // The dialog is destroyed before the store is closed, because it was given the db handle at
    // creation.
    void TearDown() override
    {
        if (dialog)
            DestroyWindow(dialog);
        sqlite3_close(db);
    }
    void Open(int resource, DLGPROC procedure)
    {
        // Modeless, so the test can send messages and read controls without a message loop; the
        // store handle is the dialog's init parameter.
        dialog = CreateDialogParamW(GetResourceModule(), MAKEINTRESOURCEW(resource), nullptr, procedure,
                                    reinterpret_cast<LPARAM>(db));
        ASSERT_NE(dialog, nullptr);
    }
    HWND List() { return GetDlgItem(dialog, IDC_SETTINGS_LIST); }
    std::wstring Field(int id)
    {
        // Reads at most 299 characters; longer text would be cut.
        wchar_t text[300] = {};
        GetDlgItemTextW(dialog, id, text, 300);
        return text;
    }
    // The key goes through IsDialogMessageW, as a real dialog loop would pass it, so Return acts
    // through the dialog's default handling rather than through the edit control.
    void PressEnterIn(int control)
    {
        SetFocus(GetDlgItem(dialog, control));
        MSG message = {GetDlgItem(dialog, control), WM_KEYDOWN, VK_RETURN, 0x001C0001, 0, {0, 0}};
        EXPECT_TRUE(IsDialogMessageW(dialog, &message));
    }
    // With row -1, LVM_SETITEMSTATE applies to every row, so Select(-1) clears the whole
    // selection; a row of 0 or more only adds to it, which is why tests call Select(-1) before
    // choosing another row.
    void Select(int row)
    {
        LVITEMW item = {};
        item.stateMask = LVIS_SELECTED;
        item.state = row >= 0 ? LVIS_SELECTED : 0;
        SendMessageW(List(), LVM_SETITEMSTATE, row >= 0 ? row : -1, reinterpret_cast<LPARAM>(&item));
    }
    void PressDelete()
    {
        // The key is sent straight to the list control.
        SendMessageW(List(), WM_KEYDOWN, VK_DELETE, 0);
    }
    ::Rows Categories() { return QueryRows(db, L"SELECT ID,DESCRIPTION FROM CATEGORY ORDER BY ID"); }
};

TEST_F(SettingsDialogTest, CategoryListIsSortedAtOpeningAndAfterAdds)
{
    Open(IDD_CATEGORIES, CategorySettingsDialog);
    wchar_t caption[64] = {};
    GetWindowTextW(dialog, caption, 64);
    // The caption comes from the dialog resource; the delete question must carry the same text as
    // its caption.
    EXPECT_STREQ(caption, L"\u985E\u5225\u8A2D\u5B9A");
    // Sorted without regard to case, so "animals" comes before "Food"; the empty second column
    // leaves a trailing "|".
    EXPECT_EQ(ListTexts(List()), (Texts{L"animals|", L"Food|", L"Travel|"}));
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDC_SETTINGS_FIRST));

    SetDlgItemTextW(dialog, IDC_SETTINGS_FIRST, L"Birds");
    PressEnterIn(IDC_SETTINGS_FIRST);
    EXPECT_EQ(ListTexts(List()), (Texts{L"animals|", L"Birds|", L"Food|", L"Travel|"}));
    // The new record follows the three seeded ones, so it gets ID 4.
    EXPECT_EQ(Categories().back(), (std::vector<std::wstring>{L"4", L"Birds"}));
    EXPECT_EQ(Field(IDC_SETTINGS_FIRST), L"");
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDC_SETTINGS_FIRST));
}

TEST_F(SettingsDialogTest, AnEmptyAddStoresNothingAndAnIncompleteOneIsTold)
{
    Open(IDD_CATEGORIES, CategorySettingsDialog);
    // The focus starts elsewhere, so the later check shows that Add itself moves it back to the
    // first field.
    SetFocus(GetDlgItem(dialog, IDC_SETTINGS_UPDATE));
    SendMessageW(dialog, WM_COMMAND, IDC_SETTINGS_ADD, 0);
    EXPECT_EQ(Categories().size(), 3u);
    EXPECT_EQ(ListTexts(List()).size(), 3u);
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDC_SETTINGS_FIRST));
    // A complete add empties the field for the next one too.
    SetDlgItemTextW(dialog, IDC_SETTINGS_FIRST, L"Birds");
    SetFocus(GetDlgItem(dialog, IDC_SETTINGS_UPDATE));
    SendMessageW(dialog, WM_COMMAND, IDC_SETTINGS_ADD, 0);
    EXPECT_EQ(Categories().size(), 4u);
    EXPECT_EQ(Field(IDC_SETTINGS_FIRST), L"");
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDC_SETTINGS_FIRST));
    // Open overwrites the dialog member and TearDown destroys only that one, so the first dialog
    // is closed here.
    DestroyWindow(dialog);

    // A language needs both its code and its description: with only the code typed, nothing is
    // stored, a message says what is missing, the code stays and the focus goes to the name.
    // Update does the same.
    Open(IDD_LANGUAGES, LanguageSettingsDialog);
    SetDlgItemTextW(dialog, IDC_SETTINGS_FIRST, L"it");
    SetFocus(GetDlgItem(dialog, IDC_SETTINGS_UPDATE));
    // Answers every message box with IDOK while in scope and records each one, so both the Add and
    // the Update below are counted.
    MessageBoxAnswerer answerer(IDOK);
    SendMessageW(dialog, WM_COMMAND, IDC_SETTINGS_ADD, 0);
    // Row 0 in the language list is de; selecting it fills both fields before the description is
    // cleared.
    Select(0);
    SetDlgItemTextW(dialog, IDC_SETTINGS_SECOND, L"");
    SendMessageW(dialog, WM_COMMAND, IDC_SETTINGS_UPDATE, 0);
    // Unchanged: no "it" row, and de keeps its description.
    EXPECT_EQ(QueryRows(db, L"SELECT CODE,DESCRIPTION FROM LANGUAGE ORDER BY ID"),
              (::Rows{{L"en", L"English"}, {L"es", L"Espa\u00F1ol"}, {L"de", L"Deutsch"}}));
    ASSERT_EQ(answerer.seen().size(), 2u);
    EXPECT_EQ(answerer.seen()[0].text, LoadedString(IDS_ENTRY_INCOMPLETE));
    EXPECT_EQ(answerer.seen()[1].text, LoadedString(IDS_ENTRY_INCOMPLETE));
}

TEST_F(SettingsDialogTest, HalfALanguageIsNotDropped)
{
    Open(IDD_LANGUAGES, LanguageSettingsDialog);
    SetDlgItemTextW(dialog, IDC_SETTINGS_FIRST, L"it");
    MessageBoxAnswerer answerer(IDOK);
    SendMessageW(dialog, WM_COMMAND, IDC_SETTINGS_ADD, 0);
    EXPECT_EQ(answerer.seen().size(), 1u);
    EXPECT_EQ(Field(IDC_SETTINGS_FIRST), L"it");
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDC_SETTINGS_SECOND));
}

TEST_F(SettingsDialogTest, AddingAnExistingRecordSelectsItsRow)
{
    Open(IDD_CATEGORIES, CategorySettingsDialog);
    SetDlgItemTextW(dialog, IDC_SETTINGS_FIRST, L"Travel");
    SendMessageW(dialog, WM_COMMAND, IDC_SETTINGS_ADD, 0);
    EXPECT_EQ(ListTexts(List()), (Texts{L"animals|", L"Food|", L"Travel|"}));
    // Searching from -1 gives the first selected row; 2 is Travel in the sorted list.
    EXPECT_EQ(SendMessageW(List(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 2);
    EXPECT_EQ(Categories().size(), 3u);

    SetDlgItemTextW(dialog, IDC_SETTINGS_FIRST, L"travel");   // another case is another record
    SendMessageW(dialog, WM_COMMAND, IDC_SETTINGS_ADD, 0);
    EXPECT_EQ(ListTexts(List()).size(), 4u);
}

TEST_F(SettingsDialogTest, SelectionFillsTheFieldAndUpdateRenames)
{
    Open(IDD_CATEGORIES, CategorySettingsDialog);
    SetDlgItemTextW(dialog, IDC_SETTINGS_FIRST, L"Nothing selected");
    SendMessageW(dialog, WM_COMMAND, IDC_SETTINGS_UPDATE, 0);
    // With no row selected, Update renames nothing.
    EXPECT_EQ(Categories(), (::Rows{{L"1", L"Travel"}, {L"2", L"animals"}, {L"3", L"Food"}}));

    Select(2);
    EXPECT_EQ(Field(IDC_SETTINGS_FIRST), L"Travel");
    // The quotes check that the text is stored exactly as typed.
    SetDlgItemTextW(dialog, IDC_SETTINGS_FIRST, L"Trips 'abroad'");
    SendMessageW(dialog, WM_COMMAND, IDC_SETTINGS_UPDATE, 0);
    EXPECT_EQ(Categories()[0], (std::vector<std::wstring>{L"1", L"Trips 'abroad'"}));
    EXPECT_EQ(Field(IDC_SETTINGS_FIRST), L"Trips 'abroad'") << "the field keeps its text";
    Texts texts = ListTexts(List());
    EXPECT_NE(std::find(texts.begin(), texts.end(), L"Trips 'abroad'|"), texts.end());

    // An empty name is refused, so the record keeps the name set just before.
    SetDlgItemTextW(dialog, IDC_SETTINGS_FIRST, L"");
    SendMessageW(dialog, WM_COMMAND, IDC_SETTINGS_UPDATE, 0);
    EXPECT_EQ(Categories()[0], (std::vector<std::wstring>{L"1", L"Trips 'abroad'"}));
}

// Records another program made with IDs beyond 32 bits are listed, found, renamed and deleted as
// themselves, never as the record their IDs would be cut to.
TEST_F(SettingsDialogTest, RecordsBeyondThirtyTwoBitsAreListedAndChangedAsThemselves)
{
    ASSERT_EQ(RunStatement(db, L"INSERT INTO CATEGORY VALUES (4294967297,'Far')"), SQLITE_DONE);   // 2^32 + 1
    Open(IDD_CATEGORIES, CategorySettingsDialog);
    // Far is row 1. Cut to 32 bits, 4294967297 becomes 1, the ID of Travel, so a cut ID would
    // find, rename or delete Travel instead.
    EXPECT_EQ(ListTexts(List()), (Texts{L"animals|", L"Far|", L"Food|", L"Travel|"}));
    SetDlgItemTextW(dialog, IDC_SETTINGS_FIRST, L"Far");
    SendMessageW(dialog, WM_COMMAND, IDC_SETTINGS_ADD, 0);
    // Row 1 is Far, the existing record, so Add selected it and inserted nothing.
    EXPECT_EQ(SendMessageW(List(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 1) << "found, not added";

    // The selection is cleared before Far is chosen again, so Far is the only selected row and
    // fills the field afresh.
    Select(-1);
    Select(1);
    SetDlgItemTextW(dialog, IDC_SETTINGS_FIRST, L"Farther");
    SendMessageW(dialog, WM_COMMAND, IDC_SETTINGS_UPDATE, 0);
    // Travel is still ID 1 with its name, so the rename reached only the record beyond 32 bits.
    EXPECT_EQ(Categories(), (::Rows{{L"1", L"Travel"}, {L"2", L"animals"}, {L"3", L"Food"}, {L"4294967297", L"Farther"}}));
    Select(-1);
    Select(1);
    {
        // The block limits the answer to this one delete.
        MessageBoxAnswerer yes(IDYES);
        PressDelete();
    }
    EXPECT_EQ(Categories(), (::Rows{{L"1", L"Travel"}, {L"2", L"animals"}, {L"3", L"Food"}}));
}

TEST_F(SettingsDialogTest, DeletingACategoryAsksUnderTheDialogsCaption)
{
    Open(IDD_CATEGORIES, CategorySettingsDialog);
    Select(0);   // animals
    {
        MessageBoxAnswerer no(IDNO);
        PressDelete();
        ASSERT_EQ(no.seen().size(), 1u);
        EXPECT_EQ(no.seen()[0].caption, L"\u985E\u5225\u8A2D\u5B9A");
    }
    // No keeps the category and all three phrases.
    EXPECT_EQ(Categories().size(), 3u);
    EXPECT_EQ(QueryRows(db, L"SELECT COUNT(*) FROM PHRASE"), ::Rows{{L"3"}});

    MessageBoxAnswerer yes(IDYES);
    PressDelete();
    EXPECT_EQ(ListTexts(List()), (Texts{L"Food|", L"Travel|"}));
    EXPECT_EQ(Categories(), (::Rows{{L"1", L"Travel"}, {L"3", L"Food"}}));
    // Both animals phrases are gone with it; only Travel's one remains.
    EXPECT_EQ(QueryRows(db, L"SELECT SOURCE FROM PHRASE"), ::Rows{{L"train"}});
    // Languages are untouched by deleting a category.
    EXPECT_EQ(QueryRows(db, L"SELECT COUNT(*) FROM LANGUAGE"), ::Rows{{L"3"}});
}

TEST_F(SettingsDialogTest, LanguageDialogListsCodesAndDescriptions)
{
    Open(IDD_LANGUAGES, LanguageSettingsDialog);
    // Sorted by code; each row shows code|description.
    EXPECT_EQ(ListTexts(List()), (Texts{L"de|Deutsch", L"en|English", L"es|Espa\u00F1ol"}));

    HWND code = GetDlgItem(dialog, IDC_SETTINGS_FIRST);
    // The code field turns typed characters to lower case: "FR-CA" becomes "fr-ca".
    for (wchar_t c : std::wstring(L"FR-CA"))
        SendMessageW(code, WM_CHAR, c, 0);
    EXPECT_EQ(Field(IDC_SETTINGS_FIRST), L"fr-ca");

    // Both fields are needed.
    {
        MessageBoxAnswerer answerer(IDOK);
        // Only the code is filled, so one message is shown and nothing is added.
        SendMessageW(dialog, WM_COMMAND, IDC_SETTINGS_ADD, 0);
        EXPECT_EQ(answerer.seen().size(), 1u);
    }
    EXPECT_EQ(ListTexts(List()).size(), 3u);
    EXPECT_EQ(Field(IDC_SETTINGS_FIRST), L"fr-ca");

    SetDlgItemTextW(dialog, IDC_SETTINGS_FIRST, L"fr");
    SetDlgItemTextW(dialog, IDC_SETTINGS_SECOND, L"Fran\u00E7ais");
    // Return in the second field adds the record, which gets ID 4 after en, es and de.
    PressEnterIn(IDC_SETTINGS_SECOND);
    EXPECT_EQ(ListTexts(List()),
              (Texts{L"de|Deutsch", L"en|English", L"es|Espa\u00F1ol", L"fr|Fran\u00E7ais"}));
    EXPECT_EQ(QueryRows(db, L"SELECT ID,CODE,DESCRIPTION FROM LANGUAGE WHERE CODE='fr'"),
              (::Rows{{L"4", L"fr", L"Fran\u00E7ais"}}));

    // An existing code selects its row, with the stored description.
    SetDlgItemTextW(dialog, IDC_SETTINGS_FIRST, L"en");
    SetDlgItemTextW(dialog, IDC_SETTINGS_SECOND, L"Englisch");
    SendMessageW(dialog, WM_COMMAND, IDC_SETTINGS_ADD, 0);
    EXPECT_EQ(ListTexts(List()).size(), 4u);
    // Row 1 is en; no fifth record was made.
    EXPECT_EQ(SendMessageW(List(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 1);

    Select(0);
    EXPECT_EQ(Field(IDC_SETTINGS_FIRST), L"de");
    EXPECT_EQ(Field(IDC_SETTINGS_SECOND), L"Deutsch");
    SetDlgItemTextW(dialog, IDC_SETTINGS_SECOND, L"German");
    SendMessageW(dialog, WM_COMMAND, IDC_SETTINGS_UPDATE, 0);
    // ID 3 is de; only the description changes.
    EXPECT_EQ(QueryRows(db, L"SELECT CODE,DESCRIPTION FROM LANGUAGE WHERE ID=3"), (::Rows{{L"de", L"German"}}));
    EXPECT_EQ(ListTexts(List())[0], L"de|German");
}

// The question names the language and how many pairs go with it, in whichever category; No keeps
// them all.
TEST_F(SettingsDialogTest, DeletingALanguageDeletesThePairsUsingIt)
{
    Open(IDD_LANGUAGES, LanguageSettingsDialog);
    Select(0);   // de
    // Counts pairs using de on either side; SetUp gives one, Katze to cat.
    int pairs = _wtoi(QueryRows(db, L"SELECT COUNT(*) FROM PHRASE WHERE SLANGUAGEID=3 OR TLANGUAGEID=3")[0][0].c_str());
    ASSERT_GT(pairs, 0);
    std::wstring question = ResourceString(IDS_DELETE_ONE, {L"Deutsch", std::to_wstring(pairs)});
    {
        MessageBoxAnswerer no(IDNO);
        PressDelete();
        ASSERT_EQ(no.seen().size(), 1u);
        EXPECT_EQ(no.seen()[0].text, question);
        EXPECT_EQ(ListTexts(List()).size(), 3u);
    }
    MessageBoxAnswerer yes(IDYES);
    PressDelete();
    ASSERT_EQ(yes.seen().size(), 1u);
    // The caption is the language dialog's own, not the category dialog's.
    EXPECT_EQ(yes.seen()[0].caption, L"\u8A9E\u8A00\u8A2D\u5B9A");
    EXPECT_EQ(ListTexts(List()), (Texts{L"en|English", L"es|Espa\u00F1ol"}));
    // Katze is gone; train and dog remain in ID order.
    EXPECT_EQ(QueryRows(db, L"SELECT SOURCE FROM PHRASE ORDER BY ID"), (::Rows{{L"train"}, {L"dog"}}));
}

TEST_F(MainWindowTest, SettingsDialogsRunModallyAndTheSelectorsAreRefilledAfterwards)
{
    // The store is filled and closed before the window opens it.
    sqlite3 *db = CreateStore();
    GetOrCreateCategory(db, L"Travel");
    GetOrCreateCategory(db, L"animals");
    GetOrCreateCategory(db, L"Food");
    sqlite3_close(db);
    OpenWindow();
    // The selectors keep the query's binary order: upper case first.
    ASSERT_EQ(ComboTexts(IDC_CATEGORY), (Texts{L"Food", L"Travel", L"animals"}));
    // Index 0 is Food.
    SendDlgItemMessageW(window, IDC_CATEGORY, CB_SETCURSEL, 0, 0);
    {
        // The lambda posts Add and then Cancel after typing, so the dialog handles them in that
        // order and closes; Command returns once the modal dialog ends.
        DialogDriver driver([](HWND settings) {
            SetDlgItemTextW(settings, IDC_SETTINGS_FIRST, L"Birds");
            PostMessageW(settings, WM_COMMAND, IDC_SETTINGS_ADD, 0);
            PostMessageW(settings, WM_COMMAND, IDCANCEL, 0);
        });
        Command(IDM_CATEGORY_SETTINGS);
    }
    // Birds sorts before Food, so Food moves from index 0 to 1 and the selection follows the text
    // rather than the index.
    EXPECT_EQ(ComboTexts(IDC_CATEGORY), (Texts{L"Birds", L"Food", L"Travel", L"animals"}));
    EXPECT_EQ(ComboSelection(IDC_CATEGORY), 1) << "Food stays selected";

    {
        DialogDriver driver([](HWND settings) {
            SetDlgItemTextW(settings, IDC_SETTINGS_FIRST, L"it");
            SetDlgItemTextW(settings, IDC_SETTINGS_SECOND, L"Italiano");
            PostMessageW(settings, WM_COMMAND, IDC_SETTINGS_ADD, 0);
            PostMessageW(settings, WM_COMMAND, IDCANCEL, 0);
        });
        Command(IDM_LANGUAGE_SETTINGS);
    }
    EXPECT_EQ(ComboTexts(IDC_TARGET_LANGUAGE), (Texts{L"English", L"Espa\u00F1ol", L"Italiano"}));
    // Italiano sorts after Español, so index 1 still holds the selection.
    EXPECT_EQ(ComboSelection(IDC_TARGET_LANGUAGE), 1) << "Espa\u00F1ol stays selected";
}

// Deleting the shown category, or a language its pairs use, deletes pairs: the main window's list
// shows what is left afterwards.
TEST_F(MainWindowTest, TheListIsRefilledAfterTheSettingsDialogs)
{
    sqlite3 *db = CreateStore();
    int food = GetOrCreateCategory(db, L"Food");
    int travel = GetOrCreateCategory(db, L"Travel");
    int german = GetOrCreateLanguage(db, L"de", L"Deutsch");
    InsertPhrase(db, food, 1, 2, L"bread", L"pan");
    InsertPhrase(db, food, 1, german, L"water", L"Wasser");
    InsertPhrase(db, travel, 1, 2, L"train", L"tren");
    sqlite3_close(db);
    OpenWindow();
    // Food, first in binary order, is shown, with its two pairs.
    ASSERT_EQ(ComboSelection(IDC_CATEGORY), 0);
    ASSERT_EQ(ListRows().size(), 2u);

    // Stays in scope through both dialogs and answers both delete questions Yes.
    MessageBoxAnswerer yes(IDYES);
    {
        DialogDriver driver(DeleteFirstSettingsRecord);     // "de Deutsch", the first by code
        Command(IDM_LANGUAGE_SETTINGS);
    }
    // water|Wasser used de and went with it.
    EXPECT_EQ(ListTexts(Item(IDC_PHRASE_LIST)), (Texts{L"bread|pan"}));
    {
        DialogDriver driver(DeleteFirstSettingsRecord);     // "Food", the shown category
        Command(IDM_CATEGORY_SETTINGS);
    }
    // Deleting Food removed bread|pan, so the list now shows Travel's pair.
    EXPECT_EQ(ComboTexts(IDC_CATEGORY), (Texts{L"Travel"}));
    EXPECT_EQ(ListTexts(Item(IDC_PHRASE_LIST)), (Texts{L"train|tren"}));
}

}  // namespace

namespace {

// A dialog whose records cannot be read says so, rather than showing no categories at all.
TEST_F(SettingsDialogTest, RecordsThatCannotBeReadAreSaid)
{
    // A second connection to the same file holds an exclusive transaction, so the dialog cannot
    // read CATEGORY.
    sqlite3 *locker = nullptr;
    ASSERT_EQ(sqlite3_open16(folder.File(L"Settings.db").c_str(), &locker), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(locker, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    SetInstantLockWaits(true);
    {
        MessageBoxAnswerer ok(IDOK);
        Open(IDD_CATEGORIES, CategorySettingsDialog);
        ASSERT_EQ(ok.seen().size(), 1u);
        // Two loaded strings joined by a newline.
        EXPECT_EQ(ok.seen()[0].text, LoadedString(IDS_RECORDS_NOT_READ) + L"\n" + LoadedString(IDS_STORE_BUSY));
    }
    // Reset before the lock is released, so later tests are not affected.
    SetInstantLockWaits(false);
    // Nothing read, so the list stays empty.
    EXPECT_TRUE(ListTexts(List()).empty());
    // The commit releases the lock before the connection closes; the fixture's own connection is
    // closed in TearDown.
    sqlite3_exec(locker, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(locker);
}

}  // namespace
