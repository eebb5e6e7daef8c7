// The real Lingotrove.exe with a translated module whose strings carry printf marks ("%s%n%d")
// before each of their inserts: the title, a dialog's title, a question with a text and a number
// and a summary of six numbers show the marks as they stand, and the program keeps running.
#include "tests/support/http_server.h"

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>

#include "common/settings.h"
#include "resources/resource_ids.h"
#include "sqlite3.h"
#include "store/phrase_store.h"
#include "tests/support/program_process.h"

namespace {

bool IsMessageBox(HWND window)
{
    return GetDlgItem(window, 0xFFFF) != nullptr && GetDlgItem(window, IDOK) != nullptr;
}

bool IsQuestion(HWND window)
{
    return GetDlgItem(window, 0xFFFF) != nullptr && GetDlgItem(window, IDNO) != nullptr;
}

bool IsQuiz(HWND window)
{
    return TextOf(window).rfind(L"Exam - ", 0) == 0;
}

bool IsCategorySettings(HWND window)
{
    return GetDlgItem(window, IDC_SETTINGS_LIST) != nullptr;
}

// What a box says, closed with button.
std::wstring Answer(HWND box, int button)
{
    if (!box)
        return L"(nothing said)";
    std::wstring said = MessageOf(box);
    PostMessageW(box, WM_COMMAND, button, 0);
    return WaitUntilGone(box) ? said : L"(not closed)";
}

using TranslationMarksProgramTest = ProgramTest;

TEST_F(TranslationMarksProgramTest, MarksInTranslatedStringsAreShownAsTheyStand)
{
    ASSERT_TRUE(CopyBuilt(L"tests\\marked\\Lingotrove.exe.mui", L"Lingotrove.exe.mui"));
    sqlite3 *db = OpenPhraseStore(store.c_str(), true);
    ASSERT_NE(db, nullptr);
    RecordId animals = GetOrCreateCategory(db, L"Animals");
    InsertPhrase(db, animals, 1, 2, L"cat", L"gato");
    sqlite3_close(db);
    std::wstring other = folder.File(L"Other.db");
    db = OpenPhraseStore(other.c_str(), true);
    ASSERT_NE(db, nullptr);
    InsertPhrase(db, GetOrCreateCategory(db, L"Birds"), 1, 2, L"owl", L"b\u00FAho");
    sqlite3_close(db);
    ASSERT_TRUE(StartProgramSettings(store, server.Base()));
    ASSERT_TRUE(WriteSettingDword(kLastCategoryValue, static_cast<DWORD>(animals)));

    ProgramProcess process;
    ASSERT_TRUE(process.Start(program, folder.path));
    EXPECT_EQ(TextOf(process.window), L"%s%n%dWords - Lingotrove");

    PostMessageW(process.window, WM_COMMAND, IDM_QUIZ, 0);
    HWND quiz = process.WaitForDialog(IsQuiz);
    ASSERT_NE(quiz, nullptr);
    EXPECT_EQ(TextOf(quiz).rfind(L"Exam - %s%n%dAnimals (0 / 1)", 0), 0u) << TextOf(quiz).c_str();
    PostMessageW(quiz, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(WaitUntilGone(quiz));

    // A text and a number: the question before a category is deleted, answered No.
    PostMessageW(process.window, WM_COMMAND, IDM_CATEGORY_SETTINGS, 0);
    HWND settings = process.WaitForDialog(IsCategorySettings);
    ASSERT_NE(settings, nullptr);
    HWND list = GetDlgItem(settings, IDC_SETTINGS_LIST);
    SendMessageW(list, WM_KEYDOWN, VK_HOME, 0);
    PostMessageW(list, WM_KEYDOWN, VK_DELETE, 0);
    EXPECT_EQ(Answer(process.WaitForDialog(IsQuestion), IDNO),
              L"Delete \"%s%n%dAnimals\"? Its %s%n%d1 pairs, in every category, are deleted with it.");
    PostMessageW(settings, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(WaitUntilGone(settings));

    // Six numbers: the merge's summary.
    PostMessageW(process.window, WM_COMMAND, IDM_MERGE_STORE, 0);
    HWND open = process.WaitForDialog(IsFileDialog);
    ASSERT_NE(open, nullptr);
    ChooseFile(open, other);
    ASSERT_TRUE(WaitUntilGone(open));
    EXPECT_EQ(Answer(process.WaitForDialog(IsMessageBox), IDOK),
              L"Merged: %s%n%d1 pairs, %s%n%d1 categories, %s%n%d0 languages, %s%n%d0 ratings added; "
              L"%s%n%d0 pairs, %s%n%d0 ratings there already.");

    PostMessageW(process.window, WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(process.WaitForExit(60000), 0u);
    process.window = nullptr;
}

}  // namespace
