// Shows one of the program's dialogs on the screen until it is closed, for looking at it:
// show_dialog DIALOG_ID DATABASE [CATEGORY_ID [reverse]]. Dialogs 2, 3 and 4 work on the
// database; 5, the quiz window, and 8, the progress dialog, on one of its categories; 6 and 7
// need none; 9, the backups dialog, lists the database's backups, and clicks the button given
// after it (a control ID) a second and a half after it shows, to look at a backup in progress;
// 10, the text import dialog, shows the text file given after the database.
#include <windows.h>
#include <commctrl.h>
#include <stdlib.h>

#include "app/backup_dialog.h"
#include "app/database_files.h"
#include "app/settings_dialogs.h"
#include "app/shell.h"
#include "exchange/text_file.h"
#include "quiz/progress_dialog.h"
#include "quiz/quiz_window.h"
#include "resources/resource_ids.h"
#include "speech/bulk_download.h"
#include "speech/speech_dialog.h"
#include "sqlite3.h"
#include "store/phrase_store.h"

static DWORD g_mainThread;
static int g_click;

static BOOL CALLBACK ClickInDialog(HWND window, LPARAM)
{
    PostMessageW(window, WM_COMMAND, static_cast<WPARAM>(g_click), 0);
    return FALSE;
}

static DWORD WINAPI ClickLater(void *)
{
    Sleep(1500);
    EnumThreadWindows(g_mainThread, ClickInDialog, 0);
    return 0;
}

int wmain(int argc, wchar_t **argv)
{
    if (argc < 3)
        return 2;
    InitCommonControls();
    CoInitialize(nullptr);
    int id = _wtoi(argv[1]);
    sqlite3 *db = OpenPhraseStore(argv[2], false);
    wchar_t path[MAX_PATH] = {};
    DLGPROC procedure = id == IDD_CATEGORIES ? CategorySettingsDialog
                      : id == IDD_LANGUAGES  ? LanguageSettingsDialog
                      : id == IDD_SPEECH     ? SpeechSettingsDialog
                      : id == IDD_DOWNLOAD   ? BulkDownloadDialog
                      : id == IDD_QUIZ       ? QuizWindowProc
                      : id == IDD_PROGRESS   ? ProgressDialog
                      : id == IDD_BACKUPS    ? BackupsDialog
                      : id == IDD_TEXT_IMPORT ? TextImportDialog
                                             : NewDatabaseDialog;
    QuizState quiz = {};
    quiz.db = db;
    quiz.categoryId = argc > 3 ? _wtoi(argv[3]) : 0;
    quiz.reverse = argc > 4;
    ProgressDialogState progress = {};
    progress.db = db;
    progress.categoryId = quiz.categoryId;
    progress.now = UnixNow();
    TextReader reader;
    TextFailure failure;
    TextImportContext context = {0, L"", 1, 2, nullptr};
    TextImportDialogState text = {db, &reader, argc > 3 ? argv[3] : L"", {}, {}, &context};
    if (id == IDD_TEXT_IMPORT && (argc < 4 || !reader.Open(argv[3], &failure)))
        return 3;
    LPARAM parameter = id == IDD_NEW_DATABASE ? reinterpret_cast<LPARAM>(path)
                     : id == IDD_QUIZ         ? reinterpret_cast<LPARAM>(&quiz)
                     : id == IDD_PROGRESS     ? reinterpret_cast<LPARAM>(&progress)
                     : id == IDD_TEXT_IMPORT  ? reinterpret_cast<LPARAM>(&text)
                                              : reinterpret_cast<LPARAM>(db);
    if (id == IDD_BACKUPS && argc > 3) {
        g_mainThread = GetCurrentThreadId();
        g_click = _wtoi(argv[3]);
        CloseHandle(CreateThread(nullptr, 0, ClickLater, nullptr, 0, nullptr));
    }
    INT_PTR result = DialogBoxParamW(GetResourceModule(), MAKEINTRESOURCEW(id), nullptr, procedure, parameter);
    WaitForBulkDownload();
    sqlite3_close(db);
    CoUninitialize();
    return static_cast<int>(result);
}
