// The progress dialog's fit of the weights, on a store holding a simulated learner's year: button
// 30 fits on a worker thread and, answered Yes, keeps weights that predict the learner's history
// about as well as the truth and clearly better than the defaults, which the next rating of a new
// pair uses; pressed again it stops the fit; button 31 puts the defaults back; static 33 says which
// are in use, or that the stored ones cannot be read; a short log is refused and changes nothing.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "quiz/progress_dialog.h"
#include "resources/resource_ids.h"
#include "review/fsrs.h"
#include "review/review_params.h"
#include "review/review_store.h"
#include "review/review_tables.h"
#include "sqlite3.h"
#include "store/phrase_store.h"
#include "store/statement.h"
#include "tests/app/window_fixture.h"
#include "tests/review/simulated_learner.h"
#include "tests/support/fault_vfs.h"

namespace {

constexpr UnixTime kStart = 1767268800;   // 2026-01-01 12:00 UTC
constexpr UnixTime kDay = 86400;

class WeightsFitDialog : public ::testing::Test {
protected:
    TempFolder folder;
    std::wstring path = folder.File(L"Words.db");
    sqlite3 *db = nullptr;
    ProgressDialogState state = {};
    HWND dialog = nullptr;
    std::vector<FitHistory> histories;
    RecordId fresh = 0;

    // "Estudio": the learner's year, its ratings at noon of their days; "Nuevo": one new pair.
    void Fill(int pairs)
    {
        db = OpenPhraseStore(path.c_str(), true);
        ASSERT_NE(db, nullptr);
        RecordId estudio = GetOrCreateCategory(db, L"Estudio");
        fresh = InsertPhrase(db, GetOrCreateCategory(db, L"Nuevo"), 1, 2, L"nuevo", L"new");
        histories = SimulatedYear(QuickLearner(), 11u, pairs);
        RunStatement(db, L"BEGIN");
        ASSERT_EQ(CreateReviewTables(db), SQLITE_OK);
        sqlite3_stmt *log = nullptr;
        sqlite3_prepare16_v2(db, L"INSERT INTO REVIEWLOG(PHRASEID,TIME,RATING) VALUES (?,?,?)", -1, &log, nullptr);
        for (size_t i = 0; i < histories.size(); i++) {
            RecordId id = InsertPhrase(db, estudio, 1, 2, (L"palabra " + std::to_wstring(i)).c_str(), L"word");
            UnixTime time = kStart + static_cast<UnixTime>(i % 30) * kDay;
            int order = 0;
            for (const FitRating &rating : histories[i]) {
                time += (order > 0 ? rating.elapsedDays * kDay : 0) + 60;
                sqlite3_bind_int64(log, 1, id);
                sqlite3_bind_int64(log, 2, time);
                sqlite3_bind_int(log, 3, rating.rating);
                sqlite3_step(log);
                sqlite3_reset(log);
                order++;
            }
        }
        sqlite3_finalize(log);
        RunStatement(db, L"COMMIT");
        state.db = db;
        state.now = kStart + 400 * kDay;
        dialog = CreateDialogParamW(GetResourceModule(), MAKEINTRESOURCEW(IDD_PROGRESS), nullptr, ProgressDialog,
                                    reinterpret_cast<LPARAM>(&state));
        ASSERT_NE(dialog, nullptr);
    }
    void TearDown() override
    {
        if (dialog)
            DestroyWindow(dialog);
        sqlite3_close(db);
    }
    std::wstring InUse() const
    {
        wchar_t text[200] = {};
        GetDlgItemTextW(dialog, IDC_PROGRESS_WEIGHTS, text, 200);
        return text;
    }
    int ParamRows() { return _wtoi(QueryRows(db, L"SELECT COUNT(*) FROM REVIEWPARAMS")[0][0].c_str()); }
    // Handles the dialog's messages until the store holds rows rows of weights (30 s at most).
    void WaitForRows(int rows)
    {
        for (DWORD start = GetTickCount(); GetTickCount() - start < 30000;) {
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
            if (QueryRows(db, L"SELECT name FROM sqlite_master WHERE name='REVIEWPARAMS'").size() == 1 && ParamRows() >= rows)
                return;
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
        }
    }
};

TEST_F(WeightsFitDialog, FitsKeepsAndPutsTheDefaultsBack)
{
    Fill(2000);
    EXPECT_EQ(InUse(), LoadedString(IDS_WEIGHTS_DEFAULT));
    MessageBoxAnswerer yes(IDYES);
    SendMessageW(dialog, WM_COMMAND, IDC_PROGRESS_FIT, 0);
    WaitForRows(1);
    ASSERT_EQ(ParamRows(), 1);
    ASSERT_EQ(yes.seen().size(), 1u);
    FsrsWeights kept;
    UnixTime time = 0;
    int reviews = 0;
    ASSERT_EQ(ReadReviewWeights(db, &kept, &time, &reviews), SQLITE_OK);
    FitQuality byFit = MeasureFit(histories, kept), byTruth = MeasureFit(histories, QuickLearner()),
               byDefaults = MeasureFit(histories, DefaultFsrsWeights());
    EXPECT_EQ(reviews, byFit.count);
    EXPECT_GT(reviews, 10000);
    EXPECT_LE(byFit.logLoss, byTruth.logLoss + 0.002);
    EXPECT_LE(byFit.logLoss, byDefaults.logLoss - 0.004);
    EXPECT_NE(InUse().find(std::to_wstring(reviews)), std::wstring::npos);

    // The review schedules with them: the new pair typed right takes the fitted w2.
    ASSERT_EQ(RecordRating(db, fresh, L"nuevo", L"new", kRatingGood, UnixNow()), SQLITE_OK);
    Rows stability = QueryRows(db, (L"SELECT STABILITY FROM REVIEW WHERE PHRASEID=" + std::to_wstring(fresh)).c_str());
    ASSERT_EQ(stability.size(), 1u);
    EXPECT_DOUBLE_EQ(_wtof(stability[0][0].c_str()), kept[2]);

    // Button 31, Yes: the defaults are the newest row.
    SendMessageW(dialog, WM_COMMAND, IDC_PROGRESS_DEFAULTS, 0);
    ASSERT_EQ(ParamRows(), 2);
    ASSERT_EQ(ReadReviewWeights(db, &kept), SQLITE_OK);
    EXPECT_EQ(kept, DefaultFsrsWeights());
    EXPECT_EQ(InUse(), LoadedString(IDS_WEIGHTS_DEFAULT));
}

// Pressed again while the fit runs, the button stops it: nothing is asked or kept, and it fits again.
TEST_F(WeightsFitDialog, PressedAgainTheFitStops)
{
    Fill(2000);
    MessageBoxAnswerer no(IDNO);
    wchar_t fit[64] = {};
    GetDlgItemTextW(dialog, IDC_PROGRESS_FIT, fit, 64);
    SendMessageW(dialog, WM_COMMAND, IDC_PROGRESS_FIT, 0);
    wchar_t running[64] = {};
    GetDlgItemTextW(dialog, IDC_PROGRESS_FIT, running, 64);
    EXPECT_EQ(std::wstring(running), LoadedString(IDS_FIT_STOP));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_PROGRESS_DEFAULTS)));
    SendMessageW(dialog, WM_COMMAND, IDC_PROGRESS_FIT, 0);
    // Until the button reads as before: the fit has ended.
    for (DWORD start = GetTickCount(); GetTickCount() - start < 30000;) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
        wchar_t now[64] = {};
        GetDlgItemTextW(dialog, IDC_PROGRESS_FIT, now, 64);
        if (std::wstring(now) == fit)
            break;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
    wchar_t after[64] = {};
    GetDlgItemTextW(dialog, IDC_PROGRESS_FIT, after, 64);
    EXPECT_EQ(std::wstring(after), std::wstring(fit));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDC_PROGRESS_DEFAULTS)));
    EXPECT_TRUE(no.seen().empty()) << "nothing asked";
    EXPECT_TRUE(QueryRows(db, L"SELECT name FROM sqlite_master WHERE name='REVIEWPARAMS'").empty());
    EXPECT_EQ(InUse(), LoadedString(IDS_WEIGHTS_DEFAULT));
}

