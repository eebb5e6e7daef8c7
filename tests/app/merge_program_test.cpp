// Merging in the real Lingotrove.exe, driven from outside: two stores that went their own ways
// from one base, merged either way round through the File menu, give the same pairs, logs and
// review states; the other store is not changed; a second merge adds nothing; the open store as
// it was is in its Backups folder first; a file that is no store is refused.
#include "tests/support/http_server.h"

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backup/backups.h"
#include "resources/resource_ids.h"
#include "review/fsrs.h"
#include "review/review_store.h"
#include "sqlite3.h"
#include "store/phrase_store.h"
#include "tests/support/program_process.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr UnixTime kDay = 86400;
constexpr UnixTime kStart = 1796000000;

const wchar_t kPairs[] =
    L"SELECT C.DESCRIPTION, S.CODE, T.CODE, P.SOURCE, P.TARGET, R.STABILITY, R.DIFFICULTY, R.DUE, R.LAST, R.REPS, "
    L"R.LAPSES FROM PHRASE P JOIN CATEGORY C ON C.ID=P.CATEGORYID JOIN LANGUAGE S ON S.ID=P.SLANGUAGEID "
    L"JOIN LANGUAGE T ON T.ID=P.TLANGUAGEID LEFT JOIN REVIEW R ON R.PHRASEID=P.ID ORDER BY 1,2,3,4,5";
const wchar_t kLog[] =
    L"SELECT C.DESCRIPTION, P.SOURCE, L.TIME, L.RATING, L.ELAPSED, L.STABILITY, L.DIFFICULTY FROM REVIEWLOG L "
    L"JOIN PHRASE P ON P.ID=L.PHRASEID JOIN CATEGORY C ON C.ID=P.CATEGORYID ORDER BY 1,2,3,4";

Rows Query(const std::wstring &path, const wchar_t *sql)
{
    sqlite3 *db = nullptr;
    Rows rows;
    if (sqlite3_open16(path.c_str(), &db) == SQLITE_OK)
        rows = QueryRows(db, sql);
    sqlite3_close(db);
    return rows;
}

// Adds pairs to a category of the store at path and rates pairs by their source text.
void Change(const std::wstring &path, const wchar_t *category, long long source, long long target,
            const std::vector<std::wstring> &sources, const std::vector<std::pair<const wchar_t *, UnixTime>> &ratings)
{
    sqlite3 *db = OpenPhraseStore(path.c_str(), false);
    ASSERT_NE(db, nullptr);
    RecordId id = GetOrCreateCategory(db, category);
    for (const std::wstring &text : sources)
        InsertPhrase(db, id, source, target, text.c_str(), (text + L" (es)").c_str());
    for (const auto &rating : ratings) {
        Rows pair = QueryRows(db, (L"SELECT ID,TARGET FROM PHRASE WHERE SOURCE='" + std::wstring(rating.first) + L"'").c_str());
        ASSERT_EQ(pair.size(), 1u);
        ASSERT_EQ(RecordRating(db, _wtoi64(pair[0][0].c_str()), rating.first, pair[0][1],
                               rating.second % 2 ? kRatingAgain : kRatingGood, rating.second),
                  SQLITE_OK);
    }
    sqlite3_close(db);
}

class MergeProgramTest : public ProgramTest {
protected:
    ProgramProcess process;
    std::wstring a = store, b = folder.File(L"Laptop.db");

    void TearDown() override
    {
        if (process.window) {
            PostMessageW(process.window, WM_COMMAND, IDCANCEL, 0);
            process.WaitForExit(30000);
        }
        ProgramTest::TearDown();
    }
    // Runs a command that asks for a file, gives it path, and returns what the message box said.
    std::wstring Choose(int command, const std::wstring &path, bool told = true)
    {
        PostMessageW(process.window, WM_COMMAND, command, 0);
        HWND open = process.WaitForDialog(IsFileDialog);
        if (!open)
            return L"(no file dialog)";
        ChooseFile(open, path);
        if (!WaitUntilGone(open))
            return L"(file dialog stays)";
        if (!told)
            return L"";
        HWND box = process.WaitForDialog([](HWND window) { return GetDlgItem(window, IDOK) != nullptr && !IsFileDialog(window); });
        if (!box)
            return L"(nothing said)";
        std::wstring said = MessageOf(box);
        PostMessageW(box, WM_COMMAND, IDOK, 0);
        return WaitUntilGone(box) ? said : L"(not closed)";
    }
};

