// Prints how long a checked backup of a store of 100,000 pairs takes (the copy, its quick_check
// and its rename; the median of five), and how long restoring it into the open store takes. The
// store is written to the folder given as the first argument (bench/run times the sqlite3 shell's
// .backup of that same file afterwards), or to a temporary one.
#include <windows.h>
#include <stdio.h>

#include <algorithm>
#include <string>
#include <vector>

#include "backup/backups.h"
#include "bench/clock.h"
#include "sqlite3.h"
#include "store/phrase_store.h"
#include "store/statement.h"

namespace {

constexpr int kPairs = 100000;
constexpr int kRuns = 5;

double Median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void RemoveBackups(const std::wstring &store)
{
    for (const BackupFile &backup : ListBackups(store))
        DeleteFileW(backup.path.c_str());
}

}  // namespace

int wmain(int argc, wchar_t **argv)
{
    wchar_t folder[MAX_PATH];
    if (argc > 1) {
        lstrcpynW(folder, argv[1], MAX_PATH);
    } else {
        GetTempPathW(MAX_PATH, folder);
        lstrcatW(folder, L"lingotrove-backup-bench");
    }
    CreateDirectoryW(folder, nullptr);
    std::wstring store = std::wstring(folder) + L"\\Backed.db";
    DeleteFileW(store.c_str());
    sqlite3 *db = OpenPhraseStore(store.c_str(), true);
    if (!db) {
        fwprintf(stderr, L"cannot create %ls\n", store.c_str());
        return 1;
    }
    // Pairs of everyday length in a hundred categories, as a learner's store of years holds them.
    RunWriteTransaction(db, [&] {
        std::vector<RecordId> categories;
        for (int i = 0; i < 100; i++)
            categories.push_back(GetOrCreateCategory(db, (L"Category " + std::to_wstring(i)).c_str()));
        PhraseInserter inserter;
        BeginPhraseInserts(db, &inserter);
        for (int i = 0; i < kPairs; i++) {
            std::wstring source = L"a phrase of everyday length number " + std::to_wstring(i);
            std::wstring target = L"una frase de longitud corriente n\u00famero " + std::to_wstring(i);
            InsertPhraseWith(&inserter, categories[static_cast<size_t>(i % 100)], 1, 2, source.c_str(), target.c_str());
        }
        EndPhraseInserts(&inserter);
        return true;
    });
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    GetFileAttributesExW(store.c_str(), GetFileExInfoStandard, &data);

    std::vector<double> backups, restores;
    std::wstring made;
    for (int run = 0; run < kRuns; run++) {
        RemoveBackups(store);
        double start = Now();
        int result = TakeBackup(db, store, {2026, 12, 11, 12, 0, run}, &made);
        backups.push_back(Now() - start);
        if (result != SQLITE_OK) {
            fwprintf(stderr, L"backup failed: %d\n", result);
            return 1;
        }
        start = Now();
        result = RestoreBackup(db, made);
        restores.push_back(Now() - start);
        if (result != SQLITE_OK) {
            fwprintf(stderr, L"restore failed: %d\n", result);
            return 1;
        }
    }
    RemoveBackups(store);
    RemoveDirectoryW(BackupFolder(store).c_str());
    sqlite3_close(db);
    printf("backup of a %d-pair store (%.1f MB), checked and named: %.3f s (median of %d)\n", kPairs,
           data.nFileSizeLow / 1048576.0, Median(backups), kRuns);
    printf("restore of that backup into the open store, checked first: %.3f s\n", Median(restores));
    if (argc <= 1) {
        DeleteFileW(store.c_str());
        RemoveDirectoryW(folder);
    }
    return 0;
}
