// What the package round trip (tests/packaging/round_trip.sh) asks of an installed or unpacked
// Lingotrove, from inside the Wine prefix. One check per run; on failure it says why on stderr
// and exits 1.
//   install_check run PROGRAM             starts PROGRAM (in install_check's current folder, so that
//                                         the store must be found beside the program, not there),
//                                         sees its main window and Default.db beside it, ends it
//                                         with Escape
//   install_check add-category DB NAME    adds category NAME to the store DB
//   install_check has-category DB NAME    the store DB holds category NAME
//   install_check settings-kept           the program's settings key holds "LastCategory" (which
//                                         the program writes as it ends)
//   install_check products VERSION|none   Apps & features lists exactly one "Lingotrove" (by
//                                         OKU, of VERSION, with its folder and its help, about
//                                         and readme links to the README.txt there), or none
//   install_check interface PROGRAM en|zh starts PROGRAM and sees its Categories dialog titled in
//                                         that language (English: no CJK character), ends it
//   install_check switch PROGRAM          starts PROGRAM, gives its command 126 (the interface
//                                         language from the next start), ends it
#include "tests/support/program_process.h"

#include <stdio.h>

#include <string>
#include <vector>

#include "common/settings.h"
#include "resources/resource_ids.h"
#include "sqlite3.h"
#include "store/phrase_store.h"
#include "tests/support/temp_folder.h"

