// The progress dialog and the chart it draws itself.
#include "quiz/progress_dialog.h"

#include <algorithm>
#include <string>

#include "common/calendar.h"
#include "quiz/weights_fit.h"
#include "resources/resource_ids.h"
#include "review/review_params.h"
#include "review/review_tables.h"
#include "sqlite3.h"
#include "ui/dialogs.h"
#include "ui/store_failure.h"
#include "store/statement.h"

namespace {

// Every this many days the axis gets a tick and the day's number.
constexpr int kDayLabelStep = 5;

void SetNumber(HWND dialog, int control, int value)
{
    // TRUE marks the value as signed, so a negative number shows with its minus sign.
    SetDlgItemInt(dialog, control, static_cast<UINT>(value), TRUE);
}

// Why the counts could not be read.
void ReportProgressUnread(HWND owner, int cause)
{
    // Foreign review tables get their own message; every other cause goes through ShowStoreFailure
    // with its code.
    if (cause == kForeignReviewTables)
        ShowErrorMessage(owner, IDS_REVIEW_FOREIGN_TABLES);
    else
        ShowStoreFailure(owner, IDS_PROGRESS_NOT_READ, cause, false);
}

// Declared ahead because OnInitDialog calls it and its definition uses StateOf, defined further
// down.
void ShowWeightsInUse(HWND dialog);

void OnInitDialog(HWND dialog, ProgressDialogState *state)
{
    // Stored first, so that StateOf works in ShowWeightsInUse below and in every later message.
    SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(state));
    // Counts that could not be read are said, never shown as zeros: the dialog ends unseen.
    int cause = SQLITE_OK;
    // ShowProgress reads the counts before the dialog opens and sets countsRead; a state without
    // them is read here. On failure the message goes to the owner, because the dialog ends before
    // it is shown.
    if (!state->countsRead && !ReadProgress(state->db, state->categoryId, state->now, &state->counts, &cause)) {
        HWND owner = GetWindow(dialog, GW_OWNER);
        ReportProgressUnread(owner ? owner : dialog, cause);
        EndDialog(dialog, -1);
        return;
    }
    const ProgressCounts &counts = state->counts;
    SetNumber(dialog, IDC_PROGRESS_NEW, counts.newPairs);
    SetNumber(dialog, IDC_PROGRESS_LEARNING, counts.learning);
    SetNumber(dialog, IDC_PROGRESS_MATURE, counts.mature);
    SetNumber(dialog, IDC_PROGRESS_DUE, counts.dueToday);
    SetNumber(dialog, IDC_PROGRESS_RATED, counts.ratedToday);
    wchar_t retention[16];
    FormatRetention(counts, retention, 16);
    SetDlgItemTextW(dialog, IDC_PROGRESS_RETENTION, retention);
    // No fit job at the start; EndFit, OnFit and OnFitDone all test this pointer.
    state->fit = nullptr;
    ShowWeightsInUse(dialog);
    SetDialogIcon(dialog);
}

ProgressDialogState *StateOf(HWND dialog)
{
    return reinterpret_cast<ProgressDialogState *>(GetWindowLongPtrW(dialog, DWLP_USER));
}

int Ask(HWND dialog, const std::wstring &question)
{
    wchar_t title[128] = {};
    GetWindowTextW(dialog, title, 128);
    return MessageBoxW(dialog, question.c_str(), title, MB_YESNO | MB_ICONQUESTION);
}

// Which weights the review schedules with, in static 33. Weights that cannot be read are said:
// the defaults shown instead would hide a store the review cannot schedule from, or a damaged row.
void ShowWeightsInUse(HWND dialog)
{
    FsrsWeights weights;
    UnixTime time = 0;
    int reviews = 0;
    bool damaged = false;
    std::wstring text;
    if (ReadReviewWeights(StateOf(dialog)->db, &weights, &time, &reviews, &damaged) != SQLITE_OK || damaged) {
        text = ResourceString(IDS_WEIGHTS_UNREADABLE);
    } else if (reviews > 0) {
        CalendarDate date = DateFromDays(LearningDay(time));
        wchar_t day[16];
        // _snwprintf does not end a truncated text with 0, so the last place is set by hand.
        _snwprintf(day, 16, L"%04d-%02u-%02u", date.year, date.month, date.day);
        day[15] = 0;
        text = ResourceString(IDS_WEIGHTS_FITTED, {std::to_wstring(reviews), day});
    } else {
        text = ResourceString(IDS_WEIGHTS_DEFAULT);
    }
    SetDlgItemTextW(dialog, IDC_PROGRESS_WEIGHTS, text.c_str());
}

