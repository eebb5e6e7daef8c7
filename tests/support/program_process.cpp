// Starting the real program and finding its window.
#include "tests/support/program_process.h"

#include <cwchar>
#include <commctrl.h>
#include <shlwapi.h>

#include "common/settings.h"

namespace {

// Filled by FindVisibleWindow during EnumWindows: the process looked for, then the first visible
// top-level window it owns, or null.
struct Search {
    DWORD process;
    HWND window;
};

BOOL CALLBACK FindVisibleWindow(HWND window, LPARAM lParam)
{
    Search *search = reinterpret_cast<Search *>(lParam);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == search->process && IsWindowVisible(window)) {
        search->window = window;
        // Returning FALSE ends the enumeration at the first match.
        return FALSE;
    }
    return TRUE;
}

// Like Search, with a predicate the caller passes to pick which dialog counts.
struct Found {
    DWORD process;
    bool (*wanted)(HWND);
    HWND window;
};

BOOL CALLBACK FindWanted(HWND window, LPARAM parameter)
{
    Found *found = reinterpret_cast<Found *>(parameter);
    DWORD owner = 0;
    wchar_t className[32] = {};
    GetWindowThreadProcessId(window, &owner);
    GetClassNameW(window, className, 32);
    // "#32770" is the system dialog class. Requiring an owner leaves out unowned top-level
    // windows, and wanted runs only when the cheaper tests pass.
    if (owner == found->process && IsWindowVisible(window) && wcscmp(className, L"#32770") == 0 &&
        GetWindow(window, GW_OWNER) && found->wanted(window)) {
        found->window = window;
        return FALSE;
    }
    return TRUE;
}

HWND FindDialog(DWORD processId, bool (*wanted)(HWND))
{
    Found found = {processId, wanted, nullptr};
    EnumWindows(FindWanted, reinterpret_cast<LPARAM>(&found));
    return found.window;
}

}  // namespace

std::wstring BuiltFile(const std::wstring &fromBuild)
{
    wchar_t built[MAX_PATH] = {};
    // The running test program's path; its file name is removed and two folders are climbed, so
    // "X\a\b\t.exe" with "bin\Lingotrove.exe" gives "X\a\b\..\..\bin\Lingotrove.exe", which is
    // X\bin\Lingotrove.exe.
    GetModuleFileNameW(nullptr, built, MAX_PATH);
    PathRemoveFileSpecW(built);
    return std::wstring(built) + L"\\..\\..\\" + fromBuild;
}

static bool CopyFromBuild(const std::wstring &fromBuild, const std::wstring &target)
{
    // FALSE lets the copy overwrite a target that already exists.
    return CopyFileW(BuiltFile(fromBuild).c_str(), target.c_str(), FALSE) != 0;
}

std::wstring CopyBuiltProgram(const std::wstring &folder)
{
    std::wstring program = folder + L"\\Lingotrove.exe";
    return CopyFromBuild(L"bin\\Lingotrove.exe", program) ? program : std::wstring();
}

bool StartProgramSettings(const std::wstring &store, const std::wstring &serviceBase)
{
    // The whole key is removed first so no value from an earlier run survives; the && chain stops
    // at the first step that fails.
    RegDeleteTreeW(HKEY_CURRENT_USER, kSettingsKey);
    return CanReadSettings() && WriteSettingText(kLastDatabaseValue, store.c_str()) &&
           WriteSettingText(L"TranslateEndpoint", serviceBase.c_str()) &&
           WriteSettingText(L"SpeechEndpoint", serviceBase.c_str());
}

ProgramProcess::~ProgramProcess()
{
    // info starts zeroed, so a process that never started is skipped. A zero wait only checks
    // whether the process still runs; the handles are closed in both cases.
    if (info.hProcess) {
        if (WaitForSingleObject(info.hProcess, 0) == WAIT_TIMEOUT)
            TerminateProcess(info.hProcess, 1);
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
    }
}

bool ProgramProcess::Start(const std::wstring &program, const std::wstring &folder)
{
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    // CreateProcessW may write into its command line, so it gets a writable copy; the quotes keep
    // a path with spaces as one argument.
    std::wstring command = L"\"" + program + L"\"";
    if (!CreateProcessW(program.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                        &startup, &info))
        return false;
    // Any result but 0, a timeout or a failure, makes Start fail; the handles stay in info for the
    // destructor.
    if (WaitForInputIdle(info.hProcess, 60000) != 0)
        return false;
    // The first visible top-level window of the process that EnumWindows reaches is taken as the
    // main window.
    Search search = {info.dwProcessId, nullptr};
    EnumWindows(FindVisibleWindow, reinterpret_cast<LPARAM>(&search));
    window = search.window;
    return window != nullptr;
}

