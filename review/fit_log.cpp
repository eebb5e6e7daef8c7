/*
 * Reads the store's review log into one rating list per pair for the weight fit, after checking
 * the review tables. Rows come sorted by pair and time, so a new list starts whenever the pair
 * changes. Each later rating carries the learning days since the one before it.
 */
#include "review/fit_log.h"

#include "review/learning_day.h"
#include "review/review_tables.h"
#include "sqlite3.h"
#include "store/statement.h"

bool ReadFitHistories(sqlite3 *db, std::vector<FitHistory> *histories, int *scored, int *scoredPairs, int *cause)
{
    histories->clear();
    *scored = *scoredPairs = 0;
    bool present = false;
    *cause = CheckReviewTables(db, &present);
    if (*cause != SQLITE_OK)
        return false;
    // Without review tables the log is empty, which is not an error.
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
        // The empty check starts the first list even when the first pair's ID equals the initial
        // 0.
        if (histories->empty() || phraseId != pair) {
            histories->push_back({{0, rating}});
            pair = phraseId;
            pairScored = false;
        } else {
            int days = static_cast<int>(LearningDaysBetween(previous, time));
            histories->back().push_back({days, rating});
            // Same-day ratings stay in the history for replay but are not counted as scored.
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
        // A failed step leaves no partial histories behind.
        histories->clear();
        return false;
    }
    return true;
}
