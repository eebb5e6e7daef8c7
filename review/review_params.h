// The weights the review schedules with, kept in the store: REVIEWPARAMS(ID INTEGER PRIMARY KEY,
// TIME INTEGER, WEIGHTS TEXT, REVIEWS INTEGER, LOGLOSS REAL, RMSE REAL), made on first use, one
// row per choice; the newest row holds the weights in use. A store without the table, or whose
// newest row cannot be read as 21 numbers within the fit's bounds, schedules with FSRS-6's
// defaults. The table travels with the store.
#pragma once

#include <string>

#include "review/fsrs_fit.h"
#include "review/learning_day.h"

struct sqlite3;

// The weights in use (the defaults when none were chosen). SQLITE_OK, or SQLite's code when the
// store could not be read (weights are then the defaults).
// time and reviews, when given, get the newest row's (0 and 0 for the defaults). damaged, when
// given, is set when the newest row is there but cannot be read as weights (the defaults stand in).
int ReadReviewWeights(sqlite3 *db, FsrsWeights *weights, UnixTime *time = nullptr, int *reviews = nullptr,
                      bool *damaged = nullptr);

// Keeps weights as the ones in use from now, with what they were fitted on (reviews 0 and the
// figures 0 for the defaults put back). Runs in the caller's write transaction (RunWriteTransaction).
// SQLITE_OK or SQLite's code.
int StoreReviewWeights(sqlite3 *db, const FsrsWeights &weights, UnixTime time, int reviews, double logLoss,
                       double rmse);

// The weights as the table keeps them: 21 decimal numbers of 17 significant digits, separated by
// commas; and back. ReadWeights is false for a text that is not that, or a number out of bounds.
std::wstring WeightsText(const FsrsWeights &weights);
bool ReadWeights(const std::wstring &text, FsrsWeights *weights);
