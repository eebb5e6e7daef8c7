// The English resource module against the program's own Chinese resources, resource by resource:
// the same dialogs with the same controls (ids, order, kinds and styles), the same menus with the
// same commands at the same places, the same strings with the same format codes, and no Chinese
// text left in the English one.
#include "tests/support/program_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

namespace {

// Whether a text holds Han characters or full-width punctuation.
bool HasChinese(const std::wstring &text)
{
    // Tests two ranges: 0x3000–0x9FFF, which covers CJK symbols and punctuation through the
    // unified ideographs, and 0xFF00–0xFFEF, the half-width and full-width forms. Plain Latin text
    // never falls in either.
    for (wchar_t c : text)
        if ((c >= 0x3000 && c <= 0x9FFF) || (c >= 0xFF00 && c <= 0xFFEF))
            return true;
    return false;
}

// Callback for EnumResourceNamesW. Resources named by a string are skipped, so only numeric ids
// are collected. Returning TRUE keeps the enumeration going.
BOOL CALLBACK CollectId(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR found)
{
    if (IS_INTRESOURCE(name))
        reinterpret_cast<std::vector<WORD> *>(found)->push_back(static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name)));
    return TRUE;
}

std::vector<WORD> ResourceIds(HMODULE module, LPCWSTR type)
{
    std::vector<WORD> ids;
    // The ids come back in enumeration order, and the tests compare that order along with the
    // values.
    EnumResourceNamesW(module, type, CollectId, reinterpret_cast<LONG_PTR>(&ids));
    return ids;
}

// Returns null when the resource is missing; ReadDialog treats null as a failure.
const BYTE *ResourceBytes(HMODULE module, WORD id, LPCWSTR type)
{
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), type);
    return found ? static_cast<const BYTE *>(LockResource(LoadResource(module, found))) : nullptr;
}

// An extended dialog template, read as far as the tests compare it.
struct Control {
    DWORD exStyle, style;
    short x, y, cx, cy;
    // A DWORD, because the extended template stores control ids at full width.
    DWORD id;
    std::wstring kind;    // the class name, or "#" and the number of a predefined class
    std::wstring text;
};
struct Dialog {
    DWORD exStyle, style;
    short cx, cy;
    std::wstring menu, kind, caption, font;
    // Stays 0 when the template has no font block.
    WORD pointSize = 0;
    std::vector<Control> controls;
};

// A name or ordinal field: 0 (none), 0xFFFF and a number, or a text.
std::wstring NameOrOrdinal(const WORD **at)
{
    const WORD *p = *at;
    if (*p == 0) {
        *at = p + 1;
        return L"";
    }
    if (*p == 0xFFFF) {
        *at = p + 2;
        return L"#" + std::to_wstring(p[1]);
    }
    std::wstring text(reinterpret_cast<const wchar_t *>(p));
    *at = p + text.size() + 1;
    return text;
}

// Rounds the offset from base up to a multiple of 4. For example, offset 22 becomes 24, and 24
// stays 24. The offset is measured from base because the alignment is counted from the start of
// the template.
const WORD *AlignToDword(const WORD *p, const BYTE *base)
{
    size_t offset = reinterpret_cast<const BYTE *>(p) - base;
    return reinterpret_cast<const WORD *>(base + ((offset + 3) & ~size_t(3)));
}