void SetFitRunning(HWND dialog, bool running)
{
    // Static, so the button's own label is kept from the call with true to the call with false;
    // calls must come in that order.
    static wchar_t fitText[64];
    if (running)
        GetDlgItemTextW(dialog, IDC_PROGRESS_FIT, fitText, 64);
    SetDlgItemTextW(dialog, IDC_PROGRESS_FIT, running ? ResourceString(IDS_FIT_STOP).c_str() : fitText);
    EnableWindow(GetDlgItem(dialog, IDC_PROGRESS_DEFAULTS), !running);
}

void EndFit(HWND dialog)
{
    ProgressDialogState *state = StateOf(dialog);
    // Returns early without a job, so both closing and WM_DESTROY can call it.
    if (!state->fit)
        return;
    StopFit(state->fit);
    delete state->fit;
    state->fit = nullptr;
}

void OnFit(HWND dialog)
{
    ProgressDialogState *state = StateOf(dialog);
    if (state->fit) {
        // Pressed again while it runs: the fit stops, nothing is kept.
        InterlockedExchange(&state->fit->stop, 1);
        return;
    }
    FitJob *job = new FitJob();
    int scored = 0, pairs = 0, cause = SQLITE_OK;
    if (!ReadFitHistories(state->db, &job->histories, &scored, &pairs, &cause)) {
        delete job;
        ReportProgressUnread(dialog, cause);
        return;
    }
    // Both least counts must be reached; the message gives the scored ratings and the pairs that
    // were found.
    if (scored < kLeastFitRatings || pairs < kLeastFitPairs) {
        delete job;
        std::wstring text = ResourceString(IDS_FIT_TOO_LITTLE, {std::to_wstring(scored), std::to_wstring(pairs)});
        wchar_t title[128] = {};
        GetWindowTextW(dialog, title, 128);
        MessageBoxW(dialog, text.c_str(), title, MB_OK | MB_ICONINFORMATION);
        return;
    }
    ReadReviewWeights(state->db, &job->start);
    // The dialog that WM_FIT_EPOCH and WM_FIT_DONE are sent to.
    job->window = dialog;
    // On failure the job is freed and the dialog stays as it was, with no fit running.
    if (!StartFit(job)) {
        delete job;
        return;
    }
    state->fit = job;
    SetFitRunning(dialog, true);
}

void OnFitEpoch(HWND dialog, int epoch, int epochs)
{
    // epoch counts from 0, so epoch 0 of 20 shows as 1 of 20; the text stands in the weights line
    // until ShowWeightsInUse replaces it.
    std::wstring text = ResourceString(IDS_FIT_RUNNING, {std::to_wstring(epoch + 1), std::to_wstring(epochs)});
    SetDlgItemTextW(dialog, IDC_PROGRESS_WEIGHTS, text.c_str());
}

std::wstring Figure(double value)
{
    wchar_t text[32];
    _snwprintf(text, 32, L"%.4f", value);
    text[31] = 0;
    return text;
}