DWORD ProgramProcess::WaitForExit(DWORD milliseconds)
{
    // A timeout and a failed wait both give STILL_ACTIVE, and so does a failed GetExitCodeProcess,
    // since code starts as that value.
    if (WaitForSingleObject(info.hProcess, milliseconds) != WAIT_OBJECT_0)
        return STILL_ACTIVE;
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(info.hProcess, &code);
    return code;
}

void ProgramTest::SetUp()
{
    // Each test gets its own copy of the program in its fresh folder.
    program = CopyBuiltProgram(folder.path);
    ASSERT_FALSE(program.empty());
}

void ProgramTest::TearDown()
{
    // Removes the settings that StartProgramSettings or the program wrote, so the next test starts
    // without them.
    RegDeleteTreeW(HKEY_CURRENT_USER, kSettingsKey);
}

bool ProgramTest::CopyBuilt(const std::wstring &fromBuild, const std::wstring &name)
{
    return CopyFromBuild(fromBuild, folder.File(name));
}

HWND ProgramProcess::WaitForDialog(bool (*wanted)(HWND), DWORD every) const
{
    HWND found = nullptr;
    // The lambda stores each search in found. When WaitUntil gives up it calls done() once more,
    // so found holds that last search, null if nothing came.
    WaitUntil([&] { return (found = FindDialog(info.dwProcessId, wanted)) != nullptr; }, every);
    return found;
}

std::wstring TextOf(HWND window)
{
    LRESULT length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
    // A zero or negative length counts as 0. The extra unit is the terminator that WM_GETTEXT
    // counts in its buffer size.
    std::wstring text(static_cast<size_t>(length > 0 ? length : 0) + 1, L'\0');
    SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(&text[0]));
    // Trims to the text actually copied, in case it was shorter than the length reported first.
    text.resize(wcslen(text.c_str()));
    return text;
}

std::wstring MessageOf(HWND box)
{
    HWND text = GetDlgItem(box, 0xFFFF);
    return TextOf(text ? text : GetDlgItem(box, 100));
}

bool WaitUntil(const std::function<bool()> &done, DWORD every)
{
    // Unsigned subtraction keeps the elapsed time right across a GetTickCount wrap. After 60000 ms
    // done() is tried one last time.
    for (DWORD start = GetTickCount(); !done(); Sleep(every))
        if (GetTickCount() - start > 60000)
            return done();
    return true;
}

bool WaitUntilGone(HWND window)
{
    return WaitUntil([window] { return !IsWindow(window); });
}

std::wstring ListCellText(const ProgramProcess &process, HWND list, int row, int column)
{
    // The item and its text buffer live in the program's memory, where the list writes.
    const size_t units = 512;
    // The list reads the item and writes the text in its own process, so both live there: the
    // LVITEMW first, then 512 wide characters (units * 2 bytes) right after it.
    char *remote = static_cast<char *>(VirtualAllocEx(process.info.hProcess, nullptr, sizeof(LVITEMW) + units * 2,
                                                      MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    if (!remote)
        return std::wstring();
    LVITEMW item = {};
    item.iSubItem = column;
    item.pszText = reinterpret_cast<wchar_t *>(remote + sizeof(LVITEMW));
    item.cchTextMax = static_cast<int>(units);
    std::wstring text(units, L'\0');
    // Each step must succeed in turn, or the result is empty. wcsnlen stops at 512 units even if
    // no terminator came back.
    if (WriteProcessMemory(process.info.hProcess, remote, &item, sizeof item, nullptr) &&
        SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(remote)) >= 0 &&
        ReadProcessMemory(process.info.hProcess, remote + sizeof(LVITEMW), &text[0], units * 2, nullptr))
        text.resize(wcsnlen(text.c_str(), units));
    else
        text.clear();
    // The remote block is released on both paths.
    VirtualFreeEx(process.info.hProcess, remote, 0, MEM_RELEASE);
    return text;
}

bool IsFileDialog(HWND window)
{
    return GetDlgItem(window, 0x470) != nullptr;
}

void ChooseFile(HWND fileDialog, const std::wstring &path)
{
    // The name is an edit (edt1) in one dialog template and a combo box (cmb13) in another.
    if (!SetDlgItemTextW(fileDialog, 0x480, path.c_str()))
        SetDlgItemTextW(fileDialog, 0x47C, path.c_str());
    // Posted, not sent: this returns without waiting for the dialog to act or close.
    PostMessageW(fileDialog, WM_COMMAND, IDOK, 0);
}
