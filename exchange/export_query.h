// The query that selects the pairs to export, shared by the workbook and the exam page exports.
#pragma once

#include "store/statement.h"

struct sqlite3;

// Prepares the export query into query: one row per pair whose languages both exist, with the
// columns category description, first text, second text, first language code, second language
// code and category id, ordered by category description and then the first text. The first side
// is the source side, or the target side when reversed. categoryId 0 selects every pair, those of
// no existing category first (with a null description and id); any other id the pairs of that
// category. False when the statement cannot be prepared; the caller steps it.
bool PrepareExportQuery(sqlite3 *db, long long categoryId, bool reversed, Statement *query);

// Counts, without sorting them, the rows the export query gives for categoryId. False when the
// count cannot be made (the store locked by another program past the busy timeout, say); rows is
// then 0. Run both in one RunReadTransaction for the count to match the rows.
bool CountExportRows(sqlite3 *db, long long categoryId, unsigned *rows);
