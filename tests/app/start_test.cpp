// The main window's start: which database it opens, the title, the remembered category.
#include <windows.h>
#include <shlwapi.h>

#include <functional>

#include "app/main_window.h"
#include "common/settings.h"
#include "resources/resource_ids.h"
#include "sqlite3.h"
#include "store/phrase_store.h"
#include "tests/app/window_fixture.h"
#include "tests/support/fault_vfs.h"

namespace {

// Builds the path of Default.db inside the folder that GetProgramFolder fills. The tests compare
// this path with the file the window opens and with the value it writes to LastDB.
std::wstring DefaultDatabase()
{
    wchar_t path[MAX_PATH];
    GetProgramFolder(path);
    PathAppendW(path, L"Default.db");
    return path;
}

TEST_F(MainWindowTest, FirstStartCreatesDefaultDatabaseBesideTheProgram)
{
    // No key at all, and a "LastDB" too long for its buffer, both mean Default.db.
    const std::wstring tooLong(300, L'x');
    // Runs the same checks twice. The first pass deletes the settings key outright (nullptr). The
    // second sets LastDB to 300 characters, which is longer than a MAX_PATH buffer.
    for (const wchar_t *lastDb : {static_cast<const wchar_t *>(nullptr), tooLong.c_str()}) {
        // Deleting the key and Default.db at the top of each pass makes each pass a first start.
        // Without this, the second pass would find the file that the first pass made.
        RegDeleteTreeW(HKEY_CURRENT_USER, kSettingsKey);
        DeleteFileW(DefaultDatabase().c_str());
        if (lastDb) {
            HKEY key;
            RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr);
            // The size in bytes includes the terminating null: for 300 characters, (300 + 1) * 2 =
            // 602.
            RegSetValueExW(key, kLastDatabaseValue, 0, REG_SZ, reinterpret_cast<const BYTE *>(lastDb),
                           static_cast<DWORD>((wcslen(lastDb) + 1) * 2));
            RegCloseKey(key);
        }
        CreateWindowOnly();
        ASSERT_NE(shell.db, nullptr);
        HKEY key;
        // The start must leave the settings key in place, even though, as checked below, it writes
        // no LastDB value into it.
        EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key), ERROR_SUCCESS);
        RegCloseKey(key);
        EXPECT_TRUE(FileExists(DefaultDatabase()));
        EXPECT_EQ(Title(), L"Default - Lingotrove");
        EXPECT_EQ(ComboTexts(IDC_SOURCE_LANGUAGE), (std::vector<std::wstring>{L"English", L"Espa\u00F1ol"}));
        EXPECT_EQ(ComboSelection(IDC_SOURCE_LANGUAGE), 0);
        EXPECT_EQ(ComboSelection(IDC_TARGET_LANGUAGE), 1);
        EXPECT_TRUE(ComboTexts(IDC_CATEGORY).empty());
        EXPECT_TRUE(ListRows().empty());
        EXPECT_EQ(GetFocus(), Item(IDC_PHRASE));
        // Destroying the window and closing shell.db before the next pass lets the DeleteFileW
        // calls remove Default.db again.
        DestroyWindow(window);
        window = nullptr;
        sqlite3_close(shell.db);
        shell.db = nullptr;
        wchar_t stored[MAX_PATH];
        EXPECT_FALSE(ReadSettingText(kLastDatabaseValue, stored, MAX_PATH))
            << "LastDB is written only by opening a database from the File menu";
    }
    // Removes the created Default.db so that later tests again see a first start.
    DeleteFileW(DefaultDatabase().c_str());
}

TEST_F(MainWindowTest, DeletedLastDatabaseIsCreatedAgainUnderItsPath)
{
    // dbPath names a file that does not exist yet. The window must create it under that same path
    // and fill it with the two default languages.
    dbPath = folder.File(L"Vocabulario.db");
    OpenWindow();
    EXPECT_TRUE(FileExists(dbPath));
    EXPECT_EQ(Title(), L"Vocabulario - Lingotrove");
    EXPECT_EQ(ComboTexts(IDC_TARGET_LANGUAGE), (std::vector<std::wstring>{L"English", L"Espa\u00F1ol"}));
}