// Walks an extended dialog template. Word 0 is the version (1) and word 1 the signature 0xFFFF.
// The help id comes next, then exStyle at words 4–5, style at 6–7, the control count at 8, and x,
// y, cx, cy at 9–12. That makes 13 header words before the menu, class and caption fields. Any
// other kind of template returns false.
bool ReadDialog(const BYTE *bytes, Dialog *dialog)
{
    const WORD *p = reinterpret_cast<const WORD *>(bytes);
    if (!bytes || p[0] != 1 || p[1] != 0xFFFF)
        return false;   // not an extended template
    // Joins two little-endian words, low word first.
    auto dword = [](const WORD *at) { return DWORD(at[0]) | (DWORD(at[1]) << 16); };
    dialog->exStyle = dword(p + 4);
    dialog->style = dword(p + 6);
    WORD count = p[8];
    dialog->cx = static_cast<short>(p[11]);
    dialog->cy = static_cast<short>(p[12]);
    p += 13;
    dialog->menu = NameOrOrdinal(&p);
    dialog->kind = NameOrOrdinal(&p);
    dialog->caption = NameOrOrdinal(&p);
    if (dialog->style & (DS_SETFONT | DS_SHELLFONT)) {
        dialog->pointSize = p[0];
        // The italic flag and the character set are one byte each and share one word.
        p += 3;   // point size, weight, italic and character set
        dialog->font = reinterpret_cast<const wchar_t *>(p);
        p += dialog->font.size() + 1;
    }
    for (WORD i = 0; i < count; i++) {
        p = AlignToDword(p, bytes);
        Control control;
        // Each control starts with a help id (words 0–1), then exStyle, style, four coordinates
        // and a 32-bit id, 12 words in all.
        control.exStyle = dword(p + 2);
        control.style = dword(p + 4);
        control.x = static_cast<short>(p[6]);
        control.y = static_cast<short>(p[7]);
        control.cx = static_cast<short>(p[8]);
        control.cy = static_cast<short>(p[9]);
        control.id = dword(p + 10);
        p += 12;
        control.kind = NameOrOrdinal(&p);
        control.text = NameOrOrdinal(&p);
        // The count of creation-data bytes. They are skipped byte-wise, and the next control is
        // realigned at the top of the loop.
        WORD extra = *p++;
        p = reinterpret_cast<const WORD *>(reinterpret_cast<const BYTE *>(p) + extra);
        dialog->controls.push_back(control);
    }
    return true;
}

// A menu as a list of lines, one per item: its place, kind and command id. Texts go to texts.
void DescribeMenu(HMENU menu, const std::wstring &place, std::vector<std::wstring> *items,
                  std::vector<std::wstring> *texts)
{
    // Each line records the item's position path (such as "/2/0"), its kind, its id (0 for
    // popups), its type and its state. This way two menus compare equal in structure whatever
    // their wording. Texts longer than 255 units are cut at the 256-unit buffer.
    int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; i++) {
        wchar_t text[256] = {};
        MENUITEMINFOW info = {};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING;
        info.dwTypeData = text;
        info.cch = 256;
        GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info);
        std::wstring here = place + L"/" + std::to_wstring(i);
        // The separator flag is checked first, so a separator is never reported as a popup or a
        // command.
        std::wstring kind = (info.fType & MFT_SEPARATOR) ? L"separator" : info.hSubMenu ? L"popup" : L"command";
        items->push_back(here + L" " + kind + L" " + std::to_wstring(info.hSubMenu ? 0 : info.wID) + L" type " +
                         std::to_wstring(info.fType) + L" state " + std::to_wstring(info.fState));
        texts->push_back(text);
        if (info.hSubMenu)
            DescribeMenu(info.hSubMenu, here, items, texts);
    }
}

// The inserts of a text ("{1}" and so on, sorted: a translation may place them in any order), the
// printf conversions it has in order, and the patterns of a file-dialog filter (every second field
// between "|").
std::vector<std::wstring> FormatCodes(const std::wstring &text)
{
    std::vector<std::wstring> codes;
    // Matches only single-digit inserts, {1} through {9}.
    static const std::wregex insert(L"\\{[1-9]\\}");
    for (std::wsregex_iterator it(text.begin(), text.end(), insert), end; it != end; ++it)
        codes.push_back(it->str());
    // Only the inserts are sorted. The conversions appended next keep their order, since printf
    // reads its arguments by position.
    std::sort(codes.begin(), codes.end());
    static const std::wregex conversion(L"%[-+ #0]*[0-9]*(\\.[0-9]+)?[a-zA-Z%]");
    for (std::wsregex_iterator it(text.begin(), text.end(), conversion), end; it != end; ++it)
        codes.push_back(it->str());
    if (text.find(L'|') != std::wstring::npos) {
        size_t field = 0, start = 0;
        for (size_t bar = text.find(L'|'); bar != std::wstring::npos; bar = text.find(L'|', start)) {
            if (field++ % 2 == 1)
                codes.push_back(L"pattern " + text.substr(start, bar - start));
            start = bar + 1;
        }
        codes.push_back(L"fields " + std::to_wstring(field));
    }
    return codes;
}

