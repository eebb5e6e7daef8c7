// Building the export query.
#include "exchange/export_query.h"

#include <string>

#include "sqlite3.h"

// How the category is joined: for all categories (0) the pairs that belong to no existing
// category come too, with no description; otherwise only the pairs of that category, the ?
// parameter 1.
static const wchar_t *CategoryJoin(long long categoryId)
{
    return categoryId == 0 ? L"left join category c on p.categoryid = c.id"
                           : L"join category c on p.categoryid = c.id and p.categoryid = ?1";
}

// Binds the category, when the join names one.
static bool BindCategory(sqlite3_stmt *statement, long long categoryId)
{
    return categoryId == 0 || BindValues(statement, categoryId);
}

bool CountExportRows(sqlite3 *db, long long categoryId, unsigned *rows)
{
    *rows = 0;
    std::wstring sql = std::wstring(L"select count(*) from phrase p ") + CategoryJoin(categoryId) +
                       L" join language s on p.slanguageid = s.id join language t on p.tlanguageid = t.id";
    Statement statement(db, sql.c_str());
    if (!statement.handle || !BindCategory(statement.handle, categoryId) ||
        sqlite3_step(statement.handle) != SQLITE_ROW)
        return false;
    *rows = static_cast<unsigned>(sqlite3_column_int(statement.handle, 0));
    return true;
}

bool PrepareExportQuery(sqlite3 *db, long long categoryId, bool reversed, Statement *query)
{
    std::wstring first = reversed ? L"target" : L"source";
    std::wstring second = reversed ? L"source" : L"target";
    // The rows are ordered by category description and then the first text, nulls first, each
    // compared as stored. SQLite sorts a single key far faster than two keys whose first one
    // mostly ties (ten pairs or more in a category), so the two are joined into one key that
    // sorts the same: a missing description is U+0000 and a present one starts with U+0001, so
    // nulls come first; U+0000 ends a description, so it sorts before any longer one it begins;
    // a missing text is empty and a present one starts with U+0001.
    std::wstring sql = L"select c.description, p." + first + L", p." + second + L", " + (reversed ? L"t" : L"s") +
                       L".code, " + (reversed ? L"s" : L"t") + L".code, c.id from phrase p " +
                       CategoryJoin(categoryId) +
                       L" join language s on p.slanguageid = s.id join language t on p.tlanguageid = t.id order by "
                       L"(case when c.description is null then char(0) else char(1) || c.description || char(0) end) || "
                       L"(case when p." + first + L" is null then '' else char(1) || p." + first + L" end)";
    return query->Prepare(db, sql.c_str()) == SQLITE_OK && BindCategory(query->handle, categoryId);
}