void OnFitDone(HWND dialog)
{
    ProgressDialogState *state = StateOf(dialog);
    if (!state->fit)
        return;
    FitJob *job = state->fit;
    // The thread must end before its results are read and the job is freed.
    WaitForSingleObject(job->thread, INFINITE);
    // Copied out because EndFit deletes the job.
    bool stopped = job->stopped;
    FsrsWeights result = job->result;
    FitQuality before = job->before, after = job->after;
    EndFit(dialog);
    // The button label and weights line come back even after a stop.
    SetFitRunning(dialog, false);
    ShowWeightsInUse(dialog);
    if (stopped)
        return;
    std::wstring text = ResourceString(IDS_FIT_RESULT, {std::to_wstring(after.count), Figure(before.logLoss),
                                                        Figure(before.rmse), Figure(after.logLoss), Figure(after.rmse)});
    if (Ask(dialog, text) != IDYES)
        return;
    int stored = SQLITE_OK;
    // stored keeps StoreReviewWeights' own code, which is shown in place of the transaction's code
    // when it failed.
    int result2 = RunWriteTransaction(state->db, [&] {
        return (stored = StoreReviewWeights(state->db, result, UnixNow(), after.count, after.logLoss, after.rmse)) ==
               SQLITE_OK;
    });
    if (result2 != SQLITE_OK)
        ShowStoreFailure(dialog, IDS_RECORD_NOT_STORED, stored != SQLITE_OK ? stored : result2, true);
    ShowWeightsInUse(dialog);
}

void OnDefaults(HWND dialog)
{
    if (Ask(dialog, ResourceString(IDS_FIT_DEFAULTS_ASK)) != IDYES)
        return;
    sqlite3 *db = StateOf(dialog)->db;
    int stored = SQLITE_OK;
    int result = RunWriteTransaction(
        db, [&] { return (stored = StoreReviewWeights(db, DefaultFsrsWeights(), UnixNow(), 0, 0, 0)) == SQLITE_OK; });
    if (result != SQLITE_OK)
        ShowStoreFailure(dialog, IDS_RECORD_NOT_STORED, stored != SQLITE_OK ? stored : result, true);
    ShowWeightsInUse(dialog);
}

void Label(HDC dc, int x, int y, const std::wstring &text, UINT align)
{
    // The alignment is set on every call because x and y name the point that align anchors the
    // text to.
    SetTextAlign(dc, align);
    TextOutW(dc, x, y, text.c_str(), static_cast<int>(text.size()));
}

}  // namespace

void DrawForecast(HDC dc, const RECT &bounds, HFONT font, const ProgressCounts &counts)
{
    // SaveDC and RestoreDC put back the font, pen, alignment and background mode this function
    // sets.
    int saved = SaveDC(dc);
    FillRect(dc, &bounds, GetSysColorBrush(COLOR_WINDOW));
    SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    // Every length comes from the font, so the chart grows with the DPI and the font size.
    TEXTMETRICW metrics;
    GetTextMetricsW(dc, &metrics);
    int line = static_cast<int>(metrics.tmHeight);
    int tick = std::max(2, line / 4);
    int gap = std::max(1, static_cast<int>(metrics.tmAveCharWidth) / 2);

    // The busiest day's count is the top of the scale, and its text sets the left margin.
    int busiest = *std::max_element(counts.dueOnDay, counts.dueOnDay + kForecastDays);
    std::wstring top = std::to_wstring(busiest);
    SIZE topSize = {};
    GetTextExtentPoint32W(dc, top.c_str(), static_cast<int>(top.size()), &topSize);

    RECT plot = bounds;
    plot.left += topSize.cx + 2 * gap;
    plot.right -= gap + static_cast<int>(metrics.tmAveCharWidth);    // room for the last day's label
    plot.top += line / 2 + gap;
    plot.bottom -= line + tick + gap;
    // With fewer pixels than days, or no height, only the background is drawn.
    if (plot.right - plot.left < kForecastDays || plot.bottom <= plot.top) {
        RestoreDC(dc, saved);
        return;
    }
    int width = plot.right - plot.left;
    int height = plot.bottom - plot.top;

    if (busiest > 0) {
        HBRUSH bar = CreateSolidBrush(kForecastBarColor);
        for (int day = 0; day < kForecastDays; day++) {
            if (counts.dueOnDay[day] == 0)
                continue;
            // Day d spans width*d/N to width*(d+1)/N, so columns differ by at most a pixel and the
            // last one ends at plot.right.
            int left = plot.left + width * day / kForecastDays;
            int right = plot.left + width * (day + 1) / kForecastDays;
            int space = std::max(1, (right - left) / 5);
            // Rounded up so a single pair never vanishes beside a busy day.
            int barHeight = static_cast<int>((static_cast<long long>(height) * counts.dueOnDay[day] + busiest - 1) / busiest);
            RECT rect = {left + space, plot.bottom - barHeight, right - space, plot.bottom};
            FillRect(dc, &rect, bar);
        }
        DeleteObject(bar);
    }

    HPEN pen = CreatePen(PS_SOLID, std::max(1, line / 16), GetSysColor(COLOR_WINDOWTEXT));
    SelectObject(dc, pen);
    MoveToEx(dc, plot.left, plot.top, nullptr);
    LineTo(dc, plot.left, plot.bottom);
    LineTo(dc, plot.right, plot.bottom);
    for (int day = 0; day < kForecastDays; day += kDayLabelStep) {
        // (2d+1)/(2N) puts the tick at the middle of day d's column.
        int x = plot.left + width * (2 * day + 1) / (2 * kForecastDays);
        MoveToEx(dc, x, plot.bottom, nullptr);
        LineTo(dc, x, plot.bottom + tick);
        Label(dc, x, plot.bottom + tick, std::to_wstring(day), TA_CENTER | TA_TOP);
    }
    // The scale: the busiest day's count at the top, 0 at the axis.
    if (busiest > 0)
        Label(dc, plot.left - gap, plot.top - line / 2, top, TA_RIGHT | TA_TOP);
    Label(dc, plot.left - gap, plot.bottom - line / 2, L"0", TA_RIGHT | TA_TOP);
    RestoreDC(dc, saved);
    // Deleted only after RestoreDC, which takes the pen out of the DC.
    DeleteObject(pen);
}

