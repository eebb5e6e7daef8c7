// A learner's first hour in the real Lingotrove.exe, driven from outside: a first pair on a store
// without categories is stored under one that exists, Enter on a row's texts adds no copy, Update
// keeps a long phrase whole and a pair of 1,500 characters grows to 1,600 whole, importing a
// workbook twice adds its pairs once, a database name Windows cannot hold is refused without a
// file, one whose store cannot be made is said so, and in the review the Show buttons are tab
// stops and F2 in an answer box stores Again. The program reads the prefix's own
// HKEY_CURRENT_USER, so this runs in the one process of the program tests.
#include "tests/support/http_server.h"

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>

#include "common/settings.h"
#include "resources/resource_ids.h"
#include "sqlite3.h"
#include "store/phrase_store.h"
#include "tests/support/program_process.h"
#include "tests/support/temp_folder.h"

namespace {

// The program's message boxes carry the main window's title.
bool IsMessageBox(HWND window)
{
    return TextOf(window) == L"Words - Lingotrove" && GetDlgItem(window, IDOK) != nullptr;
}

bool IsNewDatabaseDialog(HWND window)
{
    return GetDlgItem(window, IDC_NEW_DB_NAME) != nullptr && GetDlgItem(window, IDC_NEW_DB_OK) != nullptr;
}

bool IsReview(HWND window)
{
    return TextOf(window).rfind(L"\u8907\u7FD2 - ", 0) == 0;
}

bool IsNewDatabaseMessage(HWND window)
{
    return GetDlgItem(window, IDOK) != nullptr && GetDlgItem(window, IDC_NEW_DB_NAME) == nullptr &&
           TextOf(window) == L"\u65B0\u589E\u8CC7\u6599\u5EAB";
}

class FirstHourProgramTest : public ProgramTest {
protected:
    ProgramProcess process;

