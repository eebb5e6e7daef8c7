// Exporting pairs to a CSV or tab-separated text file, as spreadsheets read them.
#include <windows.h>
#include <commdlg.h>
#include <shlwapi.h>

#include "exchange/export_query.h"
#include "exchange/output_file.h"
#include "exchange/text_file.h"
#include "resources/resource_ids.h"
#include "sqlite3.h"
#include "store/statement.h"
#include "ui/dialogs.h"

namespace {

// Appends a field, quoted when it holds the separator, a quote or a line break (RFC 4180), or
// begins or ends with a space or a tab, which readers that trim fields would otherwise drop.
void AppendField(std::string *line, const wchar_t *text, wchar_t separator)
{
    size_t length = wcslen(text);
    bool quoted = length > 0 && (text[0] == L' ' || text[0] == L'\t' || text[length - 1] == L' ' ||
                                 text[length - 1] == L'\t');
    for (const wchar_t *c = text; *c; c++)
        quoted = quoted || *c == separator || *c == L'"' || *c == L'\r' || *c == L'\n';
    if (!quoted) {
        *line += ToUtf8(text, false);
        return;
    }
    *line += '"';
    for (const wchar_t *c = text; *c;) {
        if (*c == L'"') {
            *line += "\"\"";
            c++;
        } else {
            c = AppendUtf8Character(line, c, false);
        }
    }
    *line += '"';
}

}  // namespace

bool WriteTextFile(sqlite3 *db, long long categoryId, wchar_t separator, const std::wstring &path)
{
    OutputFile file(path);
    if (!file.IsOpen())
        return false;
    // One query: it reads one state of the file by itself.
    Statement query;
    if (!PrepareExportQuery(db, categoryId, false, &query))
        return false;
    sqlite3_stmt *statement = query.handle;
    char sep = static_cast<char>(separator);
    std::string line = "\xEF\xBB\xBF";
    for (const char *heading : {"category", "source", "target", "source language", "target language"}) {
        if (line.size() > 3)
            line += sep;
        line += heading;
    }
    line += "\r\n";
    file.Write(line);
    int step;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
        line.clear();
        for (int column = 0; column < 5; column++) {
            if (column > 0)
                line += sep;
            AppendField(&line, ColumnText(statement, column), separator);
        }
        line += "\r\n";
        file.Write(line);
    }
    // A store that cannot be read to the end writes nothing: a part of the pairs must never
    // replace the user's file.
    return step == SQLITE_DONE && file.Finish();
}

void ExportTextFile(HWND owner, sqlite3 *db, long long categoryId)
{
    wchar_t filter[256] = {};
    LoadStringW(GetResourceModule(), IDS_FILTER_TEXT_SAVE, filter, 255);
    for (wchar_t *p = filter; *p != 0; p++)
        if (*p == L'|')
            *p = 0;
    wchar_t path[MAX_PATH] = {};
    OPENFILENAMEW dialog = {};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filter;
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = path;
    dialog.nMaxFile = MAX_PATH;
    dialog.lpstrDefExt = L"csv";
    dialog.Flags = OFN_NONETWORKBUTTON | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
    if (!GetSaveFileNameW(&dialog))
        return;
    // The extension typed decides; without one of the two kinds, the type chosen.
    const wchar_t *extension = PathFindExtensionW(path);
    wchar_t separator = dialog.nFilterIndex == 2 ? L'\t' : L',';
    if (lstrcmpiW(extension, L".csv") == 0)
        separator = L',';
    else if (lstrcmpiW(extension, L".tsv") == 0 || lstrcmpiW(extension, L".txt") == 0)
        separator = L'\t';
    if (WriteTextFile(db, categoryId, separator, path))
        ShowTextMessage(owner, IDS_EXPORTED, path);
    else
        ShowErrorMessage(owner, IDS_NOT_EXPORTED, path);
}
