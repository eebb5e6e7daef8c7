// Selectors, the phrase list, the Delete key, the context menu and the swap commands.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>

#include "app/phrase_list.h"
#include "resources/resource_ids.h"
#include "sqlite3.h"
#include "store/phrase_store.h"
#include "store/statement.h"
#include "tests/app/window_fixture.h"

namespace {

// Rows of text compared as a whole, used both for the list's source column and for a selector's
// entries.
typedef std::vector<std::wstring> Texts;

// What the context menu offered, and the command to answer with.
struct MenuSeen {
    // Each entry pairs a menu item's command ID with its text; items holds the popup's top level,
    // while move and copy hold its two submenus.
    std::vector<std::pair<UINT, std::wstring>> items, move, copy;
    // RecordMenu returns this as if the user had chosen it; 0 is what a dismissed menu gives, so
    // no command runs.
    UINT answer = 0;
};
// Points at the running fixture's MenuSeen, because the tracker is a plain function with no other
// way to reach the fixture.
MenuSeen *g_menu = nullptr;

// Reads a menu by position. GetMenuItemID gives -1 for an item that opens a submenu and 0 for a
// separator, whose text is empty, so both appear in the expected lists. An empty submenu yields an
// empty vector.
std::vector<std::pair<UINT, std::wstring>> MenuItems(HMENU menu)
{
    std::vector<std::pair<UINT, std::wstring>> items;
    for (int i = 0; i < GetMenuItemCount(menu); i++) {
        wchar_t text[128] = {};
        GetMenuStringW(menu, i, text, 128, MF_BYPOSITION);
        items.push_back({GetMenuItemID(menu, i), text});
    }
    return items;
}

// Instead of showing the popup, records its items and both submenus, then returns the stored
// answer as the chosen command; the position and owner window are ignored.
UINT RecordMenu(HMENU popup, int, int, HWND)
{
    g_menu->items = MenuItems(popup);
    MENUITEMINFOW info = {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_SUBMENU;
    // Looked up by command ID (FALSE), because the submenu items report -1 when read by position.
    GetMenuItemInfoW(popup, IDM_LIST_MOVE, FALSE, &info);
    g_menu->move = MenuItems(info.hSubMenu);
    GetMenuItemInfoW(popup, IDM_LIST_COPY, FALSE, &info);
    g_menu->copy = MenuItems(info.hSubMenu);
    return g_menu->answer;
}

class PhraseListTest : public MainWindowTest {
protected:
    // Category IDs as the store assigned them; the expected move and copy commands are computed
    // from these.
    int animals = 0, food = 0, travel = 0;
    MenuSeen menu;
    // Bumped by the commit hook once for each transaction the window's connection commits after
    // the sample has opened.
    int commits = 0;

    // Three categories; Food holds four pairs inserted out of order.
    void OpenSampleWindow()
    {
        // The sample is written through a separate connection that is closed before the window
        // opens its own, so the window reads the pairs from the file.
        sqlite3 *db = CreateStore();
        travel = GetOrCreateCategory(db, L"Travel");
        food = GetOrCreateCategory(db, L"Food");
        animals = GetOrCreateCategory(db, L"Animals");
        // Food's pairs go in as water, bread, milk, apple, so their IDs run 1 to 4 and the list's
        // alphabetical order differs from ID order.
        InsertPhrase(db, food, 1, 2, L"water", L"agua");
        InsertPhrase(db, food, 1, 2, L"bread", L"pan");
        InsertPhrase(db, food, 1, 2, L"milk", L"leche");
        InsertPhrase(db, food, 1, 2, L"apple", L"manzana");
        InsertPhrase(db, travel, 2, 1, L"tren", L"train");
        sqlite3_close(db);
        OpenWindow();
        SelectCategory(L"Food");
        RecordMenus();
        // Set last, so commits made while opening and selecting Food are not counted and commits
        // starts at 0 in every test.
        sqlite3_commit_hook(shell.db, CountCommit, &commits);
    }
    // The context menu is recorded into menu and answered with menu.answer instead of shown.
    void RecordMenus()
    {
        g_menu = &menu;
        SetPopupMenuTracker(RecordMenu);
    }
    static int CountCommit(void *counter)
    {
        ++*static_cast<int *>(counter);
        // Returning 0 lets the commit go ahead; a non-zero value would turn it into a rollback.
        return 0;
    }
    void SelectCategory(const wchar_t *description)
    {
        // -1 searches the whole list from the start. The notification is then sent by hand,
        // because CB_SETCURSEL does not send CBN_SELCHANGE the way a user's choice does.
        LRESULT index = SendDlgItemMessageW(window, IDC_CATEGORY, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                            reinterpret_cast<LPARAM>(description));
        SendDlgItemMessageW(window, IDC_CATEGORY, CB_SETCURSEL, index, 0);
        Command(IDC_CATEGORY, CBN_SELCHANGE);
    }
    ::Rows StoredPairs(int category)
    {
        wchar_t sql[128];
        // Ordered by ID, so the expected rows follow store order rather than list order; values
        // come back as text, hence std::to_wstring for the category.
        _snwprintf(sql, 128, L"SELECT SOURCE,CATEGORYID FROM PHRASE WHERE CATEGORYID=%d ORDER BY ID", category);
        return QueryRows(shell.db, sql);
    }
    Texts Sources() const
    {
        Texts sources;
        for (const ListRow &row : ListRows())
            sources.push_back(row.source);
        return sources;
    }
};

TEST_F(PhraseListTest, SelectorsAndListFollowTheStoreOrder)
{
    OpenSampleWindow();
    // Entries are alphabetical, not in the order the categories were created (Travel, Food,
    // Animals).
    EXPECT_EQ(ComboTexts(IDC_CATEGORY), (Texts{L"Animals", L"Food", L"Travel"}));
    EXPECT_EQ(Sources(), (Texts{L"apple", L"bread", L"milk", L"water"}));
    ASSERT_FALSE(ListRows().empty());
    // apple was the fourth pair inserted, so its row carries ID 4; nothing is selected yet.
    EXPECT_EQ(ListRows()[0], (ListRow{L"apple", L"manzana", 4, false}));

    // The list sorts by source text whatever the insertion order.
    HWND list = Item(IDC_PHRASE_LIST);
    LVITEMW item = {};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.pszText = const_cast<wchar_t *>(L"banana");
    item.lParam = 99;
    // Asked for index 0, the list puts banana at index 1, after apple, which shows that the list
    // view keeps a sorted style.
    EXPECT_EQ(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)), 1);

