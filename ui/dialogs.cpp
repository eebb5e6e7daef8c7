// Resource module, dialog icon, file dialogs, combo selection, program folder, filled strings.
#include "ui/dialogs.h"

#include <commdlg.h>
#include <shlwapi.h>

#include <string>

#include "common/settings.h"
#include "resources/resource_ids.h"

namespace {

// DarkMode.dll from the program's folder, else from the system's folders; never from the
// current folder or PATH, where a file dialog or a download may have left a file of that name.
HMODULE LoadDarkModeLibrary()
{
    wchar_t folders[3][MAX_PATH] = {};
    GetProgramFolder(folders[0]);
    UINT system = GetSystemDirectoryW(folders[1], MAX_PATH);
    UINT windows = GetWindowsDirectoryW(folders[2], MAX_PATH);
    if (system >= MAX_PATH)
        folders[1][0] = 0;
    if (windows >= MAX_PATH)
        folders[2][0] = 0;
    for (const wchar_t *folder : folders) {
        wchar_t path[MAX_PATH];
        if (folder[0] == 0 || !PathCombineW(path, folder, L"DarkMode.dll") ||
            GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES)
            continue;
        // Its own libraries are looked for beside it first.
        if (HMODULE module = LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH))
            return module;
    }
    return nullptr;
}

// The program's own path with ".mui" after it, or an empty text when the path does not fit.
std::wstring BesidePath()
{
    wchar_t path[MAX_PATH + 8];
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::wstring(path) + L".mui" : std::wstring();
}

}  // namespace

std::wstring ResourceModuleBesideProgram()
{
    std::wstring beside = BesidePath();
    return !beside.empty() && GetFileAttributesW(beside.c_str()) != INVALID_FILE_ATTRIBUTES ? beside : std::wstring();
}

HMODULE GetResourceModule()
{
    // Loaded once and kept to the end: a module mapped as a data file is not found again by
    // name, so each load would map the file anew.
    static HMODULE translated = nullptr;
    static bool looked = false;
    HMODULE module = translated;
    if (!looked) {
        looked = true;
        // The module beside the program first, as installs before the language setting have it;
        // then the English one in the folder "en" when the user chose English.
        std::wstring beside = BesidePath();
        if (!beside.empty()) {
            std::wstring english = beside;
            size_t slash = english.find_last_of(L'\\');
            english.insert(slash == std::wstring::npos ? 0 : slash + 1, L"en\\");
            wchar_t language[8] = {};
            ReadSettingText(kLanguageValue, language, 8);
            // Not chosen yet: English when the installer carried over the English feature of the
            // version before (it notes that as "1"), kept as the choice from then on, since the
            // next upgrade finds no English feature to note.
            DWORD size = sizeof language;
            if (language[0] == 0 && RegGetValueW(HKEY_CURRENT_USER, L"Software\\OKU\\Lingotrove\\Installer",
                                                 L"EnglishBefore", RRF_RT_REG_SZ, nullptr, language, &size) == ERROR_SUCCESS &&
                lstrcmpW(language, L"1") == 0) {
                lstrcpyW(language, L"en");
                WriteSettingText(kLanguageValue, language);
            }
            for (const std::wstring &candidate : {beside, english}) {
                if (module || (candidate == english && lstrcmpiW(language, L"en") != 0) ||
                    GetFileAttributesW(candidate.c_str()) == INVALID_FILE_ATTRIBUTES)
                    continue;
                module = GetModuleHandleW(candidate.c_str());
                if (!module)
                    module = LoadLibraryExW(candidate.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
            }
            translated = module;
        }
    }
    if (!module)
        module = GetModuleHandleW(nullptr);

    // An optional helper library; its export 1 runs once, when it is first loaded. It is never
    // freed, so later calls find it loaded and skip this.
    if (!GetModuleHandleW(L"DarkMode.dll")) {
        if (HMODULE dark = LoadDarkModeLibrary()) {
            typedef void (WINAPI *Export1)();
            if (Export1 start = reinterpret_cast<Export1>(
                    reinterpret_cast<void *>(GetProcAddress(dark, MAKEINTRESOURCEA(1)))))
                start();
        }
    }
    return module;
}

void SetDialogIcon(HWND dialog)
{
    HICON icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_PROGRAM));
    SendMessageW(dialog, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    PostMessageW(dialog, WM_UPDATEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEACCEL), 0);
}

