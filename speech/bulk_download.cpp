// The bulk download dialog and its worker.
#include "speech/bulk_download.h"

#include <commctrl.h>
#include <stdio.h>

#include <string>
#include <vector>
#include "ui/dialogs.h"
#include "resources/resource_ids.h"
#include "speech/pronunciation.h"
#include "speech/speech_settings.h"
#include "sqlite3.h"
#include "store/statement.h"
#include "ui/store_failure.h"

namespace {

constexpr DWORD kPauseMs = 3000;
constexpr DWORD kRefreshMs = 50;
// The phrases are read this many at a time, each batch in a read of its own: the store is never
// held while a download runs, and other programs write to it meanwhile.
constexpr int kBatchPhrases = 256;
// BulkPass::failure when the pass could not be started at all (no event, no worker thread).
constexpr int kNotStarted = -1;

// The one pass that may run. Set by the dialog on the main thread before the worker starts;
// the worker only reads it.
struct BulkPass {
    HANDLE worker = nullptr;    // kept so that the main window can wait for the end
    HANDLE stop = nullptr;      // manual-reset event: set when the dialog goes away; it ends a pause
    volatile LONG stopping = 0; // the same, read once per phrase without a call into the system
    sqlite3 *db = nullptr;
    HWND dialog = nullptr;
    bool sources = false;
    // What the pass did, read by the main thread once the worker has ended.
    int fetched = 0, held = 0, failed = 0;
    bool finished = false;      // it went through every phrase, unstopped
    int failure = SQLITE_OK;    // why it ended early: SQLite's code for a store it could not read,
                                // or kNotStarted
};

BulkPass g_pass;

void WaitOrStop(HANDLE stopEvent, DWORD milliseconds)
{
    WaitForSingleObject(stopEvent, milliseconds);
}

BulkDownloadPause g_pause = WaitOrStop;

bool Stopping()
{
    return g_pass.stopping != 0;
}

// Progress goes to the dialog only while it is there: once it has been told to stop, the
// dialog may be gone.
void Show(int control, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!Stopping())
        SendDlgItemMessageW(g_pass.dialog, control, message, wParam, lParam);
}

// How many phrases the store holds and the highest ID among them: the pass walks those, and
// leaves pairs stored while it runs to the next one, so that its counter never passes its total.
// The codes of a statement's failure come from its own calls: the connection's last error may be
// the main thread's by the time it is asked.
int CountPhrases(sqlite3 *db, unsigned *total, long long *lastId)
{
    Statement count;
    int result = count.Prepare(db, L"SELECT COUNT(*),MAX(ID) FROM PHRASE");
    if (result == SQLITE_OK && (result = sqlite3_step(count.handle)) == SQLITE_ROW) {
        *total = static_cast<unsigned>(sqlite3_column_int64(count.handle, 0));
        *lastId = sqlite3_column_int64(count.handle, 1);
        result = SQLITE_OK;
    }
    return result;
}

// One phrase to pronounce.
struct Spoken {
    long long id;
    wchar_t code[16];
    std::wstring text;
};

// The phrases after the one with ID after (from the first when first is set) up to the one with ID
// last, in ID order, at most a batch of them. SQLITE_OK, or SQLite's code for why they could not
// be read.
int ReadBatch(sqlite3 *db, bool first, long long after, long long last, std::vector<Spoken> *batch)
{
    batch->clear();
    const wchar_t *query = g_pass.sources
        ? L"SELECT P.ID,L.CODE,P.SOURCE FROM PHRASE P JOIN LANGUAGE L ON P.SLANGUAGEID=L.ID "
          L"WHERE (?1 IS NULL OR P.ID>?1) AND P.ID<=?2 ORDER BY P.ID LIMIT ?3"
        : L"SELECT P.ID,L.CODE,P.TARGET FROM PHRASE P JOIN LANGUAGE L ON P.TLANGUAGEID=L.ID "
          L"WHERE (?1 IS NULL OR P.ID>?1) AND P.ID<=?2 ORDER BY P.ID LIMIT ?3";
    Statement read;
    int result = read.Prepare(db, query);
    sqlite3_stmt *statement = read.handle;
    if (result == SQLITE_OK) {
        if (!first)
            sqlite3_bind_int64(statement, 1, after);
        sqlite3_bind_int64(statement, 2, last);
        sqlite3_bind_int(statement, 3, kBatchPhrases);
        while ((result = sqlite3_step(statement)) == SQLITE_ROW) {
            Spoken phrase = {sqlite3_column_int64(statement, 0), {}, ColumnText(statement, 2)};
            lstrcpynW(phrase.code, ColumnText(statement, 1), 16);
            batch->push_back(phrase);
        }
    }
    return result == SQLITE_DONE ? SQLITE_OK : result;
}