    SelectCategory(L"Travel");
    // Selecting Travel reloads the list and drops the hand-inserted banana; tren is ID 5, the
    // fifth pair inserted.
    EXPECT_EQ(ListRows(), (std::vector<ListRow>{{L"tren", L"train", 5, false}}));
    Command(IDC_CATEGORY, CBN_DROPDOWN);
    EXPECT_EQ(ListRows().size(), 1u) << "only a selection change refills the list";
}

TEST_F(PhraseListTest, DeleteKeyAsksAndNoChangesNothing)
{
    OpenSampleWindow();
    // Rows 0 and 2 are apple and milk.
    SelectRows({0, 2});
    {
        MessageBoxAnswerer no(IDNO);
        PressListKey(VK_DELETE);
        ASSERT_EQ(no.seen().size(), 1u);
        EXPECT_EQ(no.seen()[0].caption, L"Words - Lingotrove");
        // The caption and prompt are compared as exact text, so any change to these resource
        // strings shows up here.
        EXPECT_EQ(no.seen()[0].text, L"\u60A8\u78BA\u5B9A\u8981\u522A\u9664\u5DF2\u9078\u64C7\u7684\u9805\u76EE\u55CE?");
    }
    EXPECT_EQ(Sources(), (Texts{L"apple", L"bread", L"milk", L"water"}));
    EXPECT_EQ(StoredPairs(food).size(), 4u);
    // Nothing was committed, so answering No stops before any write.
    EXPECT_EQ(commits, 0);
}

