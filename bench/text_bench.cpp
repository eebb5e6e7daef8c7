// Prints how long importing a CSV file of 100,000 rows of three columns (category, source, target)
// takes in-process, from opening the file to the commit, with the growth of the peak private
// memory against the file's size; bench/run times the sqlite3 shell's .import --csv of the same
// file afterwards. The file and the store go into the folder given as the first argument.
#include <windows.h>
#include <psapi.h>
#include <stdio.h>

#include <string>

#include "bench/clock.h"
#include "exchange/text_file.h"
#include "sqlite3.h"
#include "store/phrase_store.h"

namespace {

constexpr int kRows = 100000;

double PeakPrivateMiB()
{
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return counters.PeakPagefileUsage / 1048576.0;
}

// Quoted now and then, as spreadsheets write texts with commas and quotes.
std::string Row(int i)
{
    std::string n = std::to_string(i);
    std::string source = i % 10 == 0 ? "\"a phrase, with a comma " + n + "\"" : "a phrase of everyday length " + n;
    std::string target = i % 17 == 0 ? "\"una frase \"\"citada\"\" " + n + "\"" : "una frase de longitud corriente " + n;
    return "Category " + std::to_string(i % 100) + "," + source + "," + target + "\n";
}

}  // namespace

int wmain(int argc, wchar_t **argv)
{
    if (argc < 2) {
        fwprintf(stderr, L"usage: text_bench FOLDER\n");
        return 2;
    }
    std::wstring folder = argv[1];
    std::wstring csv = folder + L"\\rows.csv", storePath = folder + L"\\Text.db";
    // Written a thousand rows at a time, so that the file costs no memory before the import.
    HANDLE file = CreateFileW(csv.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    std::string text = "category,source,target\n";
    double fileBytes = 0;
    for (int i = 0; i < kRows; i++) {
        text += Row(i);
        if (i % 1000 == 999 || i == kRows - 1) {
            DWORD written = 0;
            WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
            fileBytes += written;
            text.clear();
        }
    }
    CloseHandle(file);
    double fileMiB = fileBytes / 1048576.0;
    {
        // How much of it is reading: every record, parsed, stored nowhere.
        double parseStart = Now();
        TextReader reader;
        TextFailure failure;
        reader.Open(csv, &failure);
        RecordParser parser = {&reader, L','};
        TextRecord record;
        int line, records = 0;
        while (ReadRecord(&parser, &record, &failure, &line))
            records++;
        printf("reading the %d records alone: %.3f s\n", records, Now() - parseStart);
    }
    DeleteFileW(storePath.c_str());
    sqlite3 *db = OpenPhraseStore(storePath.c_str(), true);
    if (!db)
        return 1;

    double before = PeakPrivateMiB();
    double start = Now();
    TextReader reader;
    TextFailure failure;
    if (!reader.Open(csv, &failure))
        return 1;
    TextDirectives directives;
    RecordParser parser = {&reader, L'\t'};
    ReadDirectives(&reader, &parser, &directives);
    TextImportSettings settings;
    settings.separator = SniffSeparator(&reader, directives);
    settings.headings = true;
    settings.columns = {1, 2, 0, -1, -1};
    settings.defaultCategory = L"Imported";
    settings.skipHeld = GetEnvironmentVariableW(L"NOSKIP", nullptr, 0) == 0;
    settings.sourceLanguageId = 1;
    settings.targetLanguageId = 2;
    TextImportCounts counts;
    int line = 0, cause = 0;
    int added = ImportTextRecords(db, &reader, directives, settings, &counts, &failure, &line, &cause);
    double seconds = Now() - start;
    sqlite3_close(db);
    double peak = PeakPrivateMiB();
    printf("text import, %d rows of CSV: %.3f s (%d pairs added); peak private memory %.1f MiB (%.1f MiB before), "
           "the file being %.1f MiB\n",
           kRows, seconds, added, peak, before, fileMiB);
    return added == kRows ? 0 : 1;
}
