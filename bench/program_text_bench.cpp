// Prints how long the real program takes to import a CSV file of 100,000 rows of three columns
// through its dialog: from OK in the import dialog to the message that says what was added (the
// windows are looked at every 50 ms). The file and a copy of the program go into the folder given
// as the first argument; the program's settings in this prefix name the store made there.
// Before windows.h, which must follow winsock2.h.
#include "tests/support/program_process.h"

#include <windows.h>
#include <stdio.h>

#include <string>

#include "bench/clock.h"
#include "resources/resource_ids.h"
#include "sqlite3.h"
#include "store/phrase_store.h"

namespace {

constexpr int kRows = 100000;

bool IsImportDialog(HWND window)
{
    return GetDlgItem(window, IDC_TEXT_PREVIEW) != nullptr;
}

bool IsMessage(HWND window)
{
    return GetDlgItem(window, IDOK) != nullptr && GetDlgItem(window, IDC_TEXT_PREVIEW) == nullptr &&
           !IsFileDialog(window);
}

}  // namespace

int wmain(int argc, wchar_t **argv)
{
    if (argc < 2) {
        fwprintf(stderr, L"usage: program_text_bench FOLDER\n");
        return 2;
    }
    std::wstring folder = argv[1];
    std::wstring csv = folder + L"\\rows.csv", store = folder + L"\\Words.db", program = folder + L"\\Lingotrove.exe";
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring built = self;
    built = built.substr(0, built.find_last_of(L'\\') + 1) + L"Lingotrove.exe";
    if (!CopyFileW(built.c_str(), program.c_str(), FALSE))
        return 1;
    // The same rows as text_bench's.
    HANDLE file = CreateFileW(csv.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    std::string text = "category,source,target\n";
    for (int i = 0; i < kRows; i++) {
        std::string n = std::to_string(i);
        text += "Category " + std::to_string(i % 100) + "," +
                (i % 10 == 0 ? "\"a phrase, with a comma " + n + "\"" : "a phrase of everyday length " + n) + "," +
                (i % 17 == 0 ? "\"una frase \"\"citada\"\" " + n + "\"" : "una frase de longitud corriente " + n) + "\n";
    }
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
    DeleteFileW(store.c_str());
    sqlite3_close(OpenPhraseStore(store.c_str(), true));
    if (!StartProgramSettings(store, L"http://127.0.0.1:9"))
        return 1;

    ProgramProcess process;
    if (!process.Start(program, folder))
        return 1;
    PostMessageW(process.window, WM_COMMAND, IDM_IMPORT_TEXT, 0);
    HWND open = process.WaitForDialog(IsFileDialog);
    if (!open)
        return 1;
    if (!SetDlgItemTextW(open, 0x480, csv.c_str()))
        SetDlgItemTextW(open, 0x47C, csv.c_str());
    PostMessageW(open, WM_COMMAND, IDOK, 0);
    HWND dialog = process.WaitForDialog(IsImportDialog);
    if (!dialog)
        return 1;
    double start = Now();
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    HWND said = process.WaitForDialog(IsMessage);
    double seconds = Now() - start;
    std::wstring message = said ? MessageOf(said) : L"";
    if (said)
        PostMessageW(said, WM_COMMAND, IDOK, 0);
    PostMessageW(process.window, WM_COMMAND, IDCANCEL, 0);
    process.WaitForExit(30000);
    bool all = message.find(std::to_wstring(kRows)) != std::wstring::npos;
    printf("text import through the program's dialog, %d rows: %.3f s%s\n", kRows, seconds,
           all ? "" : " (not every row was added)");
    return all ? 0 : 1;
}
