#include "quiz/weights_fit.h"

#include "review/learning_day.h"
#include "review/review_tables.h"
#include "sqlite3.h"
#include "store/statement.h"

namespace {

// What the fit tells the window: each epoch once, when its first batch begins.
struct FitProgress {
    FitJob *job;
    long long epochTold;
};

// Whether the fit has not been asked to stop.
bool StillGoing(FitJob *job)
{
    return InterlockedCompareExchange(&job->stop, 0, 0) == 0;
}

bool OnFitStep(void *context, long long epoch, long long epochs)
{
    FitProgress *progress = static_cast<FitProgress *>(context);
    if (epoch != progress->epochTold) {
        PostMessageW(progress->job->window, WM_FIT_EPOCH, static_cast<WPARAM>(epoch), static_cast<LPARAM>(epochs));
        progress->epochTold = epoch;
    }
    return StillGoing(progress->job);
}

DWORD WINAPI RunFit(void *parameter)
{
    FitJob *job = static_cast<FitJob *>(parameter);
    FitProgress progress = {job, -1};
    ProgressSteps steps = {OnFitStep, &progress};
    job->before = MeasureFit(job->histories, job->start);
    job->result = FitFsrsWeights(job->histories, job->start, &steps);
    job->stopped = !StillGoing(job);
    // A stopped fit keeps nothing: its quality is never shown.
    job->after = job->stopped ? job->before : MeasureFit(job->histories, job->result);
    PostMessageW(job->window, WM_FIT_DONE, 0, 0);
    return 0;
}

}  // namespace

bool ReadFitHistories(sqlite3 *db, std::vector<FitHistory> *histories, int *scored, int *scoredPairs, int *cause)
{
    histories->clear();
    *scored = *scoredPairs = 0;
    bool present = false;
    *cause = CheckReviewTables(db, &present);
    if (*cause != SQLITE_OK)
        return false;
    if (!present)
        return true;
    Statement log(db, L"SELECT PHRASEID,TIME,RATING FROM REVIEWLOG WHERE typeof(PHRASEID)='integer' AND "
                      L"typeof(TIME)='integer' AND RATING IN (1,3) ORDER BY PHRASEID,TIME,RATING,ID");
    sqlite3_stmt *statement = log.handle;
    if (!statement) {
        *cause = LastFailure(db);
        return false;
    }
    long long pair = 0;
    UnixTime previous = 0;
    bool pairScored = false;
    int step;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
        long long phraseId = sqlite3_column_int64(statement, 0);
        UnixTime time = sqlite3_column_int64(statement, 1);
        int rating = sqlite3_column_int(statement, 2);
        if (histories->empty() || phraseId != pair) {
            histories->push_back({{0, rating}});
            pair = phraseId;
            pairScored = false;
        } else {
            int days = static_cast<int>(LearningDaysBetween(previous, time));
            histories->back().push_back({days, rating});
            if (days >= 1) {
                ++*scored;
                if (!pairScored)
                    ++*scoredPairs;
                pairScored = true;
            }
        }
        previous = time;
    }
    if (step != SQLITE_DONE) {
        *cause = LastFailure(db);
        histories->clear();
        return false;
    }
    return true;
}

bool StartFit(FitJob *job)
{
    job->stop = 0;
    job->stopped = false;
    job->thread = CreateThread(nullptr, 0, RunFit, job, 0, nullptr);
    return job->thread != nullptr;
}

void StopFit(FitJob *job)
{
    if (!job->thread)
        return;
    InterlockedExchange(&job->stop, 1);
    WaitForSingleObject(job->thread, INFINITE);
    CloseHandle(job->thread);
    job->thread = nullptr;
}
