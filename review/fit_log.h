// The review log as the fit of the weights takes it: each pair's ratings in learning days, and
// whether there is enough of them. Runs on the thread that owns the connection.
#pragma once

#include <vector>

#include "review/fsrs_fit.h"

struct sqlite3;

// The store's log as the fit takes it: each pair's Again and Good ratings in the order of time,
// then rating, then ID, with whole learning days since the pair's previous rating. scored counts
// the ratings on a later day than the pair's previous one, scoredPairs the pairs that have one.
// False when the log could not be read (cause: SQLite's code or kForeignReviewTables).
bool ReadFitHistories(sqlite3 *db, std::vector<FitHistory> *histories, int *scored, int *scoredPairs, int *cause);

// Below these the log is too short to fit.
constexpr int kLeastFitRatings = 400;
constexpr int kLeastFitPairs = 50;
