// Prints how long merging one store into another takes: two stores of 100,000 pairs that share
// 90,000, with 100,000 ratings each (two for each of 50,000 pairs, 25,000 of those pairs rated in
// both stores on other days). The stores go into the folder given as the first argument, or a
// temporary one.
#include <windows.h>
#include <stdio.h>

#include <string>

#include "bench/clock.h"
#include "merge/store_merge.h"
#include "review/review_tables.h"
#include "sqlite3.h"
#include "store/phrase_store.h"
#include "store/statement.h"

namespace {

constexpr int kPairs = 100000;
constexpr int kShared = 90000;
constexpr long long kStart = 1796000000;
constexpr long long kDay = 86400;

// A store with the shared pairs, then its own; ratings for pairs [rated, rated + 50000), each
// twice, the first at day firstDay.
void MakeStore(const std::wstring &path, const wchar_t *own, int rated, int firstDay)
{
    DeleteFileW(path.c_str());
    sqlite3 *db = OpenPhraseStore(path.c_str(), true);
    RunWriteTransaction(db, [&] {
        RecordId category = GetOrCreateCategory(db, L"Everyday");
        PhraseInserter inserter;
        BeginPhraseInserts(db, &inserter);
        for (int i = 0; i < kPairs; i++) {
            std::wstring source = i < kShared ? L"a shared phrase number " + std::to_wstring(i)
                                              : std::wstring(own) + L" phrase number " + std::to_wstring(i);
            std::wstring target = L"una frase n\u00FAmero " + std::to_wstring(i);
            InsertPhraseWith(&inserter, category, 1, 2, source.c_str(), target.c_str());
        }
        EndPhraseInserts(&inserter);
        CreateReviewTables(db);
        sqlite3_stmt *log = nullptr, *review = nullptr;
        sqlite3_prepare16_v2(db, L"INSERT INTO REVIEWLOG(PHRASEID,TIME,RATING,ELAPSED,STABILITY,DIFFICULTY) VALUES (?,?,3,?,2.0,5.0)",
                             -1, &log, nullptr);
        sqlite3_prepare16_v2(db, L"INSERT INTO REVIEW VALUES (?,2.0,5.0,?,?,2,0)", -1, &review, nullptr);
        for (int id = rated + 1; id <= rated + 50000; id++) {
            long long first = kStart + firstDay * kDay + id, second = first + 3 * kDay;
            for (long long time : {first, second}) {
                sqlite3_bind_int(log, 1, id);
                sqlite3_bind_int64(log, 2, time);
                if (time == first)
                    sqlite3_bind_null(log, 3);
                else
                    sqlite3_bind_double(log, 3, 3.0);
                sqlite3_step(log);
                sqlite3_reset(log);
            }
            sqlite3_bind_int(review, 1, id);
            sqlite3_bind_int64(review, 2, second + 5 * kDay);
            sqlite3_bind_int64(review, 3, second);
            sqlite3_step(review);
            sqlite3_reset(review);
        }
        sqlite3_finalize(log);
        sqlite3_finalize(review);
        return true;
    });
    sqlite3_close(db);
}

}  // namespace

int wmain(int argc, wchar_t **argv)
{
    wchar_t folder[MAX_PATH];
    if (argc > 1) {
        lstrcpynW(folder, argv[1], MAX_PATH);
    } else {
        GetTempPathW(MAX_PATH, folder);
        lstrcatW(folder, L"lingotrove-merge-bench");
    }
    CreateDirectoryW(folder, nullptr);
    std::wstring a = std::wstring(folder) + L"\\A.db", b = std::wstring(folder) + L"\\B.db";
    MakeStore(a, L"home", 0, 0);
    MakeStore(b, L"laptop", 25000, 1);
    sqlite3 *db = OpenPhraseStore(a.c_str(), false);
    MergeCounts counts;
    double start = Now();
    int result = MergeStore(db, b, &counts);
    double seconds = Now() - start;
    sqlite3_close(db);
    printf("merge of two %d-pair stores sharing %d, %d ratings between them: %.3f s (%d pairs and %d ratings added)\n",
           kPairs, kShared, 200000, seconds, counts.pairs, counts.ratings);
    if (argc <= 1) {
        DeleteFileW(a.c_str());
        DeleteFileW(b.c_str());
        RemoveDirectoryW(folder);
    }
    return result == SQLITE_OK ? 0 : 1;
}