// What the dialog shows of the pass: the phrase in hand, the bar and the counter.
void ShowProgress(const wchar_t *text, int counter, unsigned total)
{
    Show(IDC_DOWNLOAD_TEXT, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
    Show(IDC_DOWNLOAD_PROGRESS, PBM_SETPOS, counter, 0);
    wchar_t shown[64];
    _snwprintf(shown, 64, L"%d / %u", counter, total);
    shown[63] = 0;
    Show(IDC_DOWNLOAD_COUNTER, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(shown));
}

// What the dialog was last told, and what it has not been told yet.
struct Shown {
    int counter;
    unsigned total;
    wchar_t last[128];
    bool current;
    DWORD at;
};

void Pronounce(const Spoken &phrase, Shown *shown)
{
    shown->counter++;
    Pronunciation pronunciation;
    int engine = CurrentSpeechEngine();
    PreparePronunciation(phrase.code, phrase.text.c_str(), engine, &pronunciation);
    bool fetches = (engine == EngineGoogleOnly || engine == EngineSpanishDictOnly) && !pronunciation.exists &&
                   pronunciation.path[0] != 0;
    // Each update is a message the main thread must handle: rows that are already cached pass by
    // far faster than anyone can read, so they are shown a few times a second. A row about to be
    // fetched is always shown while it is.
    shown->current = GetTickCount() - shown->at >= kRefreshMs || fetches;
    if (shown->current) {
        ShowProgress(phrase.text.c_str(), shown->counter, shown->total);
        shown->at = GetTickCount();
    } else {
        lstrcpynW(shown->last, phrase.text.c_str(), 128);
    }
    int attempted = 0;
    bool had = pronunciation.exists;
    CompletePronunciation(&pronunciation, false, &attempted);
    if (attempted && GetFileAttributesW(pronunciation.path) != INVALID_FILE_ATTRIBUTES)
        g_pass.fetched++;
    else if (attempted)
        g_pass.failed++;
    else if (had)
        g_pass.held++;
    if (attempted) {
        g_pause(g_pass.stop, kPauseMs);
        shown->at = GetTickCount() - kRefreshMs;
    }
}

// SQLITE_OK once every phrase up to the one with ID last was walked or the pass was told to stop;
// otherwise the store's code for the batch that could not be read.
int WalkPhrases(unsigned total, long long last)
{
    Shown shown = {0, total, {}, true, GetTickCount() - kRefreshMs};
    std::vector<Spoken> batch;
    int result = SQLITE_OK;
    for (bool first = true; !Stopping(); first = false) {
        long long after = batch.empty() ? 0 : batch.back().id;
        result = ReadBatch(g_pass.db, first, after, last, &batch);
        if (result != SQLITE_OK || batch.empty())
            break;
        for (size_t i = 0; i < batch.size() && !Stopping(); i++)
            Pronounce(batch[i], &shown);
    }
    if (!shown.current)
        ShowProgress(shown.last, shown.counter, total);
    return result;
}

DWORD WINAPI BulkDownloadWorker(void *)
{
    unsigned total = 0;
    long long last = 0;
    int result = CountPhrases(g_pass.db, &total, &last);
    if (result == SQLITE_OK) {
        // The 32-bit range: a store of more than 65535 phrases still fills the bar to its end.
        Show(IDC_DOWNLOAD_PROGRESS, PBM_SETRANGE32, 0, total);
        if (total > 0)
            result = WalkPhrases(total, last);
    }
    if (!Stopping()) {
        g_pass.failure = result;
        g_pass.finished = result == SQLITE_OK;
        SendMessageW(g_pass.dialog, WM_CLOSE, 0, 0);
    }
    return 0;
}

void OnInitDialog(HWND dialog, sqlite3 *db)
{
    SetDialogIcon(dialog);
    WaitForBulkDownload();
    g_pass.failure = SQLITE_OK;
    if (!g_pass.stop)
        g_pass.stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (g_pass.stop) {
        ResetEvent(g_pass.stop);
        InterlockedExchange(&g_pass.stopping, 0);
        g_pass.db = db;
        g_pass.dialog = dialog;
        g_pass.fetched = g_pass.held = g_pass.failed = 0;
        g_pass.finished = false;
        g_pass.sources = (GetKeyState(VK_CONTROL) & 0x80) != 0;
        g_pass.worker = CreateThread(nullptr, 0, BulkDownloadWorker, nullptr, 0, nullptr);
    }
    // A dialog that nothing would ever fill or close does not stay.
    if (!g_pass.worker) {
        g_pass.failure = kNotStarted;
        EndDialog(dialog, 0);
    }
}

}  // namespace