TEST_F(PhraseListTest, DeleteKeyWithYesDeletesTheSelectedRowsInOneTransaction)
{
    OpenSampleWindow();
    // apple, bread and water are selected, so only milk is left.
    SelectRows({0, 1, 3});
    MessageBoxAnswerer yes(IDYES);
    PressListKey(VK_DELETE);
    EXPECT_EQ(yes.seen().size(), 1u);
    EXPECT_EQ(ListRows(), (std::vector<ListRow>{{L"milk", L"leche", 3, false}}));
    EXPECT_EQ(StoredPairs(food), (::Rows{{L"milk", std::to_wstring(food)}}));
    // The three deletions commit together as a single transaction.
    EXPECT_EQ(commits, 1);

    PressListKey(VK_INSERT);
    // Insert is passed over and asks no further question.
    EXPECT_EQ(yes.seen().size(), 1u) << "other keys do nothing";
}

TEST_F(PhraseListTest, ContextMenuOffersTheOtherCategories)
{
    OpenSampleWindow();
    RightClickList();
    // Four top-level entries: Delete, a separator (ID 0, no text), and two items that open
    // submenus, which GetMenuItemID reports as -1.
    EXPECT_EQ(menu.items, (std::vector<std::pair<UINT, std::wstring>>{
                              {IDM_LIST_DELETE, L"\u522A\u9664\u5DF2\u9078\u64C7\u7684\u9805\u76EE"},
                              {0, L""},
                              {static_cast<UINT>(-1), L"\u8907\u88FD\u5DF2\u9078\u64C7\u7684\u9805\u76EE\u81F3 :"},
                              {static_cast<UINT>(-1), L"\u79FB\u52D5\u5DF2\u9078\u64C7\u7684\u9805\u76EE\u81F3 :"}}));
    typedef std::vector<std::pair<UINT, std::wstring>> Items;
    // Each submenu lists every category except the one shown (Food), in selector order. A move
    // command is 100 plus the category ID; a copy command is 500 plus it.
    EXPECT_EQ(menu.move, (Items{{100u + animals, L"Animals"}, {100u + travel, L"Travel"}}));
    EXPECT_EQ(menu.copy, (Items{{500u + animals, L"Animals"}, {500u + travel, L"Travel"}}));
}

TEST_F(PhraseListTest, ContextMenuOfAOneCategoryStoreHasEmptySubmenus)
{
    sqlite3 *db = CreateStore();
    int only = GetOrCreateCategory(db, L"Only");
    InsertPhrase(db, only, 1, 2, L"one", L"uno");
    sqlite3_close(db);
    OpenWindow();
    RecordMenus();
    RightClickList();
    // Delete, the separator and both submenu items are still there, even with nothing to move or
    // copy to.
    EXPECT_EQ(menu.items.size(), 4u);
    EXPECT_TRUE(menu.move.empty());
    EXPECT_TRUE(menu.copy.empty());
}

// The menu's Delete asks as the Delete key does: No keeps the rows, Yes deletes them.
TEST_F(PhraseListTest, ContextMenuDeleteAsksAsTheDeleteKeyDoes)
{
    OpenSampleWindow();
    SelectRows({1, 2});
    // The tracker answers Delete each time the menu opens, in both halves of the test.
    menu.answer = IDM_LIST_DELETE;
    {
        MessageBoxAnswerer no(IDNO);
        RightClickList();
        ASSERT_EQ(no.seen().size(), 1u);
        // The menu's Delete uses the same prompt string as the Delete key.
        EXPECT_EQ(no.seen()[0].text, LoadedString(IDS_CONFIRM_DELETE));
        EXPECT_EQ(ListRows().size(), 4u);
        EXPECT_EQ(commits, 0);
    }
    MessageBoxAnswerer yes(IDYES);
    RightClickList();
    // Rows 1 and 2 were bread and milk.
    EXPECT_EQ(Sources(), (Texts{L"apple", L"water"}));
    EXPECT_EQ(StoredPairs(food).size(), 2u);
    // One commit covers both deletions.
    EXPECT_EQ(commits, 1);
}