TEST_F(MergeProgramTest, TwoStoresFromOneBaseMergeTheSameEitherWayRound)
{
    sqlite3 *db = OpenPhraseStore(a.c_str(), true);
    ASSERT_NE(db, nullptr);
    sqlite3_close(db);
    std::vector<std::wstring> base;
    for (int i = 0; i < 40; i++)
        base.push_back(L"word " + std::to_wstring(i));
    Change(a, L"Base", 1, 2, base, {});
    ASSERT_TRUE(CopyFileW(a.c_str(), b.c_str(), FALSE));
    Change(a, L"Home", 1, 2, {L"door", L"it's \"quoted\", isn't it"},
           {{L"word 1", kStart}, {L"word 2", kStart + 61}, {L"word 1", kStart + 3 * kDay}});
    db = OpenPhraseStore(b.c_str(), false);
    RecordId french = GetOrCreateLanguage(db, L"fr", L"Fran\u00E7ais");
    sqlite3_close(db);
    Change(b, L"Fran\u00E7ais", french, 2, {L"chat", L"chien"},
           {{L"word 1", kStart + kDay + 1}, {L"word 3", kStart + 2 * kDay}, {L"chat", kStart + 4 * kDay}});
    std::wstring aCopy = folder.File(L"Desktop copy.db"), bCopy = folder.File(L"Laptop copy.db");
    ASSERT_TRUE(CopyFileW(a.c_str(), aCopy.c_str(), FALSE));
    ASSERT_TRUE(CopyFileW(b.c_str(), bCopy.c_str(), FALSE));
    Rows aBefore = Query(a, kPairs);
    std::string bBytes = ReadFileBytes(b);

    ASSERT_TRUE(StartProgramSettings(a, server.Base()));
    ASSERT_TRUE(process.Start(program, folder.path));
    std::wstring said = Choose(IDM_MERGE_STORE, b);
    EXPECT_NE(said.find(L"\u65B0\u589E 2 "), std::wstring::npos) << "2 pairs added";
    EXPECT_EQ(Query(a, L"SELECT COUNT(*) FROM PHRASE"), (Rows{{L"44"}}));
    EXPECT_EQ(Query(a, L"SELECT COUNT(*) FROM REVIEWLOG"), (Rows{{L"6"}}));
    EXPECT_EQ(ReadFileBytes(b), bBytes);
    // The open store as it was, in its Backups folder.
    std::vector<BackupFile> backups = ListBackups(a);
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_EQ(Query(backups[0].path, kPairs), aBefore);

    // Again: nothing added.
    Rows pairs = Query(a, kPairs), log = Query(a, kLog);
    said = Choose(IDM_MERGE_STORE, b);
    EXPECT_NE(said.find(L"\u65B0\u589E 0 "), std::wstring::npos) << "no pair added";
    EXPECT_EQ(Query(a, kPairs), pairs);
    EXPECT_EQ(Query(a, kLog), log);

    // A file that is no store: refused, nothing changed.
    std::wstring notes = folder.File(L"notes.db");
    WriteFileBytes(notes, "only some notes, not a database");
    said = Choose(IDM_MERGE_STORE, notes);
    EXPECT_NE(said.find(L"\u4E0D\u662F\u8A9E\u53E5\u8CC7\u6599\u5EAB"), std::wstring::npos) << "not a phrase store";
    EXPECT_EQ(Query(a, kPairs), pairs);

    // The other way round, in the same program: the copy of B open, the copy of A merged into it.
    Choose(IDM_OPEN_DATABASE, bCopy, false);
    WaitUntil([&] { return TextOf(process.window) == L"Laptop copy - Lingotrove"; });
    ASSERT_EQ(TextOf(process.window), L"Laptop copy - Lingotrove");
    HWND box = nullptr;
    PostMessageW(process.window, WM_COMMAND, IDM_MERGE_STORE, 0);
    HWND open = process.WaitForDialog(IsFileDialog);
    ASSERT_NE(open, nullptr);
    ChooseFile(open, aCopy);
    box = process.WaitForDialog([](HWND window) { return GetDlgItem(window, IDOK) != nullptr && !IsFileDialog(window); });
    ASSERT_NE(box, nullptr);
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    WaitUntilGone(box);
    EXPECT_EQ(Query(bCopy, kPairs), pairs);
    EXPECT_EQ(Query(bCopy, kLog), log);
}

}  // namespace