TEST_F(WeightsFitDialog, ATooShortLogIsSaidAndChangesNothing)
{
    Fill(30);
    MessageBoxAnswerer ok(IDOK);
    SendMessageW(dialog, WM_COMMAND, IDC_PROGRESS_FIT, 0);
    ASSERT_EQ(ok.seen().size(), 1u);
    EXPECT_NE(ok.seen()[0].text.find(L"400"), std::wstring::npos);
    EXPECT_TRUE(QueryRows(db, L"SELECT name FROM sqlite_master WHERE name='REVIEWPARAMS'").empty());
}

// Stored weights that cannot be read are said in static 33, never shown as the defaults: a newest
// row that is damaged, and a store that another program holds.
TEST_F(WeightsFitDialog, WeightsThatCannotBeReadAreSaidNotShownAsTheDefaults)
{
    InstallFaultVfs();
    Fill(30);
    ASSERT_EQ(StoreReviewWeights(db, DefaultFsrsWeights(), kStart, 0, 0, 0), SQLITE_OK);
    ASSERT_EQ(RunStatement(db, L"INSERT INTO REVIEWPARAMS(TIME,WEIGHTS) VALUES (1796000300,'damaged')"), SQLITE_DONE);
    auto reopen = [this] {
        DestroyWindow(dialog);
        state.countsRead = true;   // the counts are not what this is about
        dialog = CreateDialogParamW(GetResourceModule(), MAKEINTRESOURCEW(IDD_PROGRESS), nullptr, ProgressDialog,
                                    reinterpret_cast<LPARAM>(&state));
        ASSERT_NE(dialog, nullptr);
    };
    reopen();
    EXPECT_EQ(InUse(), LoadedString(IDS_WEIGHTS_UNREADABLE)) << "a damaged row";

    ASSERT_EQ(RunStatement(db, L"DELETE FROM REVIEWPARAMS WHERE WEIGHTS='damaged'"), SQLITE_DONE);
    sqlite3 *locker = nullptr;
    ASSERT_EQ(sqlite3_open16(path.c_str(), &locker), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(locker, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    SetInstantLockWaits(true);
    reopen();
    SetInstantLockWaits(false);
    EXPECT_EQ(InUse(), LoadedString(IDS_WEIGHTS_UNREADABLE)) << "a store held by another program";
    sqlite3_exec(locker, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(locker);
    reopen();
    EXPECT_EQ(InUse(), LoadedString(IDS_WEIGHTS_DEFAULT));
}

}  // namespace