// Shift+F10 and the Menu key send WM_CONTEXTMENU without a position: the menu opens at the
// focused row, and what is chosen there is done.
TEST_F(PhraseListTest, TheKeyboardOpensTheContextMenuAtTheFocusedRow)
{
    OpenSampleWindow();
    // apple and water are selected. Water, row 3, is then given the focus, so the menu's place
    // comes from the focus and not from the first selected row.
    SelectRows({0, 3});
    HWND list = Item(IDC_PHRASE_LIST);
    LVITEMW focus = {};
    focus.stateMask = LVIS_FOCUSED;
    focus.state = LVIS_FOCUSED;
    SendMessageW(list, LVM_SETITEMSTATE, 3, reinterpret_cast<LPARAM>(&focus));
    // Static, so the captureless lambda below, which converts to the tracker's function type, can
    // write and read them.
    static POINT shownAt;
    static UINT moveToAnimals;
    shownAt = {-1, -1};
    moveToAnimals = 100 + animals;
    SetPopupMenuTracker([](HMENU, int x, int y, HWND) -> UINT {
        shownAt = {x, y};
        return moveToAnimals;
    });
    RECT row = {};
    // LVM_GETITEMRECT reads which part of the item to measure from left; LVIR_LABEL asks for the
    // text's rectangle.
    row.left = LVIR_LABEL;
    ASSERT_TRUE(SendMessageW(list, LVM_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&row)));
    POINT below = {row.left, row.bottom};
    ClientToScreen(list, &below);
    // An lParam of -1 is how Windows marks a context menu asked for from the keyboard, with no
    // mouse position.
    SendMessageW(window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list), -1);
    EXPECT_EQ(shownAt.x, below.x);
    EXPECT_EQ(shownAt.y, below.y) << "just below the focused row";
    EXPECT_EQ(Sources(), (Texts{L"bread", L"milk"})) << "and its move was done";
}

TEST_F(PhraseListTest, DismissedMenuChangesNothing)
{
    OpenSampleWindow();
    SelectRows({0});
    // 0 is what a dismissed menu returns, so no command runs.
    menu.answer = 0;
    RightClickList();
    EXPECT_EQ(ListRows().size(), 4u);
    EXPECT_EQ(commits, 0);
}

TEST_F(PhraseListTest, MoveTakesTheRowsToTheOtherCategory)
{
    OpenSampleWindow();
    SelectRows({0, 3});
    // Command 100 + animals moves the selection to Animals, as the move submenu numbers it.
    menu.answer = 100 + animals;
    RightClickList();
    EXPECT_EQ(Sources(), (Texts{L"bread", L"milk"}));
    // The moved rows keep their IDs in the store, so by ID water (1) comes before apple (4).
    EXPECT_EQ(StoredPairs(animals), (::Rows{{L"water", std::to_wstring(animals)},
                                          {L"apple", std::to_wstring(animals)}}));
    EXPECT_EQ(commits, 1);
    SelectCategory(L"Animals");
    // Under Animals the list sorts them again by source.
    EXPECT_EQ(Sources(), (Texts{L"apple", L"water"}));
}

TEST_F(PhraseListTest, CopyLeavesTheRowsSelectedAndAddsThemToTheOtherCategory)
{
    OpenSampleWindow();
    SelectRows({1, 2});
    // Command 500 + travel copies the selection to Travel.
    menu.answer = 500 + travel;
    RightClickList();
    std::vector<ListRow> rows = ListRows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_TRUE(rows[1].selected && rows[2].selected);
    EXPECT_FALSE(rows[0].selected || rows[3].selected);
    // Food still holds all four pairs; the copies are new rows in Travel.
    EXPECT_EQ(StoredPairs(food).size(), 4u);
    EXPECT_EQ(commits, 1);
    SelectCategory(L"Travel");
    EXPECT_EQ(Sources(), (Texts{L"bread", L"milk", L"tren"}));
}

