#include "ui/work_progress.h"

#include <commctrl.h>

#include "ui/dialogs.h"

namespace {

// The bar cannot be dragged: moving a window runs a message loop of the system's, which would
// hand the work's own windows every message in the middle of it.
LRESULT CALLBACK KeepInPlace(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR)
{
    if (message == WM_NCHITTEST)
        return HTCLIENT;
    return DefSubclassProc(window, message, wParam, lParam);
}

void ShowBar(WorkProgress *progress)
{
    wchar_t caption[128] = {};
    LoadStringW(GetResourceModule(), progress->caption, caption, 128);
    RECT owner = {};
    GetWindowRect(progress->owner, &owner);
    const int width = 320, height = 72;
    progress->bar = CreateWindowExW(WS_EX_DLGMODALFRAME, PROGRESS_CLASSW, caption, WS_POPUP | WS_CAPTION,
                                    (owner.left + owner.right - width) / 2, (owner.top + owner.bottom - height) / 2,
                                    width, height, progress->owner, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!progress->bar)
        return;
    SetWindowSubclass(progress->bar, KeepInPlace, 1, 0);
    progress->ownerDisabled = !EnableWindow(progress->owner, FALSE);
    ShowWindow(progress->bar, SW_SHOWNORMAL);
    UpdateWindow(progress->bar);
}

bool OnWorkStep(void *context, long long done, long long total)
{
    StepWorkProgress(static_cast<WorkProgress *>(context), done, total);
    return true;
}

}  // namespace

WorkProgress BeginWorkProgress(HWND owner, UINT caption, bool letAllPaint)
{
    return {owner, GetTickCount(), caption, letAllPaint, nullptr, false, 0};
}

void StepWorkProgress(WorkProgress *progress, long long done, long long total)
{
    DWORD now = GetTickCount();
    if (progress->bar && now - progress->shown < 50)
        return;
    progress->shown = now;
    if (!progress->bar) {
        if (now - progress->started < 500)
            return;
        ShowBar(progress);
        if (!progress->bar)
            return;
    }
    if (total > 0) {
        // The bar counts in thousandths, whatever the size of the work.
        SendMessageW(progress->bar, PBM_SETRANGE32, 0, 1000);
        SendMessageW(progress->bar, PBM_SETPOS, static_cast<WPARAM>(done * 1000 / total), 0);
    }
    MSG message;
    while (PeekMessageW(&message, progress->bar, 0, 0, PM_REMOVE))
        DispatchMessageW(&message);
    if (progress->letAllPaint)
        while (PeekMessageW(&message, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE))
            DispatchMessageW(&message);
}

void EndWorkProgress(WorkProgress *progress)
{
    if (!progress->bar)
        return;
    // The owner first, so that it is the window activated when the bar goes.
    if (progress->ownerDisabled)
        EnableWindow(progress->owner, TRUE);
    RemoveWindowSubclass(progress->bar, KeepInPlace, 1);
    DestroyWindow(progress->bar);
    progress->bar = nullptr;
}

ProgressSteps WorkProgressSteps(WorkProgress *progress)
{
    return {OnWorkStep, progress};
}