BOOL AskFileName(HWND owner, wchar_t *fileName, BOOL save, const wchar_t *defaultExtension,
                 UINT filterId)
{
    fileName[0] = 0;
    wchar_t filter[256] = {};
    LoadStringW(GetResourceModule(), filterId, filter, 255);
    for (wchar_t *p = filter; *p != 0; p++)
        if (*p == L'|')
            *p = 0;

    OPENFILENAMEW dialog = {};
    dialog.lStructSize = sizeof dialog;   // 88 bytes
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filter;
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = fileName;
    dialog.nMaxFile = MAX_PATH;
    dialog.lpstrDefExt = defaultExtension;
    dialog.Flags = OFN_NONETWORKBUTTON | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY |
                   OFN_OVERWRITEPROMPT;
    return save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog);
}

void ShowErrorMessage(HWND window, UINT stringId, const wchar_t *detail, const wchar_t *caption)
{
    wchar_t title[128] = {};
    if (!caption) {
        GetWindowTextW(window, title, 128);
        caption = title;
    }
    wchar_t message[128] = {};
    LoadStringW(GetResourceModule(), stringId, message, 128);
    std::wstring text = message;
    if (detail)
        text = text + L"\n" + detail;
    MessageBoxW(window, text.c_str(), caption, MB_ICONERROR);
}

void ShowTextMessage(HWND window, UINT stringId, const wchar_t *text, const wchar_t *caption)
{
    wchar_t title[128] = {};
    if (!caption) {
        GetWindowTextW(window, title, 128);
        caption = title;
    }
    std::wstring message = ResourceString(stringId, {text});
    MessageBoxW(window, message.c_str(), caption, MB_OK | MB_ICONINFORMATION);
}

LPARAM GetComboSelectionData(HWND dialog, int controlId)
{
    LRESULT index = SendDlgItemMessageW(dialog, controlId, CB_GETCURSEL, 0, 0);
    if (index == CB_ERR)
        return 0;
    return SendDlgItemMessageW(dialog, controlId, CB_GETITEMDATA, index, 0);
}

std::wstring FillInserts(const std::wstring &text, std::initializer_list<std::wstring> values)
{
    std::wstring filled;
    for (size_t i = 0; i < text.size(); i++) {
        size_t number = i + 2 < text.size() && text[i] == L'{' && text[i + 2] == L'}' && text[i + 1] >= L'1' &&
                                text[i + 1] <= L'9'
                            ? static_cast<size_t>(text[i + 1] - L'0')
                            : 0;
        if (number == 0 || number > values.size()) {
            filled += text[i];
            continue;
        }
        filled += values.begin()[number - 1];
        i += 2;
    }
    return filled;
}

std::wstring ResourceString(UINT stringId, std::initializer_list<std::wstring> values)
{
    // With a length of 0 LoadStringW points at the string in the module instead of copying it:
    // resource strings are counted, not terminated.
    const wchar_t *text = nullptr;
    int length = LoadStringW(GetResourceModule(), stringId, reinterpret_cast<wchar_t *>(&text), 0);
    return FillInserts(length > 0 && text ? std::wstring(text, static_cast<size_t>(length)) : std::wstring(), values);
}

void GetProgramFolder(wchar_t *folder)
{
    DWORD length = GetModuleFileNameW(nullptr, folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        folder[0] = 0;
    PathRemoveFileSpecW(folder);
}

std::wstring ControlText(HWND window)
{
    int length = GetWindowTextLengthW(window);
    std::wstring text(static_cast<size_t>(length > 0 ? length : 0) + 1, L'\0');
    int copied = GetWindowTextW(window, &text[0], static_cast<int>(text.size()));
    text.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
    return text;
}

std::wstring DialogItemText(HWND dialog, int controlId)
{
    return ControlText(GetDlgItem(dialog, controlId));
}