TEST_F(PhraseListTest, CategoryIdsFrom400OnDoNotTurnAMoveIntoACopy)
{
    sqlite3 *db = CreateStore();
    int home = GetOrCreateCategory(db, L"Home");
    // Explicit IDs: with 100 plus the ID for a move and 500 plus the ID for a copy, moving to 450
    // would be 550, the same as copying to 50.
    RunStatement(db, L"INSERT INTO CATEGORY (ID,DESCRIPTION) VALUES (450,'Big')");
    RunStatement(db, L"INSERT INTO CATEGORY (ID,DESCRIPTION) VALUES (50,'Small')");
    InsertPhrase(db, home, 1, 2, L"one", L"uno");
    InsertPhrase(db, home, 1, 2, L"two", L"dos");
    sqlite3_close(db);
    OpenWindow();
    SelectCategory(L"Home");
    RecordMenus();

    RightClickList();
    ASSERT_EQ(menu.move.size(), 2u);
    ASSERT_EQ(menu.copy.size(), 2u);
    // The selector puts Big first and Small second; Small's move command is still 100 + 50.
    EXPECT_EQ(menu.move[1], (std::pair<UINT, std::wstring>{150, L"Small"}));
    std::vector<UINT> commands = {menu.move[0].first, menu.move[1].first, menu.copy[0].first,
                                  menu.copy[1].first, IDM_LIST_DELETE};
    std::sort(commands.begin(), commands.end());
    // After sorting, std::unique returns end only if no two commands are equal, the delete command
    // included.
    EXPECT_EQ(std::unique(commands.begin(), commands.end()), commands.end()) << "commands collide";

    SelectRows({0});
    menu.answer = menu.copy[0].first;   // copy "one" to Big
    RightClickList();
    EXPECT_EQ(Sources(), (Texts{L"one", L"two"}));
    // Copying adds a row under 450 and leaves both rows listed in Home.
    EXPECT_EQ(StoredPairs(450), (::Rows{{L"one", L"450"}}));

    SelectRows({1});
    menu.answer = menu.move[0].first;   // move "two" to Big
    RightClickList();
    EXPECT_EQ(Sources(), (Texts{L"one"}));
    // two keeps its ID 2 when moved, and the copy of one, inserted later, has a higher ID, so two
    // comes first.
    EXPECT_EQ(StoredPairs(450), (::Rows{{L"two", L"450"}, {L"one", L"450"}}));
}

