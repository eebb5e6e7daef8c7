/*
 * Keeps fitted weights as text rows in REVIEWPARAMS and reads the newest back. WeightsText and
 * ReadWeights are inverses: 21 numbers joined by commas, parsed strictly and clamped to
 * FsrsWeightBounds. ReadReviewWeights sets the defaults and zero outputs first, so any failure or
 * unreadable row leaves them standing. StoreReviewWeights appends a row and never updates one.
 */
#include "review/review_params.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwchar>

#include "sqlite3.h"
#include "store/statement.h"

std::wstring WeightsText(const FsrsWeights &weights)
{
    std::wstring text;
    for (size_t i = 0; i < weights.size(); i++) {
        wchar_t number[40];
        // Seventeen significant digits let every double read back as the same value; the next line
        // terminates because _snwprintf leaves no terminator when it fills the buffer.
        _snwprintf(number, 40, L"%.17g", weights[i]);
        number[39] = 0;
        if (i > 0)
            text += L',';
        text += number;
    }
    return text;
}

bool ReadWeights(const std::wstring &text, FsrsWeights *weights)
{
    FsrsWeights read, lower, upper;
    FsrsWeightBounds(&lower, &upper);
    const wchar_t *at = text.c_str();
    for (int i = 0; i < kWeightCount; i++) {
        wchar_t *end = nullptr;
        read[i] = wcstod(at, &end);
        // A weight kept at a bound may read back a unit in the last place outside it, where the
        // C runtime rounds differently from the one that wrote it: it is taken as the bound.
        double slack = 1e-12 * std::max(1.0, std::fabs(upper[i]));
        if (end == at || !std::isfinite(read[i]) || read[i] < lower[i] - slack || read[i] > upper[i] + slack)
            return false;
        // A value within slack of a bound is pulled onto it, so an upper bound of 1 read back as 1
        // plus one unit becomes exactly 1.
        read[i] = std::min(std::max(read[i], lower[i]), upper[i]);
        at = end;
        if (i < kWeightCount - 1) {
            if (*at != L',')
                return false;
            at++;
        }
    }
    // Any text after the 21st number, such as a 22nd ",0", rejects the whole row.
    if (*at != 0)
        return false;
    *weights = read;
    return true;
}

int ReadReviewWeights(sqlite3 *db, FsrsWeights *weights, UnixTime *time, int *reviews, bool *damaged)
{
    *weights = DefaultFsrsWeights();
    if (time)
        *time = 0;
    if (reviews)
        *reviews = 0;
    if (damaged)
        *damaged = false;
    Statement newest;
    // The highest ID is the last row stored, so the newest choice wins.
    if (newest.Prepare(db, L"SELECT WEIGHTS,TIME,REVIEWS FROM REVIEWPARAMS ORDER BY ID DESC LIMIT 1") != SQLITE_OK) {
        // No table: no weights were ever chosen.
        return sqlite3_errcode(db) == SQLITE_ERROR ? SQLITE_OK : LastFailure(db);
    }
    sqlite3_stmt *statement = newest.handle;
    int step = sqlite3_step(statement);
    if (step == SQLITE_ROW) {
        const void *text = sqlite3_column_text16(statement, 0);
        FsrsWeights read;
        // A NULL WEIGHTS gives a null text, which is treated like unparsable text and marks the
        // row damaged.
        if (text && ReadWeights(static_cast<const wchar_t *>(text), &read)) {
            *weights = read;
            if (time)
                *time = sqlite3_column_int64(statement, 1);
            if (reviews)
                *reviews = sqlite3_column_int(statement, 2);
        } else if (damaged) {
            *damaged = true;
        }
    }
    // An empty table ends at SQLITE_DONE and still counts as success, with the defaults set above.
    return step == SQLITE_ROW || step == SQLITE_DONE ? SQLITE_OK : LastFailure(db);
}

int StoreReviewWeights(sqlite3 *db, const FsrsWeights &weights, UnixTime time, int reviews, double logLoss,
                       double rmse)
{
    if (RunStatement(db, L"CREATE TABLE IF NOT EXISTS REVIEWPARAMS(ID INTEGER PRIMARY KEY, TIME INTEGER, "
                         L"WEIGHTS TEXT, REVIEWS INTEGER, LOGLOSS REAL, RMSE REAL)") != SQLITE_DONE)
        return LastFailure(db);
    std::wstring text = WeightsText(weights);
    return RunStatement(db, L"INSERT INTO REVIEWPARAMS(TIME,WEIGHTS,REVIEWS,LOGLOSS,RMSE) VALUES (?,?,?,?,?)",
                        static_cast<long long>(time), text, reviews, logLoss, rmse) == SQLITE_DONE
               ? SQLITE_OK
               : LastFailure(db);
}
