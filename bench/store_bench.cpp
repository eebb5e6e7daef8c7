// Prints the phrase store's throughput on a store of 100,000 pairs: inserts inside one
// transaction, category lookups, and one swap of every pair.
#include <windows.h>
#include <stdio.h>

#include "sqlite3.h"
#include "store/phrase_store.h"
#include "store/statement.h"

// Measures the phrase store on a new store in the temporary folder: 100,000 inserts over 100
// categories in one transaction, then 20,000 category lookups done first one by one and then in
// one transaction, then one SwapLanguages over all the pairs. Every step is timed between the
// shared counters t0 and t1.
static double Seconds(LARGE_INTEGER from, LARGE_INTEGER to)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    // Converts counter ticks to seconds by dividing by the counter's frequency; for example,
    // 3,000,000 ticks at 10,000,000 per second gives 0.3 s.
    return double(to.QuadPart - from.QuadPart) / double(frequency.QuadPart);
}

int main()
{
    const int kPairs = 100000;
    const int kCategories = 100;
    const int kLookups = 20000;

    wchar_t path[MAX_PATH];
    GetTempPathW(MAX_PATH, path);
    wcscat(path, L"lingotrove-bench.db");
    DeleteFileW(path);
    sqlite3 *db = OpenPhraseStore(path, true);
    if (!db) {
        fprintf(stderr, "cannot create the benchmark store\n");
        return 1;
    }
    LARGE_INTEGER t0, t1;

    RunWriteTransaction(db, [&] {
        for (int i = 1; i <= kCategories; i++) {
            wchar_t name[32];
            _snwprintf(name, 32, L"Category %d", i);
            GetOrCreateCategory(db, name);
        }
        // t0 is taken after the categories exist, so only the inserts are timed.
        QueryPerformanceCounter(&t0);
        for (int i = 0; i < kPairs; i++) {
            wchar_t source[64], target[64];
            _snwprintf(source, 64, L"phrase number %d isn't short", i);
            _snwprintf(target, 64, L"frase n\u00FAmero %d", i);
            // 1 + i % kCategories spreads the pairs over category ids 1 to 100; pair 250 goes to
            // category 51.
            InsertPhrase(db, 1 + i % kCategories, 1, 2, source, target);
        }
        return true;
    });
    // t1 is taken after RunWriteTransaction returns, so the commit is counted in the insert time.
    QueryPerformanceCounter(&t1);
    double insert = Seconds(t0, t1);
    printf("InsertPhrase (one transaction): %d pairs in %.2f s = %.0f pairs/s\n",
           kPairs, insert, kPairs / insert);

    // Alone, each lookup is its own transaction and takes the file lock; an import runs its
    // lookups inside one transaction.
    for (int inTransaction = 0; inTransaction <= 1; inTransaction++) {
        // The lambda sets t0 and t1 itself, so in the one-transaction run the transaction's begin
        // and commit fall outside the time.
        auto lookups = [&] {
            QueryPerformanceCounter(&t0);
            for (int i = 0; i < kLookups; i++) {
                wchar_t name[32];
                // These are the same names created above, so every lookup is of a category that
                // already exists.
                _snwprintf(name, 32, L"Category %d", 1 + i % kCategories);
                GetOrCreateCategory(db, name);
            }
            QueryPerformanceCounter(&t1);
            return true;
        };
        if (inTransaction)
            RunWriteTransaction(db, lookups);
        else
            lookups();
        double lookup = Seconds(t0, t1);
        printf("GetOrCreateCategory lookups (%d categories, %s): %d in %.2f s = %.0f lookups/s\n",
               kCategories, inTransaction ? "one transaction" : "each alone", kLookups, lookup,
               kLookups / lookup);
    }

    QueryPerformanceCounter(&t0);
    SwapLanguages(db, 0);
    QueryPerformanceCounter(&t1);
    printf("SwapLanguages over all %d pairs: %.3f s\n", kPairs, Seconds(t0, t1));

    sqlite3_close(db);
    DeleteFileW(path);
    return 0;
}