class EnglishInterface : public ::testing::Test {
protected:
    // Loaded as data files, so the resource functions work on them but none of their code runs.
    // Both loads happen when the fixture is constructed, and SetUp asserts they succeeded.
    HMODULE chinese = LoadLibraryExW(BuiltFile(L"bin\\Lingotrove.exe").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    HMODULE english = LoadLibraryExW(BuiltFile(L"english\\Lingotrove.exe.mui").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);

    void SetUp() override
    {
        ASSERT_NE(chinese, nullptr);
        ASSERT_NE(english, nullptr);
    }
    void TearDown() override
    {
        FreeLibrary(chinese);
        FreeLibrary(english);
    }
};

TEST_F(EnglishInterface, DialogsHaveTheSameControls)
{
    std::vector<WORD> ids = ResourceIds(chinese, RT_DIALOG);
    // The Chinese module holds dialogs 1 to 10, and the English one must hold the same ids in the
    // same order.
    EXPECT_EQ(ids, (std::vector<WORD>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(ResourceIds(english, RT_DIALOG), ids);
    for (WORD id : ids) {
        SCOPED_TRACE("dialog " + std::to_string(id));
        Dialog zh, en;
        ASSERT_TRUE(ReadDialog(ResourceBytes(chinese, id, RT_DIALOG), &zh));
        ASSERT_TRUE(ReadDialog(ResourceBytes(english, id, RT_DIALOG), &en));
        EXPECT_EQ(en.style, zh.style);
        EXPECT_EQ(en.exStyle, zh.exStyle);
        EXPECT_EQ(en.menu, zh.menu);
        EXPECT_EQ(en.kind, zh.kind);
        EXPECT_EQ(en.font, zh.font);
        EXPECT_EQ(en.pointSize, zh.pointSize);
        // Only whether a caption or text is present is compared, since the wording is meant to
        // differ.
        EXPECT_EQ(en.caption.empty(), zh.caption.empty());
        EXPECT_FALSE(HasChinese(en.caption)) << en.caption;
        ASSERT_EQ(en.controls.size(), zh.controls.size());
        for (size_t i = 0; i < zh.controls.size(); i++) {
            const Control &a = zh.controls[i], &b = en.controls[i];
            SCOPED_TRACE("control " + std::to_string(i) + ", id " + std::to_string(a.id));
            EXPECT_EQ(b.id, a.id);
            EXPECT_EQ(b.kind, a.kind);
            EXPECT_EQ(b.style, a.style);
            EXPECT_EQ(b.exStyle, a.exStyle);
            EXPECT_EQ(b.text.empty(), a.text.empty());
            EXPECT_FALSE(HasChinese(b.text)) << b.text;
            // The quiz window's statics show phrases, where "&" is no mnemonic.
            if (id == 5 && (a.id == 10 || a.id == 2010)) {
                EXPECT_TRUE(a.style & SS_NOPREFIX);
                EXPECT_TRUE(b.style & SS_NOPREFIX);
            }
            // The quiz window lays out its rows from the template controls, and the main
            // window's list fills its width: those keep their places.
            if (id == 5 || a.id == 12) {
                EXPECT_EQ(b.x, a.x);
                EXPECT_EQ(b.y, a.y);
                EXPECT_EQ(b.cx, a.cx);
                EXPECT_EQ(b.cy, a.cy);
            }
        }
        if (id == 5) {
            EXPECT_EQ(en.cx, zh.cx);
            EXPECT_EQ(en.cy, zh.cy);
        }
    }
}

TEST_F(EnglishInterface, MenusHaveTheSameCommandsAtTheSamePlaces)
{
    std::vector<WORD> ids = ResourceIds(chinese, RT_MENU);
    EXPECT_EQ(ids, (std::vector<WORD>{1, 2}));
    EXPECT_EQ(ResourceIds(english, RT_MENU), ids);
    for (WORD id : ids) {
        SCOPED_TRACE("menu " + std::to_string(id));
        HMENU zhMenu = LoadMenuW(chinese, MAKEINTRESOURCEW(id));
        HMENU enMenu = LoadMenuW(english, MAKEINTRESOURCEW(id));
        ASSERT_NE(zhMenu, nullptr);
        ASSERT_NE(enMenu, nullptr);
        std::vector<std::wstring> zhItems, enItems, zhTexts, enTexts;
        DescribeMenu(zhMenu, L"", &zhItems, &zhTexts);
        DescribeMenu(enMenu, L"", &enItems, &enTexts);
        EXPECT_FALSE(zhItems.empty());
        // The item lines hold positions, ids, types and states, so any structural difference fails
        // here.
        EXPECT_EQ(enItems, zhItems);
        ASSERT_EQ(enTexts.size(), zhTexts.size());
        for (size_t i = 0; i < enTexts.size(); i++) {
            // The switch back to Chinese is written in Chinese, as a language is offered in its own.
            if (enTexts[i] != L"\u4E2D\u6587\u4ECB\u9762") {
                EXPECT_FALSE(HasChinese(enTexts[i])) << enTexts[i];
            }
            EXPECT_EQ(enTexts[i].empty(), zhTexts[i].empty()) << enItems[i];
            // A mnemonic wherever the Chinese item has one.
            if (zhTexts[i].find(L'&') != std::wstring::npos) {
                EXPECT_NE(enTexts[i].find(L'&'), std::wstring::npos) << enTexts[i];
            }
        }
        if (id == 1) {
            wchar_t zhText[64] = {}, enText[64] = {};
            // Command 120 is looked up by id in both menus, so its text is checked wherever it
            // sits.
            GetMenuStringW(zhMenu, 120, zhText, 64, MF_BYCOMMAND);
            GetMenuStringW(enMenu, 120, enText, 64, MF_BYCOMMAND);
            EXPECT_STREQ(zhText, L"\u8907\u7FD2");
            EXPECT_STREQ(enText, L"Re&view");
        }
        DestroyMenu(zhMenu);
        DestroyMenu(enMenu);
    }
}

TEST_F(EnglishInterface, TheExamMenuOffersTheProgressAfterTheQuizzes)
{
    for (HMODULE module : {chinese, english}) {
        SCOPED_TRACE(module == chinese ? "Chinese" : "English");
        HMENU bar = LoadMenuW(module, MAKEINTRESOURCEW(1));
        // Position 3 of the menu bar. If there is no popup there, commands stays empty and every
        // position check below fails.
        HMENU exam = GetSubMenu(bar, 3);
        std::vector<UINT> commands;
        for (int i = 0; exam && i < GetMenuItemCount(exam); i++)
            commands.push_back(GetMenuItemID(exam, i));
        // Returns commands.size() when the command is missing, so the EXPECT_LT check proves 121
        // is present.
        auto at = [&](UINT command) { return std::find(commands.begin(), commands.end(), command) - commands.begin(); };
        EXPECT_EQ(at(107), 0);
        EXPECT_EQ(at(113), 1);
        EXPECT_LT(at(121), static_cast<ptrdiff_t>(commands.size()));
        EXPECT_GT(at(121), 1);
        wchar_t text[64] = {};
        GetMenuStringW(exam, 121, text, 64, MF_BYCOMMAND);
        EXPECT_STREQ(text, module == chinese ? L"\u5B78\u7FD2\u9032\u5EA6" : L"&Progress");
        DestroyMenu(bar);
    }
    Dialog dialog;
    ASSERT_TRUE(ReadDialog(ResourceBytes(english, 8, RT_DIALOG), &dialog));
    EXPECT_EQ(dialog.caption, L"Progress");
    std::vector<DWORD> ids;
    // Controls with id -1 (usually static labels) are left out. The remaining ids are compared in
    // template order.
    for (const Control &control : dialog.controls)
        if (control.id != static_cast<DWORD>(-1))
            ids.push_back(control.id);
    EXPECT_EQ(ids, (std::vector<DWORD>{10, 11, 12, 13, 14, 15, 20, 33, 30, 31, IDOK}));
}

// The backups dialog, and its command above Find in the File menu.
TEST_F(EnglishInterface, TheFileMenuOffersBackupsAboveFind)
{
    Dialog backups;
    ASSERT_TRUE(ReadDialog(ResourceBytes(english, 9, RT_DIALOG), &backups));
    EXPECT_EQ(backups.caption, L"Backups");
    std::vector<DWORD> ids;
    for (const Control &control : backups.controls)
        ids.push_back(control.id);
    // No control is filtered out here, so every control must have one of these ids.
    EXPECT_EQ(ids, (std::vector<DWORD>{10, 11, 12, 13, IDCANCEL}));
    for (HMODULE module : {chinese, english}) {
        HMENU bar = LoadMenuW(module, MAKEINTRESOURCEW(1));
        HMENU file = GetSubMenu(bar, 0);
        int backupsAt = -1, findAt = -1;
        for (int i = 0; i < GetMenuItemCount(file); i++) {
            // The last match wins. A missing Find leaves findAt at -1, which fails the ordering
            // check.
            backupsAt = GetMenuItemID(file, i) == 124 ? i : backupsAt;
            findAt = GetMenuItemID(file, i) == 122 ? i : findAt;
        }
        EXPECT_GE(backupsAt, 0);
        EXPECT_LT(backupsAt, findAt);
        wchar_t text[64] = {};
        GetMenuStringW(file, 124, text, 64, MF_BYCOMMAND);
        EXPECT_STREQ(text, module == chinese ? L"\u5099\u4EFD..." : L"&Backups...");
        DestroyMenu(bar);
    }
}

TEST_F(EnglishInterface, StringsHaveTheSameIdsAndFormatCodes)
{
    int compared = 0;
    // Scans ids 0 to 4095. LoadStringW returns 0 for an id a module does not have.
    for (UINT id = 0; id < 4096; id++) {
        wchar_t zh[512] = {}, en[512] = {};
        int zhLength = LoadStringW(chinese, id, zh, 512);
        int enLength = LoadStringW(english, id, en, 512);
        // Each string must exist in both modules or in neither.
        EXPECT_EQ(enLength > 0, zhLength > 0) << "string " << id;
        if (zhLength == 0 || enLength == 0)
            continue;
        compared++;
        EXPECT_EQ(FormatCodes(en), FormatCodes(zh)) << "string " << id;
        EXPECT_FALSE(HasChinese(en)) << "string " << id;
        // The program reads its messages into buffers of 120 units.
        EXPECT_LE(enLength, 120) << "string " << id;
    }
    // Exactly 99 strings exist in both modules.
    EXPECT_EQ(compared, 99);
    wchar_t text[64] = {};
    LoadStringW(english, 5, text, 64);
    EXPECT_STREQ(text, L"Exam - {1}");
    LoadStringW(english, 12, text, 64);
    EXPECT_STREQ(text, L"Review - {1}");
    LoadStringW(chinese, 12, text, 64);
    EXPECT_STREQ(text, L"\u8907\u7FD2 - {1}");
    LoadStringW(english, 1, text, 64);
    EXPECT_STREQ(text, L"{1} - Lingotrove");
}

// The mnemonic of a text (the letter after "&", lowercased), or 0.
wchar_t Mnemonic(const std::wstring &text)
{
    // A doubled "&&" is a literal ampersand, so the search resumes two characters on. For "Save &&
    // &Quit": the first hit at 5 is "&&"; the next search starts at 7, finds "&Q" at 8, and
    // returns 'q'. An "&" as the last character gives 0.
    for (size_t at = text.find(L'&'); at != std::wstring::npos && at + 1 < text.size(); at = text.find(L'&', at + 2))
        if (text[at + 1] != L'&')
            return static_cast<wchar_t>(towlower(text[at + 1]));
    return 0;
}

// Where one key would reach two places: within a dialog, within a menu, and between the main
// window's controls and its menu bar (the dialog manager would take the key from the menu).
void ExpectNoMnemonicTwice(const std::vector<std::wstring> &texts, const std::string &where)
{
    // Keys are collected in one string and searched with find. Texts without a mnemonic are
    // skipped.
    std::wstring seen;
    for (const std::wstring &text : texts) {
        wchar_t key = Mnemonic(text);
        if (key == 0)
            continue;
        EXPECT_EQ(seen.find(key), std::wstring::npos) << where << ": \"" << std::string(text.begin(), text.end())
                                                       << "\" shares its key";
        seen += key;
    }
}

TEST_F(EnglishInterface, NoKeyReachesTwoPlaces)
{
    for (HMODULE module : {chinese, english}) {
        SCOPED_TRACE(module == chinese ? "Chinese" : "English");
        for (WORD id : ResourceIds(module, RT_DIALOG)) {
            Dialog dialog;
            ASSERT_TRUE(ReadDialog(ResourceBytes(module, id, RT_DIALOG), &dialog));
            std::vector<std::wstring> texts;
            for (const Control &control : dialog.controls)
                texts.push_back(control.text);
            // Dialog 1 is the main window, so the top-level menu bar texts join its control texts.
            if (id == 1) {
                HMENU bar = LoadMenuW(module, MAKEINTRESOURCEW(1));
                for (int i = 0; i < GetMenuItemCount(bar); i++) {
                    wchar_t text[64] = {};
                    GetMenuStringW(bar, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
                    texts.push_back(text);
                }
                DestroyMenu(bar);
            }
            ExpectNoMnemonicTwice(texts, "dialog " + std::to_string(id));
        }
        for (WORD id : ResourceIds(module, RT_MENU)) {
            HMENU menu = LoadMenuW(module, MAKEINTRESOURCEW(id));
            // Each popup is checked on its own, one level deep, since deeper submenus are not
            // walked. GetSubMenu returns null for a command item, which leaves texts empty.
            for (int i = 0; i < GetMenuItemCount(menu); i++) {
                HMENU popup = GetSubMenu(menu, i);
                std::vector<std::wstring> texts;
                for (int j = 0; popup && j < GetMenuItemCount(popup); j++) {
                    wchar_t text[128] = {};
                    GetMenuStringW(popup, static_cast<UINT>(j), text, 128, MF_BYPOSITION);
                    texts.push_back(text);
                }
                ExpectNoMnemonicTwice(texts, "menu " + std::to_string(id) + " popup " + std::to_string(i));
            }
            DestroyMenu(menu);
        }
    }
}

TEST(FormatCodes, AreFoundInOrder)
{
    // "%%" counts as a code, so a translation must keep a literal percent sign as it is.
    EXPECT_EQ(FormatCodes(L"%s - x %d %.2u 50%%"), (std::vector<std::wstring>{L"%s", L"%d", L"%.2u", L"%%"}));
    // Sorting makes the inserts' order irrelevant, but their count still matters.
    EXPECT_EQ(FormatCodes(L"{2} of {1}, {2}"), (std::vector<std::wstring>{L"{1}", L"{2}", L"{2}"}));
    EXPECT_NE(FormatCodes(L"{1} of {2}"), FormatCodes(L"{1} of {1}"));
    EXPECT_EQ(FormatCodes(L"XML Files|*.xml|"), (std::vector<std::wstring>{L"pattern *.xml", L"fields 2"}));
    EXPECT_NE(FormatCodes(L"XML|*.xml|"), FormatCodes(L"XML|*.htm|"));
}

}  // namespace