TEST_F(PhraseListTest, RefillKeepsTheSelectedRecordOrFallsBackToItsIndex)
{
    OpenSampleWindow();
    // Food (index 1) is renamed and sorts last: it stays selected at its new place.
    UpdateCategory(shell.db, food, L"Zoo food");
    // Refilled while keeping the choice: the selected category is found again by its record,
    // although its index moved from 1 to 2.
    RefillSelector(window, shell.db, TRUE, IDC_CATEGORY, TRUE);
    EXPECT_EQ(ComboTexts(IDC_CATEGORY), (Texts{L"Animals", L"Travel", L"Zoo food"}));
    EXPECT_EQ(ComboSelection(IDC_CATEGORY), 2);

    // Deleted: the category now at its old index is selected.
    DeleteCategory(shell.db, food, 0);
    RefillSelector(window, shell.db, TRUE, IDC_CATEGORY, TRUE);
    EXPECT_EQ(ComboTexts(IDC_CATEGORY), (Texts{L"Animals", L"Travel"}));
    EXPECT_EQ(ComboSelection(IDC_CATEGORY), -1) << "index 2 no longer exists";

    // Animals at index 0 is selected and then deleted; Travel moves into index 0 and stays
    // selected.
    SendDlgItemMessageW(window, IDC_CATEGORY, CB_SETCURSEL, 0, 0);
    DeleteCategory(shell.db, animals, 0);
    RefillSelector(window, shell.db, TRUE, IDC_CATEGORY, TRUE);
    EXPECT_EQ(ComboSelection(IDC_CATEGORY), 0);
    EXPECT_EQ(ComboTexts(IDC_CATEGORY), (Texts{L"Travel"}));

    // Without keep: index 1 for the target language, 0 elsewhere.
    SendDlgItemMessageW(window, IDC_TARGET_LANGUAGE, CB_SETCURSEL, 0, 0);
    SendDlgItemMessageW(window, IDC_SOURCE_LANGUAGE, CB_SETCURSEL, 1, 0);
    RefillLanguageSelectors(window, shell.db, FALSE);
    EXPECT_EQ(ComboSelection(IDC_TARGET_LANGUAGE), 1);
    EXPECT_EQ(ComboSelection(IDC_SOURCE_LANGUAGE), 0);

    // With keep and no selection, the defaults apply.
    SendDlgItemMessageW(window, IDC_TARGET_LANGUAGE, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    RefillLanguageSelectors(window, shell.db, TRUE);
    EXPECT_EQ(ComboSelection(IDC_TARGET_LANGUAGE), 1);
}

TEST_F(PhraseListTest, NoCategoriesShowsThePairsOfNoCategory)
{
    sqlite3 *db = CreateStore();
    // Categories 0 and -1 name no category, and none exist, so the selector's only entry stands
    // for such pairs.
    InsertPhrase(db, 0, 1, 2, L"loose", L"suelto");
    InsertPhrase(db, -1, 1, 2, L"minus", L"menos");
    sqlite3_close(db);
    OpenWindow();
    EXPECT_EQ(ComboTexts(IDC_CATEGORY), std::vector<std::wstring>{LoadedString(IDS_NO_CATEGORY)});
    EXPECT_EQ(ComboSelection(IDC_CATEGORY), 0);
    // Both pairs are listed, with IDs 1 and 2, sorted by source.
    EXPECT_EQ(ListRows(), (std::vector<ListRow>{{L"loose", L"suelto", 1, false}, {L"minus", L"menos", 2, false}}));
}

TEST_F(PhraseListTest, SwapCommandsExchangeTheSidesAndRefillTheList)
{
    OpenSampleWindow();
    // Only Food's pairs swap source and target, so the list now sorts by the former translations.
    Command(IDM_SWAP_CATEGORY);
    EXPECT_EQ(Sources(), (Texts{L"agua", L"leche", L"manzana", L"pan"}));
    // Travel's pair, in category 1, is untouched.
    EXPECT_EQ(QueryRows(shell.db, L"SELECT SOURCE FROM PHRASE WHERE CATEGORYID=1"), (::Rows{{L"tren"}}));

    // Swap all reverses every pair: Food's go back, and Travel's now has train as its source with
    // source language 1.
    Command(IDM_SWAP_ALL);
    EXPECT_EQ(Sources(), (Texts{L"apple", L"bread", L"milk", L"water"}));
    EXPECT_EQ(QueryRows(shell.db, L"SELECT SOURCE,SLANGUAGEID FROM PHRASE WHERE CATEGORYID=1"),
              (::Rows{{L"train", L"1"}}));

    // No category selected: the command for the current category swaps them all.
    SendDlgItemMessageW(window, IDC_CATEGORY, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    Command(IDM_SWAP_CATEGORY);
    // With no entry selected, the refilled list is empty.
    EXPECT_TRUE(ListRows().empty());
    EXPECT_EQ(QueryRows(shell.db, L"SELECT SOURCE FROM PHRASE WHERE CATEGORYID=1"), (::Rows{{L"tren"}}));
    // Travel's pair swaps back to tren and ID 1 (water) swaps to agua, so every pair was swapped.
    EXPECT_EQ(QueryRows(shell.db, L"SELECT SOURCE FROM PHRASE WHERE ID=1"), (::Rows{{L"agua"}}));
}

}  // namespace

namespace {

// Pairs typed before any category existed (category 0), or left with an id that names no
// category, are listed when no category is selected, and can be moved into one.
// Pairs an older version stored under category 0, or another program under one that is gone, are
// listed under their own entry and can be moved from there.
TEST_F(PhraseListTest, PairsOfNoCategoryAreListedUnderTheirEntry)
{
    sqlite3 *db = CreateStore();
    int food = GetOrCreateCategory(db, L"Food");
    InsertPhrase(db, 0, 1, 2, L"hello", L"hola");
    InsertPhrase(db, food, 1, 2, L"bread", L"pan");
    InsertPhrase(db, 404, 1, 2, L"lost", L"perdido");
    sqlite3_close(db);
    OpenWindow();
    RecordMenus();
    // Food is the initial selection, and the no-category entry comes after the categories.
    EXPECT_EQ(Sources(), (Texts{L"bread"})) << "Food is selected at the start";
    ASSERT_EQ(ComboTexts(IDC_CATEGORY), (Texts{L"Food", LoadedString(IDS_NO_CATEGORY)}));
    SendDlgItemMessageW(window, IDC_CATEGORY, CB_SETCURSEL, 1, 0);
    Command(IDC_CATEGORY, CBN_SELCHANGE);
    // The pair in category 0 and the one in 404, which names no category, are both listed here.
    EXPECT_EQ(Sources(), (Texts{L"hello", L"lost"}));

    RightClickList();
    // The move submenu offers only Food; the no-category entry is not a target.
    ASSERT_EQ(menu.move.size(), 1u);
    SelectRows({1});
    menu.answer = menu.move[0].first;   // move "lost" into Food
    RightClickList();
    EXPECT_EQ(Sources(), (Texts{L"hello"}));
    // By ID, lost (3) comes after bread (2).
    EXPECT_EQ(StoredPairs(food), (::Rows{{L"bread", std::to_wstring(food)}, {L"lost", std::to_wstring(food)}}));
}

}  // namespace

namespace {

// Another program may store pairs with IDs beyond 32 bits: each is deleted, moved and rated as
// itself, never as the pair its ID would be cut to.
TEST_F(PhraseListTest, IdsBeyondThirtyTwoBitsNameTheirOwnPairs)
{
    sqlite3 *db = CreateStore();
    int food = GetOrCreateCategory(db, L"Food");
    int other = GetOrCreateCategory(db, L"Other");
    // Food is category 1, so all three pairs are in it; the values are ID, category, source and
    // target languages, source and target.
    RunStatement(db, L"INSERT INTO PHRASE VALUES (5,1,1,2,'apple','manzana')");
    // 4294967301 is 2^32 + 5 and 8589934597 is 2^33 + 5, so cut to 32 bits both would read as 5,
    // apple's ID.
    RunStatement(db, L"INSERT INTO PHRASE VALUES (4294967301,1,1,2,'bread','pan')");
    RunStatement(db, L"INSERT INTO PHRASE VALUES (8589934597,1,1,2,'cherry','cereza')");
    ASSERT_EQ(food, 1);
    sqlite3_close(db);
    OpenWindow();
    RecordMenus();
    ASSERT_EQ(Sources(), (Texts{L"apple", L"bread", L"cherry"}));

    // Row 1 is bread, and Yes deletes it alone.
    SelectRows({1});
    {
        MessageBoxAnswerer yes(IDYES);
        PressListKey(VK_DELETE);
    }
    // Row 1 is now cherry, which command 100 + other moves to Other.
    SelectRows({1});
    menu.answer = 100 + other;
    RightClickList();
    EXPECT_EQ(Sources(), (Texts{L"apple"}));
    // apple stays in Food with ID 5, cherry keeps its full ID under Other, and bread is gone.
    EXPECT_EQ(QueryRows(shell.db, L"SELECT ID,CATEGORYID FROM PHRASE ORDER BY ID"),
              (::Rows{{L"5", L"1"}, {L"8589934597", std::to_wstring(other)}}));
}

}  // namespace

namespace {

// Categories and languages another program made with IDs beyond 32 bits are offered by the
// selectors and used as themselves: a pair typed with them is stored with their whole IDs, a
// selected row selects its languages, and the menu moves pairs into such a category.
TEST_F(PhraseListTest, CategoriesAndLanguagesBeyondThirtyTwoBitsAreOfferedAndUsed)
{
    sqlite3 *db = CreateStore();
    RunStatement(db, L"INSERT INTO CATEGORY VALUES (4294967297,'Far')");              // 2^32 + 1
    RunStatement(db, L"INSERT INTO CATEGORY VALUES (8589934593,'Farther')");          // 2^33 + 1
    RunStatement(db, L"INSERT INTO LANGUAGE VALUES (4294967298,'fr','Fran\u00E7ais')");
    RunStatement(db, L"INSERT INTO PHRASE VALUES (1,4294967297,4294967298,2,'oui','s\u00ED')");
    sqlite3_close(db);
    OpenWindow();
    RecordMenus();
    // Both categories are offered in alphabetical order, although their IDs do not fit in 32 bits.
    EXPECT_EQ(ComboTexts(IDC_CATEGORY), (Texts{L"Far", L"Farther"}));
    EXPECT_EQ(ComboTexts(IDC_SOURCE_LANGUAGE), (Texts{L"English", L"Espa\u00F1ol", L"Fran\u00E7ais"}));
    SelectCategory(L"Far");
    EXPECT_EQ(Sources(), (Texts{L"oui"}));

    SelectRows({0});
    // Selecting the row sets the source language selector to the row's language, found by its full
    // ID.
    EXPECT_EQ(ComboTexts(IDC_SOURCE_LANGUAGE)[ComboSelection(IDC_SOURCE_LANGUAGE)], L"Fran\u00E7ais");
    SetDlgItemTextW(window, IDC_PHRASE, L"non");
    SetDlgItemTextW(window, IDC_TRANSLATION, L"no");
    // The add uses the selected category and languages; the target language stays 2, as the row
    // had it.
    Command(IDC_ADD);
    EXPECT_EQ(QueryRows(shell.db, L"SELECT CATEGORYID,SLANGUAGEID,TLANGUAGEID FROM PHRASE WHERE SOURCE='non'"),
              (::Rows{{L"4294967297", L"4294967298", L"2"}}));

    // Row 0 is now non, which sorts before oui.
    SelectRows({0});
    RightClickList();
    // Farther, the only other category, is the single move target.
    ASSERT_EQ(menu.move.size(), 1u);
    menu.answer = menu.move[0].first;   // into Farther
    RightClickList();
    EXPECT_EQ(QueryRows(shell.db, L"SELECT CATEGORYID FROM PHRASE WHERE SOURCE='non'"), (::Rows{{L"8589934593"}}));
}

// Every column says what it holds, for the eye and for a screen reader.
TEST_F(PhraseListTest, TheListsColumnsHaveHeadings)
{
    OpenSampleWindow();
    // The list view's header control holds the column headings.
    HWND header = reinterpret_cast<HWND>(SendMessageW(Item(IDC_PHRASE_LIST), LVM_GETHEADER, 0, 0));
    ASSERT_NE(header, nullptr);
    std::vector<std::wstring> headings;
    for (int i = 0; i < static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)); i++) {
        wchar_t text[64] = {};
        HDITEMW item = {};
        item.mask = HDI_TEXT;
        item.pszText = text;
        item.cchTextMax = 64;
        SendMessageW(header, HDM_GETITEMW, i, reinterpret_cast<LPARAM>(&item));
        headings.push_back(text);
    }
    // There are exactly two columns, in this order.
    EXPECT_EQ(headings, (Texts{LoadedString(IDS_COLUMN_PHRASE), LoadedString(IDS_COLUMN_TRANSLATION)}));
}

}  // namespace

namespace {

// Swapping the sides of "this category" on the entry of the pairs of no category swaps those
// pairs, and no others: that entry never stands for every category.
TEST_F(PhraseListTest, SwappingOnTheEntryOfNoCategorySwapsOnlyThosePairs)
{
    sqlite3 *db = CreateStore();
    int food = GetOrCreateCategory(db, L"Food");
    InsertPhrase(db, food, 1, 2, L"bread", L"pan");
    InsertPhrase(db, 404, 1, 2, L"lost", L"perdido");
    sqlite3_close(db);
    OpenWindow();
    // Index 1 is the no-category entry, after Food.
    SendDlgItemMessageW(window, IDC_CATEGORY, CB_SETCURSEL, 1, 0);
    Command(IDC_CATEGORY, CBN_SELCHANGE);
    Command(IDM_SWAP_CATEGORY);
    EXPECT_EQ(Sources(), (Texts{L"perdido"}));
    // By ID, bread keeps its text, and lost's pair now has perdido as its source.
    EXPECT_EQ(QueryRows(shell.db, L"SELECT SOURCE FROM PHRASE ORDER BY ID"), (::Rows{{L"bread"}, {L"perdido"}}));
}

}  // namespace
