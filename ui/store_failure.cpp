// The causes of a store failure, in the user's words.
#include "ui/store_failure.h"

#include <string>

#include "resources/resource_ids.h"
#include "sqlite3.h"
#include "ui/dialogs.h"

static UINT CauseOf(int code, bool writing)
{
    // Extended SQLite codes keep the primary code in the low 8 bits. For example,
    // SQLITE_BUSY_SNAPSHOT (517) masks to 5, SQLITE_BUSY.
    switch (code & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        // Which program holds it cannot be told.
        return IDS_STORE_BUSY;
    case SQLITE_FULL:
        return IDS_STORE_FULL;
    case SQLITE_READONLY:
        return IDS_STORE_READ_ONLY;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return IDS_STORE_DAMAGED;
    default:
        // Any other code gets a general message, chosen by whether the failed operation was
        // writing.
        return writing ? IDS_STORE_NOT_WRITTEN : IDS_STORE_NOT_READ;
    }
}

void ShowStoreFailure(HWND window, UINT what, int code, bool writing, const wchar_t *detail)
{
    wchar_t cause[128] = {};
    // The cause is cut to 127 units. It goes under the string what, with detail on the line after
    // it.
    LoadStringW(GetResourceModule(), CauseOf(code, writing), cause, 128);
    std::wstring lines = cause;
    if (detail)
        lines = lines + L"\n" + detail;
    ShowErrorMessage(window, what, lines.c_str());
}