namespace {

int Fail(const wchar_t *what, const std::wstring &detail)
{
    fwprintf(stderr, L"install_check: %ls: %ls\n", what, detail.c_str());
    return 1;
}

std::wstring FolderOf(const std::wstring &path)
{
    return path.substr(0, path.find_last_of(L'\\'));
}

int Run(const std::wstring &program)
{
    std::wstring folder = FolderOf(program);
    wchar_t current[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, current);
    ProgramProcess process;
    if (!process.Start(program, current))
        return Fail(L"no main window", program);
    wchar_t title[128] = {};
    GetWindowTextW(process.window, title, 128);
    if (std::wstring(title) != L"Default - Lingotrove")
        return Fail(L"unexpected main window title", title);
    if (!FileExists(folder + L"\\Default.db"))
        return Fail(L"no Default.db beside the program", folder);
    HWND focus = GetDlgItem(process.window, 20);
    PostMessageW(focus, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
    PostMessageW(focus, WM_KEYUP, VK_ESCAPE, 0xC0010001);
    DWORD code = process.WaitForExit(60000);
    if (code != 0)
        return Fail(L"the program did not end with 0", std::to_wstring(code));
    return 0;
}

int AddCategory(const std::wstring &store, const std::wstring &name)
{
    sqlite3 *db = OpenPhraseStore(store.c_str(), false);
    if (!db)
        return Fail(L"cannot open the store", store);
    int id = GetOrCreateCategory(db, name.c_str());
    sqlite3_close(db);
    return id ? 0 : Fail(L"cannot add the category", name);
}

int HasCategory(const std::wstring &store, const std::wstring &name)
{
    if (!FileExists(store))
        return Fail(L"the store is gone", store);
    sqlite3 *db = OpenPhraseStore(store.c_str(), false);
    if (!db)
        return Fail(L"cannot open the store", store);
    sqlite3_stmt *statement = nullptr;
    int found = 0;
    if (sqlite3_prepare16_v2(db, L"SELECT COUNT(*) FROM CATEGORY WHERE DESCRIPTION=?", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_bind_text16(statement, 1, name.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        found = sqlite3_column_int(statement, 0);
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return found == 1 ? 0 : Fail(L"the category is not in the store", name);
}

int SettingsKept()
{
    HKEY key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return Fail(L"the settings key is gone", kSettingsKey);
    DWORD size = 0;
    LONG read = RegQueryValueExW(key, kLastCategoryValue, nullptr, nullptr, nullptr, &size);
    RegCloseKey(key);
    return read == ERROR_SUCCESS ? 0 : Fail(L"the settings lost", kLastCategoryValue);
}

struct Product {
    std::wstring where, version, publisher, location, help, about, readme;
};

std::wstring ReadText(HKEY key, const wchar_t *name)
{
    wchar_t text[256] = {};
    DWORD size = sizeof text - sizeof(wchar_t);
    if (RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE *>(text), &size) != ERROR_SUCCESS)
        return L"";
    return text;
}

// Every Apps & features entry named Lingotrove, per user or per machine (Wine writes a per-user
// product's entry under HKLM), in either registry view.
std::vector<Product> FindProducts()
{
    const wchar_t *uninstall = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
    struct Place { HKEY root; REGSAM view; const wchar_t *name; };
    const Place places[] = {{HKEY_CURRENT_USER, 0, L"HKCU"},
                            {HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY, L"HKLM"},
                            {HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY, L"HKLM (32-bit view)"}};
    std::vector<Product> found;
    std::vector<std::wstring> seen;
    for (const Place &place : places) {
        HKEY list;
        if (RegOpenKeyExW(place.root, uninstall, 0, KEY_READ | place.view, &list) != ERROR_SUCCESS)
            continue;
        wchar_t name[256];
        for (DWORD i = 0;; i++) {
            DWORD units = 256;
            if (RegEnumKeyExW(list, i, name, &units, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
                break;
            HKEY entry;
            if (RegOpenKeyExW(list, name, 0, KEY_READ | place.view, &entry) != ERROR_SUCCESS)
                continue;
            std::wstring where = std::wstring(place.root == HKEY_CURRENT_USER ? L"HKCU" : L"HKLM") + L"\\" + name;
            // Both views of HKLM are one key on a 32-bit system.
            bool again = false;
            for (const std::wstring &earlier : seen)
                again = again || earlier == where;
            if (ReadText(entry, L"DisplayName") == L"Lingotrove" && !again) {
                seen.push_back(where);
                found.push_back({std::wstring(place.name) + L"\\" + name, ReadText(entry, L"DisplayVersion"),
                                 ReadText(entry, L"Publisher"), ReadText(entry, L"InstallLocation"),
                                 ReadText(entry, L"HelpLink"), ReadText(entry, L"URLInfoAbout"),
                                 ReadText(entry, L"Readme")});
            }
            RegCloseKey(entry);
        }
        RegCloseKey(list);
    }
    return found;
}

int Products(const std::wstring &version)
{
    std::vector<Product> found = FindProducts();
    std::wstring listed;
    for (const Product &product : found)
        listed += product.where + L" " + product.version + L" " + product.publisher + L"; ";
    if (version == L"none")
        return found.empty() ? 0 : Fail(L"still listed", listed);
    if (found.size() != 1)
        return Fail(L"not listed exactly once", listed);
    const Product &product = found[0];
    if (product.version != version || product.publisher != L"OKU")
        return Fail(L"listed with another version or publisher", listed);
    // Where it is installed, and its help, about and readme links to the guide installed with it.
    std::wstring folder = product.location;
    if (folder.empty() || folder.back() != L'\\')
        folder += L'\\';
    if (GetFileAttributesW((folder + L"Lingotrove.exe").c_str()) == INVALID_FILE_ATTRIBUTES)
        return Fail(L"no program where InstallLocation says", product.location);
    std::wstring guide = folder + L"README.txt";
    for (const std::wstring &link : {product.help, product.about, product.readme})
        if (link != guide)
            return Fail(L"a help, about or readme link is not the installed README.txt", link);
    if (GetFileAttributesW(guide.c_str()) == INVALID_FILE_ATTRIBUTES)
        return Fail(L"the README.txt linked to is missing", guide);
    return 0;
}

bool IsCategoriesDialog(HWND window)
{
    return GetDlgItem(window, IDC_SETTINGS_LIST) != nullptr;
}

bool IsMessageBox(HWND window)
{
    return GetDlgItem(window, IDOK) != nullptr && !IsCategoriesDialog(window);
}

// Starts the program, runs what on it, and ends it with the close box's command.
int WithProgram(const std::wstring &program, int (*what)(ProgramProcess &process, const std::wstring &argument),
                const std::wstring &argument)
{
    wchar_t current[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, current);
    ProgramProcess process;
    if (!process.Start(program, current))
        return Fail(L"no main window", program);
    int result = what(process, argument);
    PostMessageW(process.window, WM_COMMAND, IDCANCEL, 0);
    DWORD code = process.WaitForExit(60000);
    if (result == 0 && code != 0)
        return Fail(L"the program did not end with 0", std::to_wstring(code));
    return result;
}

int SeeInterface(ProgramProcess &process, const std::wstring &language)
{
    PostMessageW(process.window, WM_COMMAND, IDM_CATEGORY_SETTINGS, 0);
    HWND dialog = process.WaitForDialog(IsCategoriesDialog);
    if (!dialog)
        return Fail(L"no Categories dialog", language);
    std::wstring title = TextOf(dialog);
    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    WaitUntilGone(dialog);
    bool cjk = false;
    for (wchar_t c : title)
        cjk = cjk || (c >= 0x3000 && c <= 0x9FFF);
    if (cjk != (language == L"zh"))
        return Fail(L"the Categories dialog is titled in another language", title);
    return 0;
}

int SwitchInterface(ProgramProcess &process, const std::wstring &)
{
    PostMessageW(process.window, WM_COMMAND, IDM_INTERFACE_LANGUAGE, 0);
    HWND box = process.WaitForDialog(IsMessageBox);
    if (!box)
        return Fail(L"nothing said after command", L"126");
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    WaitUntilGone(box);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t **argv)
{
    std::vector<std::wstring> args(argv + 1, argv + argc);
    if (args.size() == 2 && args[0] == L"run")
        return Run(args[1]);
    if (args.size() == 3 && args[0] == L"add-category")
        return AddCategory(args[1], args[2]);
    if (args.size() == 3 && args[0] == L"has-category")
        return HasCategory(args[1], args[2]);
    if (args.size() == 1 && args[0] == L"settings-kept")
        return SettingsKept();
    if (args.size() == 2 && args[0] == L"products")
        return Products(args[1]);
    if (args.size() == 3 && args[0] == L"interface" && (args[2] == L"en" || args[2] == L"zh"))
        return WithProgram(args[1], SeeInterface, args[2]);
    if (args.size() == 2 && args[0] == L"switch")
        return WithProgram(args[1], SwitchInterface, L"");
    return Fail(L"usage", L"run|add-category|has-category|settings-kept|products|interface|switch ...");
}
