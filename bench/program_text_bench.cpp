// Prints how long the real program takes to import a CSV file of 100,000 rows of three columns
// through its dialog, end to end: from OK in the import dialog to the message that says what was
// added (the median of three imports, each into a new store, the windows looked at every 5 ms);
// then how long the sqlite3 shell built beside it takes to .import --csv the same file into a
// plain table (the median of five, timed inside the shell by SQLite's own clock, so that the
// shell's start is not counted), and the ratio of the two. The file, the stores and a copy of the
// program go into the folder given as the first argument; the program's settings in this prefix
// name the store made there.
// Before windows.h, which must follow winsock2.h.
#include "tests/support/program_process.h"

#include <windows.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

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

// The same rows as text_bench's.
bool WriteRows(const std::wstring &csv)
{
    std::string text = "category,source,target\n";
    for (int i = 0; i < kRows; i++) {
        std::string n = std::to_string(i);
        text += "Category " + std::to_string(i % 100) + "," +
                (i % 10 == 0 ? "\"a phrase, with a comma " + n + "\"" : "a phrase of everyday length " + n) + "," +
                (i % 17 == 0 ? "\"una frase \"\"citada\"\" " + n + "\"" : "una frase de longitud corriente " + n) + "\n";
    }
    HANDLE file = CreateFileW(csv.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    bool whole = file != INVALID_HANDLE_VALUE && WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written,
                                                           nullptr) && written == text.size();
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    return whole;
}

// Seconds from OK in the program's import dialog to its summary, with the number of pairs it says
// it added checked; a negative number when something failed.
double ImportThroughProgram(const std::wstring &program, const std::wstring &folder, const std::wstring &csv)
{
    std::wstring store = folder + L"\\Words.db";
    DeleteFileW(store.c_str());
    sqlite3_close(OpenPhraseStore(store.c_str(), true));
    if (!StartProgramSettings(store, L"http://127.0.0.1:9"))
        return -1;
    ProgramProcess process;
    if (!process.Start(program, folder))
        return -1;
    PostMessageW(process.window, WM_COMMAND, IDM_IMPORT_TEXT, 0);
    HWND open = process.WaitForDialog(IsFileDialog);
    if (!open)
        return -1;
    ChooseFile(open, csv);
    HWND dialog = process.WaitForDialog(IsImportDialog);
    if (!dialog)
        return -1;
    double start = Now();
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    HWND said = process.WaitForDialog(IsMessage, 5);
    double seconds = Now() - start;
    std::wstring message = said ? MessageOf(said) : L"";
    if (said)
        PostMessageW(said, WM_COMMAND, IDOK, 0);
    PostMessageW(process.window, WM_COMMAND, IDCANCEL, 0);
    process.WaitForExit(30000);
    return message.find(std::to_wstring(kRows)) != std::wstring::npos ? seconds : -1;
}

// Seconds the shell's .import --csv of csv into a new plain table takes, by SQLite's clock before
// and after it; negative when the shell could not be run. The shell reads its commands from a file
// and writes the times to another: no handle of this process is handed to it.
double ImportThroughShell(const std::wstring &shell, const std::wstring &folder, const std::wstring &csv, int run)
{
    std::wstring name = folder + L"\\shell" + std::to_wstring(run);
    std::wstring database = name + L".db", commands = name + L".sql", out = name + L".out";
    DeleteFileW(database.c_str());
    auto narrow = [](const std::wstring &path) { return std::string(path.begin(), path.end()); };
    std::string clock = "SELECT printf('%.6f', (julianday('now') - 2440587.5) * 86400);\n";
    std::string script = ".mode list\n.headers off\n.output '" + narrow(out) + "'\n" + clock + "CREATE TABLE phrase(category, source, target);\n" +
                         ".import --csv --skip 1 '" + narrow(csv) + "' phrase\n" + clock + ".output\n";
    HANDLE file = CreateFileW(commands.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, script.data(), static_cast<DWORD>(script.size()), &written, nullptr);
    CloseHandle(file);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    std::wstring command = L"\"" + shell + L"\" \"" + database + L"\" \".read '" + commands + L"'\"";
    bool ran = CreateProcessW(shell.c_str(), &command[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                              folder.c_str(), &startup, &info) &&
               WaitForSingleObject(info.hProcess, 120000) == WAIT_OBJECT_0;
    if (info.hProcess) {
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
    }
    if (!ran)
        return -1;
    std::string times(64, '\0');
    file = CreateFileW(out.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    DWORD read = 0;
    ReadFile(file, &times[0], static_cast<DWORD>(times.size() - 1), &read, nullptr);
    CloseHandle(file);
    double before = 0, after = 0;
    return sscanf(times.c_str(), "%lf %lf", &before, &after) == 2 ? after - before : -1;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int wmain(int argc, wchar_t **argv)
{
    if (argc < 2) {
        fwprintf(stderr, L"usage: program_text_bench FOLDER\n");
        return 2;
    }
    std::wstring folder = argv[1];
    std::wstring csv = folder + L"\\rows.csv", program = folder + L"\\Lingotrove.exe";
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring bin = self;
    bin = bin.substr(0, bin.find_last_of(L'\\') + 1);
    if (!CopyFileW((bin + L"Lingotrove.exe").c_str(), program.c_str(), FALSE) || !WriteRows(csv))
        return 1;

    std::vector<double> ours, shell;
    for (int run = 0; run < 3; run++) {
        double seconds = ImportThroughProgram(program, folder, csv);
        if (seconds < 0) {
            printf("text import through the program's dialog, %d rows: not every row was added\n", kRows);
            return 1;
        }
        ours.push_back(seconds);
    }
    for (int run = 0; run < 5; run++) {
        double seconds = ImportThroughShell(bin + L"sqlite3_shell.exe", folder, csv, run);
        if (seconds > 0)
            shell.push_back(seconds);
    }
    printf("text import through the program's dialog, %d rows: %.3f s (median of %zu: %.3f to %.3f s)\n", kRows,
           Median(ours), ours.size(), *std::min_element(ours.begin(), ours.end()),
           *std::max_element(ours.begin(), ours.end()));
    if (shell.empty()) {
        printf("the sqlite3 shell's .import could not be timed\n");
        return 0;
    }
    printf("sqlite3 shell .import --csv of the same file into a plain table: %.3f s (median of %zu); through the "
           "dialog the import takes %.2f times as long\n",
           Median(shell), shell.size(), Median(ours) / Median(shell));
    return 0;
}