void SetBulkDownloadPause(BulkDownloadPause pause)
{
    g_pause = pause ? pause : WaitOrStop;
}

void WaitForBulkDownload()
{
    if (!g_pass.worker)
        return;
    // The worker may be sending this thread a progress update: those are handled while waiting.
    while (MsgWaitForMultipleObjects(1, &g_pass.worker, FALSE, INFINITE, QS_SENDMESSAGE) == WAIT_OBJECT_0 + 1) {
        MSG message;
        PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
    CloseHandle(g_pass.worker);
    g_pass.worker = nullptr;
}

void DownloadAllPronunciations(HWND owner, sqlite3 *db)
{
    WaitForBulkDownload();
    g_pass.finished = false;
    g_pass.failure = SQLITE_OK;
    DialogBoxParamW(GetResourceModule(), MAKEINTRESOURCEW(IDD_DOWNLOAD), owner, BulkDownloadDialog,
                    reinterpret_cast<LPARAM>(db));
    // A pass that went to its end says what it did, failed downloads included; one that could not
    // read the store says so instead; one stopped with Escape was the user's own choice.
    WaitForBulkDownload();
    if (g_pass.failure == kNotStarted) {
        ShowErrorMessage(owner, IDS_DOWNLOAD_NOT_STARTED);
        return;
    }
    if (g_pass.failure != SQLITE_OK) {
        ShowStoreFailure(owner, IDS_DOWNLOAD_UNREAD, g_pass.failure, false);
        return;
    }
    if (!g_pass.finished)
        return;
    wchar_t title[128] = {};
    if (owner)
        GetWindowTextW(owner, title, 128);
    std::wstring text = ResourceString(IDS_DOWNLOAD_SUMMARY, {std::to_wstring(g_pass.fetched), std::to_wstring(g_pass.held),
                                                             std::to_wstring(g_pass.failed)});
    MessageBoxW(owner, text.c_str(), title, MB_OK | (g_pass.failed ? MB_ICONWARNING : MB_ICONINFORMATION));
}

INT_PTR CALLBACK BulkDownloadDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        OnInitDialog(dialog, reinterpret_cast<sqlite3 *>(lParam));
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDCANCEL) {
            // Told before the dialog goes: from now on the worker leaves it alone.
            if (g_pass.stop && g_pass.dialog == dialog) {
                InterlockedExchange(&g_pass.stopping, 1);
                SetEvent(g_pass.stop);
            }
            EndDialog(dialog, 0);
        }
        return TRUE;
    default:
        return FALSE;
    }
}
