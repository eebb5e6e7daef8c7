// The interface language chosen inside the real Lingotrove.exe: command 126 stores "Language" and
// the next start shows the English module from the folder "en" beside the program, and the same
// command there switches back to Chinese from the start after; with no choice made, an install
// that carried over the English installer feature of the version before starts in English; a
// module beside the program decides whatever the choice, and the command says so.
#include "tests/support/http_server.h"

#include <gtest/gtest.h>

#include "common/settings.h"
#include "resources/resource_ids.h"
#include "sqlite3.h"
#include "store/phrase_store.h"
#include "tests/support/program_process.h"
#include "tests/support/temp_folder.h"

namespace {

bool IsMessageBox(HWND window)
{
    return GetDlgItem(window, IDOK) != nullptr && GetDlgItem(window, IDC_SETTINGS_LIST) == nullptr;
}

bool IsCategoriesDialog(HWND window)
{
    return GetDlgItem(window, IDC_SETTINGS_LIST) != nullptr;
}

bool HasChinese(const std::wstring &text)
{
    for (wchar_t c : text)
        if (c >= 0x3000 && c <= 0x9FFF)
            return true;
    return false;
}

class LanguageProgramTest : public ProgramTest {
protected:
    // Starts the program, returns the text of its Add button and the title of its Categories
    // dialog, then switches the language with command 126 and leaves.
    void StartLookAndSwitch(std::wstring *add, std::wstring *categories, std::wstring *said = nullptr)
    {
        ProgramProcess process;
        ASSERT_TRUE(process.Start(program, folder.path));
        *add = TextOf(GetDlgItem(process.window, IDC_ADD));
        PostMessageW(process.window, WM_COMMAND, IDM_CATEGORY_SETTINGS, 0);
        HWND dialog = process.WaitForDialog(IsCategoriesDialog);
        ASSERT_NE(dialog, nullptr);
        *categories = TextOf(dialog);
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        ASSERT_TRUE(WaitUntilGone(dialog));
        PostMessageW(process.window, WM_COMMAND, IDM_INTERFACE_LANGUAGE, 0);
        HWND box = process.WaitForDialog(IsMessageBox);
        ASSERT_NE(box, nullptr);
        if (said)
            *said = MessageOf(box);
        PostMessageW(box, WM_COMMAND, IDOK, 0);
        ASSERT_TRUE(WaitUntilGone(box));
        PostMessageW(process.window, WM_COMMAND, IDCANCEL, 0);
        EXPECT_EQ(process.WaitForExit(30000), 0u);
    }
};

TEST_F(LanguageProgramTest, Command126SwitchesTheInterfaceFromTheNextStart)
{
    ASSERT_TRUE(CreateDirectoryW(folder.File(L"en").c_str(), nullptr));
    ASSERT_TRUE(CopyBuilt(L"english\\Lingotrove.exe.mui", L"en\\Lingotrove.exe.mui"));
    sqlite3_close(OpenPhraseStore(store.c_str(), true));
    ASSERT_TRUE(StartProgramSettings(store, server.Base()));

    std::wstring add, categories;
    wchar_t language[8] = {};
    StartLookAndSwitch(&add, &categories);
    EXPECT_EQ(add, L"\u65B0\u589E(&A)");
    EXPECT_TRUE(HasChinese(categories));
    ASSERT_TRUE(ReadSettingText(kLanguageValue, language, 8));
    EXPECT_STREQ(language, L"en");

    StartLookAndSwitch(&add, &categories);
    EXPECT_EQ(add, L"&Add");
    EXPECT_EQ(categories, L"Categories");
    ASSERT_TRUE(ReadSettingText(kLanguageValue, language, 8));
    EXPECT_STREQ(language, L"zh");

    StartLookAndSwitch(&add, &categories);
    EXPECT_EQ(add, L"\u65B0\u589E(&A)");
    EXPECT_TRUE(HasChinese(categories));
}

TEST_F(LanguageProgramTest, TheEnglishFeatureOfTheVersionBeforeStartsEnglish)
{
    ASSERT_TRUE(CreateDirectoryW(folder.File(L"en").c_str(), nullptr));
    ASSERT_TRUE(CopyBuilt(L"english\\Lingotrove.exe.mui", L"en\\Lingotrove.exe.mui"));
    sqlite3_close(OpenPhraseStore(store.c_str(), true));
    ASSERT_TRUE(StartProgramSettings(store, server.Base()));
    auto note = [](const wchar_t *value) {
        return RegSetKeyValueW(HKEY_CURRENT_USER, L"Software\\OKU\\Lingotrove\\Installer", L"EnglishBefore", REG_SZ,
                               value, static_cast<DWORD>((wcslen(value) + 1) * sizeof(wchar_t)));
    };
    ASSERT_EQ(note(L"1"), ERROR_SUCCESS);
    {
        ProgramProcess process;
        ASSERT_TRUE(process.Start(program, folder.path));
        EXPECT_EQ(TextOf(GetDlgItem(process.window, IDC_ADD)), L"&Add");
        PostMessageW(process.window, WM_COMMAND, IDCANCEL, 0);
        EXPECT_EQ(process.WaitForExit(30000), 0u);
    }
    // Kept as the choice: the next upgrade finds no English feature and writes the note empty.
    wchar_t language[8] = {};
    ASSERT_TRUE(ReadSettingText(kLanguageValue, language, 8));
    EXPECT_STREQ(language, L"en");
    ASSERT_EQ(note(L""), ERROR_SUCCESS);
    std::wstring add, categories;
    StartLookAndSwitch(&add, &categories);
    EXPECT_EQ(add, L"&Add");
    EXPECT_EQ(categories, L"Categories");
    // Switched there: Chinese from the next start.
    ASSERT_EQ(note(L"1"), ERROR_SUCCESS);
    StartLookAndSwitch(&add, &categories);
    EXPECT_EQ(add, L"\u65B0\u589E(&A)");
}

TEST_F(LanguageProgramTest, AModuleBesideTheProgramIsSaidToDecide)
{
    ASSERT_TRUE(CopyBuilt(L"english\\Lingotrove.exe.mui", L"Lingotrove.exe.mui"));
    sqlite3_close(OpenPhraseStore(store.c_str(), true));
    ASSERT_TRUE(StartProgramSettings(store, server.Base()));
    std::wstring add, categories, said;
    StartLookAndSwitch(&add, &categories, &said);
    EXPECT_EQ(add, L"&Add");
    // The choice is kept for when the file goes, and the message names the file that decides.
    wchar_t language[8] = {};
    ASSERT_TRUE(ReadSettingText(kLanguageValue, language, 8));
    EXPECT_STREQ(language, L"zh");
    EXPECT_NE(said.find(folder.File(L"Lingotrove.exe.mui")), std::wstring::npos) << said;
    StartLookAndSwitch(&add, &categories);
    EXPECT_EQ(add, L"&Add");
}

}  // namespace