    void TearDown() override
    {
        if (process.window) {
            PostMessageW(process.window, WM_COMMAND, IDCANCEL, 0);
            process.WaitForExit(30000);
        }
        ProgramTest::TearDown();
    }
    Rows Query(const wchar_t *sql)
    {
        sqlite3 *db = nullptr;
        Rows rows;
        if (sqlite3_open16(store.c_str(), &db) == SQLITE_OK)
            rows = QueryRows(db, sql);
        sqlite3_close(db);
        return rows;
    }
    void Run(const char *sql)
    {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open16(store.c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
        sqlite3_close(db);
    }
    HWND Item(int id) const { return GetDlgItem(process.window, id); }
    int Listed() const { return static_cast<int>(SendMessageW(Item(IDC_PHRASE_LIST), LVM_GETITEMCOUNT, 0, 0)); }
    void Click(HWND dialog, int id)
    {
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
    }
    // The message box that came, its text; closed with OK.
    std::wstring Told(bool (*which)(HWND) = IsMessageBox)
    {
        HWND box = process.WaitForDialog(which);
        if (!box)
            return L"(nothing said)";
        std::wstring said = MessageOf(box);
        PostMessageW(box, WM_COMMAND, IDOK, 0);
        return WaitUntilGone(box) ? said : L"(not closed)";
    }
    std::wstring Import(const std::wstring &book)
    {
        PostMessageW(process.window, WM_COMMAND, IDM_IMPORT_WORKBOOK, 0);
        HWND open = process.WaitForDialog(IsFileDialog);
        if (!open)
            return L"(no file dialog)";
        ChooseFile(open, book);
        return Told();
    }
    HWND Focused() const
    {
        GUITHREADINFO info = {};
        info.cbSize = sizeof info;
        GetGUIThreadInfo(process.info.dwThreadId, &info);
        return info.hwndFocus;
    }
};

TEST_F(FirstHourProgramTest, NothingTypedIsLostOrDoubled)
{
    sqlite3 *db = OpenPhraseStore(store.c_str(), true);
    ASSERT_NE(db, nullptr);
    sqlite3_close(db);
    ASSERT_TRUE(StartProgramSettings(store, server.Base()));
    ASSERT_TRUE(process.Start(program, folder.path));

    // The first pair, with no category yet: stored under one that exists, and listed.
    SetDlgItemTextW(process.window, IDC_PHRASE, L"hello");
    SetDlgItemTextW(process.window, IDC_TRANSLATION, L"hola");
    Click(process.window, IDC_ADD);
    EXPECT_EQ(Query(L"SELECT P.SOURCE FROM PHRASE P JOIN CATEGORY C ON C.ID=P.CATEGORYID"), (Rows{{L"hello"}}));
    EXPECT_EQ(Listed(), 1);

    // Its row clicked (the keyboard selects it the same way) fills the fields; Enter there, where
    // Add is the default button, stores no copy.
    SendMessageW(Item(IDC_PHRASE_LIST), WM_KEYDOWN, VK_HOME, 0);
    ASSERT_EQ(TextOf(Item(IDC_TRANSLATION)), L"hola");
    PostMessageW(Item(IDC_TRANSLATION), WM_KEYDOWN, VK_RETURN, 0x001C0001);
    std::wstring said = Told();
    EXPECT_NE(said.find(L"\u5DF2\u7D93\u5728\u9019\u500B\u985E\u5225\u88E1"), std::wstring::npos) << "already in this category";
    EXPECT_EQ(Query(L"SELECT COUNT(*) FROM PHRASE"), (Rows{{L"1"}}));

    // A phrase of 202 characters (an import takes up to 259): only its translation changed, it
    // stays whole.
    std::wstring longPhrase;
    for (int i = 0; longPhrase.size() < 202; i++)
        longPhrase += L"word" + std::to_wstring(i) + L" ";
    longPhrase.resize(202);
    std::string sql = "INSERT INTO PHRASE(CATEGORYID,SLANGUAGEID,TLANGUAGEID,SOURCE,TARGET) SELECT CATEGORYID,1,2,'" +
                      std::string(longPhrase.begin(), longPhrase.end()) + "','short' FROM PHRASE";
    Run(sql.c_str());
    PostMessageW(process.window, WM_COMMAND, MAKEWPARAM(IDC_CATEGORY, CBN_SELCHANGE), reinterpret_cast<LPARAM>(Item(IDC_CATEGORY)));
    WaitUntil([&] { return Listed() >= 2; });
    ASSERT_EQ(Listed(), 2);
    SendMessageW(Item(IDC_PHRASE_LIST), WM_KEYDOWN, VK_END, 0);
    SetDlgItemTextW(process.window, IDC_TRANSLATION, L"long");
    Click(process.window, IDC_UPDATE);
    EXPECT_EQ(Query(L"SELECT length(SOURCE),TARGET FROM PHRASE WHERE TARGET='long'"), (Rows{{L"202", L"long"}}));

    // The same workbook twice: its pairs once, and each time a message says what happened.
    std::wstring book = folder.File(L"words.xml");
    WriteFileBytes(book, "<Workbook><Worksheet><Table>"
                         "<Row><Cell><Data>Food</Data></Cell><Cell><Data>bread</Data></Cell><Cell><Data>pan</Data></Cell>"
                         "<Cell><Data>en</Data></Cell><Cell><Data>es</Data></Cell></Row>"
                         "<Row><Cell><Data>Food</Data></Cell><Cell><Data>milk</Data></Cell><Cell><Data>leche</Data></Cell>"
                         "<Cell><Data>en</Data></Cell><Cell><Data>es</Data></Cell></Row>"
                         "</Table></Worksheet></Workbook>");
    std::wstring first = Import(book), second = Import(book);
    EXPECT_NE(first.find(L" 2 "), std::wstring::npos) << std::string(first.begin(), first.end());
    EXPECT_NE(second.find(L" 0 "), std::wstring::npos) << std::string(second.begin(), second.end());
    EXPECT_EQ(Query(L"SELECT COUNT(*) FROM PHRASE WHERE SOURCE IN ('bread','milk')"), (Rows{{L"2"}}));

    // A database name Windows cannot hold: refused, and no file made.
    PostMessageW(process.window, WM_COMMAND, IDM_NEW_DATABASE, 0);
    HWND create = process.WaitForDialog(IsNewDatabaseDialog);
    ASSERT_NE(create, nullptr);
    SetDlgItemTextW(create, IDC_NEW_DB_NAME, L"bad:name");
    PostMessageW(create, WM_COMMAND, MAKEWPARAM(IDC_NEW_DB_OK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(create, IDC_NEW_DB_OK)));
    EXPECT_NE(Told(IsNewDatabaseMessage), L"(nothing said)");
    PostMessageW(create, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(WaitUntilGone(create));
    EXPECT_FALSE(FileExists(folder.File(L"bad:name.db")));
    EXPECT_FALSE(FileExists(folder.File(L"bad")));

    // A free name whose store still cannot be made (a folder holds its journal's name): said as
    // such, never as a file that is no phrase store, and no file left.
    ASSERT_TRUE(CreateDirectoryW(folder.File(L"Stuck.db-journal").c_str(), nullptr));
    PostMessageW(process.window, WM_COMMAND, IDM_NEW_DATABASE, 0);
    create = process.WaitForDialog(IsNewDatabaseDialog);
    ASSERT_NE(create, nullptr);
    SetDlgItemTextW(create, IDC_NEW_DB_NAME, L"Stuck");
    PostMessageW(create, WM_COMMAND, MAKEWPARAM(IDC_NEW_DB_OK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(create, IDC_NEW_DB_OK)));
    std::wstring notMade = Told(IsMessageBox);
    // "無法建立新的資料庫", and not "不是語句資料庫".
    EXPECT_EQ(notMade.rfind(L"\u7121\u6CD5\u5EFA\u7ACB\u65B0\u7684\u8CC7\u6599\u5EAB", 0), 0u);
    EXPECT_EQ(notMade.find(L"\u4E0D\u662F\u8A9E\u53E5\u8CC7\u6599\u5EAB"), std::wstring::npos);
    EXPECT_FALSE(FileExists(folder.File(L"Stuck.db")));
    EXPECT_EQ(TextOf(process.window), L"Words - Lingotrove");
    RemoveDirectoryW(folder.File(L"Stuck.db-journal").c_str());

    // The review: Show is a tab stop after its box, and F2 in the box stores Again.
    PostMessageW(process.window, WM_COMMAND, IDM_REVIEW, 0);
    HWND review = process.WaitForDialog(IsReview);
    ASSERT_NE(review, nullptr);
    HWND box = GetDlgItem(review, 510), show = GetDlgItem(review, 1010);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(GetWindowLongPtrW(show, GWL_STYLE) & WS_TABSTOP);
    SendMessageW(review, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(box), TRUE);
    PostMessageW(box, WM_KEYDOWN, VK_TAB, 0x000F0001);
    WaitUntil([&] { return Focused() == show; });
    EXPECT_EQ(Focused(), show) << "Tab from the answer box goes to its Show button";
    SendMessageW(review, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(box), TRUE);
    SendMessageW(box, WM_KEYDOWN, VK_F2, 0x003C0001);
    EXPECT_EQ(Query(L"SELECT RATING FROM REVIEWLOG"), (Rows{{L"1"}}));
    EXPECT_FALSE(IsWindowVisible(box));
    PostMessageW(review, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(WaitUntilGone(review));
}

// A pair far longer than anyone types, as an import or another program leaves it: its row fills
// the fields whole, the translation grows by typing, and Update stores every character of it
// without a word of failure.
TEST_F(FirstHourProgramTest, ALongPairIsEditedAndUpdatedWhole)
{
    std::wstring source(1500, L'\u5B57'), target;
    for (int i = 0; target.size() < 1500; i++)
        target += L"palabra" + std::to_wstring(i) + L" ";
    target.resize(1500);
    sqlite3 *db = OpenPhraseStore(store.c_str(), true);
    ASSERT_NE(db, nullptr);
    RecordId category = GetOrCreateCategory(db, L"Long");
    ASSERT_NE(InsertPhrase(db, category, 1, 2, source.c_str(), target.c_str()), 0);
    sqlite3_close(db);
    ASSERT_TRUE(StartProgramSettings(store, server.Base()));
    ASSERT_TRUE(process.Start(program, folder.path));
    ASSERT_EQ(Listed(), 1);

    SendMessageW(Item(IDC_PHRASE_LIST), WM_KEYDOWN, VK_HOME, 0);
    ASSERT_EQ(TextOf(Item(IDC_PHRASE)), source);
    ASSERT_EQ(TextOf(Item(IDC_TRANSLATION)), target);
    // Typed at the end, as the user types.
    HWND field = Item(IDC_TRANSLATION);
    SendMessageW(field, EM_SETSEL, target.size(), target.size());
    std::wstring typed;
    for (int i = 0; typed.size() < 100; i++)
        typed += static_cast<wchar_t>(L'a' + i % 26);
    for (wchar_t c : typed)
        SendMessageW(field, WM_CHAR, c, 1);
    ASSERT_EQ(TextOf(field), target + typed);

    // Posted: a message box, had there been one, would hold a sent click.
    PostMessageW(process.window, WM_COMMAND, MAKEWPARAM(IDC_UPDATE, BN_CLICKED), reinterpret_cast<LPARAM>(Item(IDC_UPDATE)));
    Rows stored;
    for (DWORD start = GetTickCount(); GetTickCount() - start < 10000; Sleep(50))
        if ((stored = Query(L"SELECT SOURCE,TARGET FROM PHRASE")) == Rows{{source, target + typed}})
            break;
    EXPECT_EQ(stored, (Rows{{source, target + typed}}));
    for (DWORD start = GetTickCount(); !TextOf(field).empty() && GetTickCount() - start < 10000;)
        Sleep(50);
    EXPECT_EQ(TextOf(field), L"") << "emptied, as after any update that was stored";
    EXPECT_TRUE(IsWindowEnabled(process.window)) << "no message box over the window";
}

}  // namespace