INT_PTR CALLBACK ProgressDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        OnInitDialog(dialog, reinterpret_cast<ProgressDialogState *>(lParam));
        // Enter closes the dialog, as before it had buttons of its own: a fit is never started by it.
        SetFocus(GetDlgItem(dialog, IDOK));
        // FALSE because focus was set here; TRUE would let the dialog pick the first control.
        return FALSE;
    case WM_DRAWITEM: {
        const DRAWITEMSTRUCT *item = reinterpret_cast<const DRAWITEMSTRUCT *>(lParam);
        auto *state = reinterpret_cast<ProgressDialogState *>(GetWindowLongPtrW(dialog, DWLP_USER));
        // Without state, set in WM_INITDIALOG, there are no counts to draw.
        if (wParam != IDC_PROGRESS_CHART || !state)
            return FALSE;
        HFONT font = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
        DrawForecast(item->hDC, item->rcItem, font, state->counts);
        return TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
        case IDCANCEL:
            // A fit still running stops first: its thread works on the dialog's data.
            EndFit(dialog);
            EndDialog(dialog, 0);
            return TRUE;
        case IDC_PROGRESS_FIT:
            OnFit(dialog);
            return TRUE;
        case IDC_PROGRESS_DEFAULTS:
            OnDefaults(dialog);
            return TRUE;
        default:
            break;
        }
        break;
    case WM_FIT_EPOCH:
        OnFitEpoch(dialog, static_cast<int>(wParam), static_cast<int>(lParam));
        return TRUE;
    case WM_FIT_DONE:
        OnFitDone(dialog);
        return TRUE;
    case WM_DESTROY:
        // StateOf is null when the dialog ends before WM_INITDIALOG stored the state.
        if (StateOf(dialog))
            EndFit(dialog);
        break;
    }
    return FALSE;
}

void ShowProgress(HWND owner, sqlite3 *db, long long categoryId)
{
    // On the stack: DialogBoxParamW is modal, so the state outlives the dialog.
    ProgressDialogState progress = {};
    progress.db = db;
    progress.categoryId = categoryId;
    progress.now = UnixNow();
    int cause = SQLITE_OK;
    if (!ReadProgress(db, categoryId, progress.now, &progress.counts, &cause)) {
        ReportProgressUnread(owner, cause);
        return;
    }
    // Tells OnInitDialog that the counts are already read.
    progress.countsRead = true;
    DialogBoxParamW(GetResourceModule(), MAKEINTRESOURCEW(IDD_PROGRESS), owner, ProgressDialog,
                    reinterpret_cast<LPARAM>(&progress));
}