// Records whether a dialog of the test thread was ever shown.
class ShowWatcher {
public:
    // The WH_CALLWNDPROC hook is limited to the current thread, so it sees only windows the test
    // thread itself would show. The destructor removes the hook again.
    ShowWatcher() { hook_ = SetWindowsHookExW(WH_CALLWNDPROC, Hook, nullptr, GetCurrentThreadId()); }
    ~ShowWatcher() { UnhookWindowsHookEx(hook_); }
    // Static because the hook procedure is a static callback with no object to reach. The test
    // resets it to false before each use.
    static bool shown;

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam)
    {
        const CWPSTRUCT *call = reinterpret_cast<const CWPSTRUCT *>(lParam);
        // Only a WM_SHOWWINDOW that shows (wParam nonzero) a top-level window (no parent) counts.
        // Child controls shown inside a dialog do not set the flag.
        if (code == HC_ACTION && call->message == WM_SHOWWINDOW && call->wParam && !GetParent(call->hwnd))
            shown = true;
        // Passing the call on keeps any other hooks in the chain working; this hook only observes.
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    HHOOK hook_;
};
bool ShowWatcher::shown = false;

// A "LastDB" that is no phrase store (random bytes, or a SQLite file of another program) is
// refused with a message and Default.db beside the program is opened instead; the file is left
// as it was. A phrase store with tables of its own opens as usual.
TEST_F(MainWindowTest, LastDatabaseThatIsNoPhraseStoreOpensDefaultInstead)
{
    // Fills notes.db with 4096 repeatable bytes: i = 0 gives 0, and i = 1 gives 7919 mod 251 =
    // 138. Because they are repeatable, the end of the test can compare the file with the same
    // bytes.
    std::string noise;
    for (int i = 0; i < 4096; i++)
        noise.push_back(static_cast<char>((i * 7919) % 251));
    std::wstring notes = folder.File(L"notes.db");
    WriteFileBytes(notes, noise);
    // other.db is a genuine SQLite file that holds only a THINGS table. It opens as a database but
    // lacks the phrase store's tables.
    std::wstring other = folder.File(L"other.db");
    sqlite3 *foreign = nullptr;
    sqlite3_open16(other.c_str(), &foreign);
    sqlite3_exec(foreign, "CREATE TABLE THINGS(X)", nullptr, nullptr, nullptr);
    sqlite3_close(foreign);
    // Its bytes are kept to show, after both passes, that refusing the file left it unchanged.
    std::string otherBytes = ReadFileBytes(other);

    for (const std::wstring &path : {notes, other}) {
        SCOPED_TRACE(testing::PrintToString(path));
        WriteSettingText(kLastDatabaseValue, path.c_str());
        MessageBoxAnswerer ok(IDOK);
        CreateWindowOnly();
        // Exactly one message is expected per pass, and its text must contain the refused path.
        ASSERT_EQ(ok.seen().size(), 1u);
        EXPECT_NE(ok.seen()[0].text.find(path), std::wstring::npos) << "the message names the file";
        ASSERT_NE(shell.db, nullptr);
        EXPECT_EQ(Title(), L"Default - Lingotrove");
        EXPECT_EQ(QueryRows(shell.db, L"SELECT CODE FROM LANGUAGE ORDER BY ID"), (::Rows{{L"en"}, {L"es"}}));
        wchar_t last[MAX_PATH];
        ReadSettingText(kLastDatabaseValue, last, MAX_PATH);
        // After the refusal, LastDB points at Default.db, so the next start opens it directly
        // without the message.
        EXPECT_EQ(std::wstring(last), DefaultDatabase()) << "the next start goes there without the message";
        DestroyWindow(window);
        window = nullptr;
        sqlite3_close(shell.db);
        shell.db = nullptr;
    }
    EXPECT_EQ(ReadFileBytes(notes), noise);
    EXPECT_EQ(ReadFileBytes(other), otherBytes);

    // CreateStore builds the store at dbPath. An extra NOTES table must not get a phrase store
    // refused: the title carries its own name, and no message appears.
    sqlite3 *db = CreateStore();
    sqlite3_exec(db, "CREATE TABLE NOTES(TEXT)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    MessageBoxAnswerer none(IDOK);
    OpenWindow();
    EXPECT_EQ(Title(), L"Words - Lingotrove");
    EXPECT_TRUE(none.seen().empty());
}

TEST_F(MainWindowTest, LastDatabaseInAMissingFolderEndsTheWindowUnseen)
{
    // The folder "gone" does not exist, so no store can be created under it. The dialog must end
    // with 0 without ever being shown, leaving shell.db null and no file behind.
    dbPath = folder.File(L"gone\\Words.db");
    WriteSettingText(kLastDatabaseValue, dbPath.c_str());
    // Run as the program runs it, modally. A window that went on would be shown once its queue
    // is empty; Escape from another thread ends it after five seconds as a safeguard.
    ShowWatcher::shown = false;
    ShowWatcher watcher;
    // The thread receives Safeguard by pointer. done is a manual-reset event, so once set it stays
    // set for the thread's wait.
    struct Safeguard {
        HWND dialog = nullptr;
        HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        static DWORD WINAPI Run(void *self)
        {
            Safeguard *guard = static_cast<Safeguard *>(self);
            // If done is set within five seconds, the thread does nothing. Only on timeout does it
            // post IDCANCEL to the remembered dialog.
            if (WaitForSingleObject(guard->done, 5000) == WAIT_TIMEOUT)
                PostMessageW(guard->dialog, WM_COMMAND, IDCANCEL, 0);
            return 0;
        }
    } guard;
    // The callback stores the dialog handle so that the safeguard thread has a window to post to.
    DialogDriver remember([&guard](HWND dialog) { guard.dialog = dialog; });
    HANDLE thread = CreateThread(nullptr, 0, Safeguard::Run, &guard, 0, nullptr);
    // Runs the main dialog modally on this thread with shell as its init parameter, the way the
    // program runs it.
    EXPECT_EQ(DialogBoxParamW(GetResourceModule(), MAKEINTRESOURCEW(IDD_MAIN), nullptr, MainWindowProc,
                              reinterpret_cast<LPARAM>(&shell)), 0);
    // Setting done before joining makes the thread's wait return at once, so the join does not
    // take the full five seconds.
    SetEvent(guard.done);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    CloseHandle(guard.done);
    EXPECT_FALSE(ShowWatcher::shown);
    EXPECT_EQ(shell.db, nullptr);
    EXPECT_FALSE(FileExists(dbPath));
}

TEST_F(MainWindowTest, LastCategoryIsSelectedWhenItStillExists)
{
    sqlite3 *db = CreateStore();
    int animals = GetOrCreateCategory(db, L"Animals");
    int food = GetOrCreateCategory(db, L"Food");
    InsertPhrase(db, food, 1, 2, L"bread", L"pan");
    InsertPhrase(db, animals, 1, 2, L"cat", L"gato");
    sqlite3_close(db);

    // Each case gives the stored LastCategory, the expected combo index and the first listed
    // source. Animals sits at index 0 and Food at 1. A value that names no category (77, 0, or
    // 0xFFFFFFFF, which is -1 as a signed int) falls back to index 0.
    struct Case { DWORD stored; int selected; const wchar_t *firstSource; };
    const Case cases[] = {
        {static_cast<DWORD>(food), 1, L"bread"},
        {static_cast<DWORD>(animals), 0, L"cat"},
        {77, 0, L"cat"},                     // stale
        {0, 0, L"cat"},
        {0xFFFFFFFF, 0, L"cat"},             // negative
    };
    for (const Case &c : cases) {
        WriteSettingDword(kLastCategoryValue, c.stored);
        OpenWindow();
        EXPECT_EQ(ComboSelection(IDC_CATEGORY), c.selected) << c.stored;
        ASSERT_EQ(ListRows().size(), 1u);
        EXPECT_EQ(ListRows()[0].source, c.firstSource);
        DestroyWindow(window);
        window = nullptr;
        sqlite3_close(shell.db);
        shell.db = nullptr;
        // 1234 is a sentinel: if ReadSettingDword wrote nothing, the comparison below fails.
        DWORD written = 1234;
        EXPECT_TRUE(ReadSettingDword(kLastCategoryValue, &written));
        // On closing, the window writes the id of the selected category. That is Food's id for
        // index 1 and Animals' id otherwise, stale cases included.
        EXPECT_EQ(written, static_cast<DWORD>(c.selected == 1 ? food : animals))
            << "closing stores the selected category";
    }
}

// Handles the thread's messages until done says so, 30 s at most.
bool PumpUntil(const std::function<bool()> &done)
{
    // The 30-second limit uses unsigned subtraction of GetTickCount values, which stays correct
    // across the counter's wrap.
    for (DWORD start = GetTickCount(); !done() && GetTickCount() - start < 30000;) {
        MSG message;
        // Dispatches everything queued on this thread, so the window's posted work and timers run
        // while the test waits.
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        // Waits up to 100 ms or until input arrives, so the loop neither spins nor lags behind new
        // messages.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
    }
    // Checks again after the loop, so a condition that became true right at the deadline still
    // counts.
    return done();
}

// Started on a store another program holds: the window comes without waiting for the lock, a
// message says why it is empty, and the selectors and the list are filled once the lock is gone.
TEST_F(MainWindowTest, AStoreHeldByAnotherProgramIsShownOnceItCanBeRead)
{
    // The test reads LockWaitEvent as still unset after OpenWindow, as proof that the start did
    // not wait for the lock.
    InstallFaultVfs();
    sqlite3 *db = CreateStore();
    RecordId food = GetOrCreateCategory(db, L"Food");
    InsertPhrase(db, food, 1, 2, L"bread", L"pan");
    sqlite3_close(db);
    ASSERT_TRUE(WriteSettingDword(kLastCategoryValue, static_cast<DWORD>(food)));
    sqlite3 *locker = nullptr;
    ASSERT_EQ(sqlite3_open16(dbPath.c_str(), &locker), SQLITE_OK);
    // BEGIN EXCLUSIVE on a second connection holds the store, so the window can neither read nor
    // write it.
    ASSERT_EQ(sqlite3_exec(locker, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    // Resetting the event first means that only a wait during this start can set it.
    ResetEvent(LockWaitEvent());
    MessageBoxAnswerer ok(IDOK);
    OpenWindow();
    EXPECT_EQ(WaitForSingleObject(LockWaitEvent(), 0), WAIT_TIMEOUT) << "the start waited for the lock";
    EXPECT_EQ(Title(), L"Words - Lingotrove");
    EXPECT_TRUE(ComboTexts(IDC_TARGET_LANGUAGE).empty());
    // The waiting message arrives after OpenWindow returns, so messages are pumped until it has
    // been seen.
    EXPECT_TRUE(PumpUntil([&ok] { return !ok.seen().empty(); }));
    ASSERT_EQ(ok.seen().size(), 1u);
    EXPECT_EQ(ok.seen()[0].text, LoadedString(IDS_STORE_WAITING));
    EXPECT_TRUE(ComboTexts(IDC_SOURCE_LANGUAGE).empty()) << "still held";

    // Committing and closing releases the lock. The window must then fill everything by itself,
    // with no further message (checked at the end).
    sqlite3_exec(locker, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(locker);
    EXPECT_TRUE(PumpUntil([this] { return !ListRows().empty(); }));
    EXPECT_EQ(ComboTexts(IDC_TARGET_LANGUAGE), (std::vector<std::wstring>{L"English", L"Espa\u00F1ol"}));
    EXPECT_EQ(ComboSelection(IDC_TARGET_LANGUAGE), 1);
    EXPECT_EQ(ComboTexts(IDC_SOURCE_LANGUAGE), (std::vector<std::wstring>{L"English", L"Espa\u00F1ol"}));
    EXPECT_EQ(ComboSelection(IDC_SOURCE_LANGUAGE), 0);
    EXPECT_EQ(ComboTexts(IDC_CATEGORY), std::vector<std::wstring>{L"Food"});
    EXPECT_EQ(ComboSelection(IDC_CATEGORY), 0);
    ASSERT_EQ(ListRows().size(), 1u);
    EXPECT_EQ(ListRows()[0].source, L"bread");
    EXPECT_EQ(ok.seen().size(), 1u) << "nothing more said";
}

TEST_F(MainWindowTest, ClosingWithNoCategoryStoresZero)
{
    // The store has no categories. Closing with nothing selected must overwrite the stored 5 with
    // 0.
    WriteSettingDword(kLastCategoryValue, 5);
    OpenWindow();
    DestroyWindow(window);
    window = nullptr;
    DWORD written = 1234;
    EXPECT_TRUE(ReadSettingDword(kLastCategoryValue, &written));
    EXPECT_EQ(written, 0u);
}

TEST(MainWindowTitle, IsTheFileNameWithoutItsLastExtension)
{
    // A plain STATIC window serves only as a target for the title text.
    HWND window = CreateWindowW(L"STATIC", L"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    // 8 + 251 + 3 = 262 characters. Cut to 259, ".db" is lost and no dot remains, so the whole
    // 251-character name becomes the title.
    std::wstring longPath = L"C:\\data\\" + std::wstring(251, L'n') + L".db";   // cut to 259: no extension left
    struct Case { std::wstring path, title; };
    const Case cases[] = {
        {L"C:\\data\\Words.db", L"Words - Lingotrove"},
        {L"C:\\data\\a.b.db", L"a.b - Lingotrove"},
        {L"C:\\data\\noextension", L"noextension - Lingotrove"},
        {L"C:\\d\u00EDas\\\u8A5E\u5EAB.db", L"\u8A5E\u5EAB - Lingotrove"},
        {longPath, std::wstring(251, L'n') + L" - Lingotrove"},
    };
    ASSERT_EQ(longPath.size(), 262u);
    for (const Case &c : cases) {
        SetMainWindowTitle(window, c.path.c_str());
        // 600 characters is more than any expected title here; the longest is 251 + 13 = 264.
        wchar_t title[600] = {};
        GetWindowTextW(window, title, 600);
        EXPECT_EQ(std::wstring(title), c.title);
    }
    DestroyWindow(window);
}

// Values go where a text names them, in any order and as often; nothing else of the text is read
// as a mark, and a value is never filled again.
TEST(FillInserts, PutsEachValueWhereItsNumberStandsAndLeavesTheRest)
{
    struct Case { const wchar_t *text; std::initializer_list<std::wstring> values; const wchar_t *filled; };
    const Case cases[] = {
        {L"{1} - Lingotrove", {L"Words"}, L"Words - Lingotrove"},
        {L"{2} before {1}, {1} again", {L"a", L"b"}, L"b before a, a again"},
        {L"%s%n%d %% %1 {1}", {L"Words"}, L"%s%n%d %% %1 Words"},
        {L"{3} {0} {} {x} {12} {1", {L"a", L"b"}, L"{3} {0} {} {x} {12} {1"},
        {L"{1}-{2}", {L"{2}%s", L"b"}, L"{2}%s-b"},
        {L"no inserts", {}, L"no inserts"},
        {L"{1}", {}, L"{1}"},
        {L"", {L"a"}, L""},
    };
    // {n} takes the n-th value, counting from 1. Anything else stays as written: {0}, {12} beyond
    // the values, {x} and an unclosed {1. A "{2}" inside a value is not filled again.
    for (const Case &c : cases)
        EXPECT_EQ(FillInserts(c.text, c.values), c.filled) << testing::PrintToString(std::wstring(c.text));
}

// A string of the resource module comes whole, however long, and filled.
TEST(ResourceString, IsTheWholeStringFilled)
{
    // A 600-character insert shows the result is not cut to a fixed length. Without values, the
    // format comes back unfilled. An id with no string gives an empty result.
    EXPECT_EQ(ResourceString(IDS_TITLE_FORMAT, {std::wstring(600, L'n')}), std::wstring(600, L'n') + L" - Lingotrove");
    EXPECT_EQ(ResourceString(IDS_TITLE_FORMAT), L"{1} - Lingotrove");
    EXPECT_EQ(ResourceString(0xFFF0, {L"x"}), L"");
}

}  // namespace

namespace {

TEST(KeyboardLayout, UnchangedWhenThePreferredLayoutIsNotInstalled)
{
    HKL layouts[32];
    // Checks up to 32 installed layouts, and stops the test if handle 0xF001540A is among them.
    int count = GetKeyboardLayoutList(32, layouts);
    for (int i = 0; i < count; i++)
        ASSERT_NE(reinterpret_cast<UINT_PTR>(layouts[i]), 0xF001540Au) << "this test needs it absent";
    HKL before = GetKeyboardLayout(0);
    // With that layout absent, the call must leave this thread's layout as it was.
    SelectPreferredKeyboardLayout();
    EXPECT_EQ(GetKeyboardLayout(0), before);
}

}  // namespace
