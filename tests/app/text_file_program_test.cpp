// Text files in the real Lingotrove.exe, driven from outside: a CSV as LibreOffice writes it, a
// flash-card export with directives and a UTF-16 file from Excel are imported by OK alone; the
// first again adds nothing, and a binary file is refused. With LINGOTROVE_TEXT_EXPORT set to a
// folder, the export of a category to .csv and .tsv is written there with the cells expected,
// for Python's csv module to read back (tests/exchange/text_export/run.sh).
#include "tests/support/http_server.h"

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>

#include "resources/resource_ids.h"
#include "sqlite3.h"
#include "store/phrase_store.h"
#include "tests/support/program_process.h"
#include "tests/support/temp_folder.h"

namespace {

bool IsMessageBox(HWND window)
{
    return TextOf(window) == L"Words - Lingotrove" && GetDlgItem(window, IDOK) != nullptr &&
           GetDlgItem(window, IDC_TEXT_PREVIEW) == nullptr;
}

bool IsTextImportDialog(HWND window)
{
    return GetDlgItem(window, IDC_TEXT_PREVIEW) != nullptr && GetDlgItem(window, IDC_TEXT_SKIP_HELD) != nullptr;
}

const char kLibreOfficeCsv[] = "Category,Source,Target\n"
                               "Comida,bread,pan\n"
                               "Comida,\"salt, fine\",\"sal, fina\"\n"
                               "Comida,\"say \"\"cheese\"\"\",\"di \"\"queso\"\"\"\n"
                               "Comida,\"two\nlines\",\"dos\nl\xC3\xADneas\"\n"
                               "Viaje,train;bus,tren;autob\xC3\xBAs\n"
                               "Viaje,a|b,c|d\n"
                               "Viaje,plane,avi\xC3\xB3n\n"
                               "Viaje,\"ticket, one-way\",billete de ida\n";

class TextFileProgramTest : public ProgramTest {
protected:
    ProgramProcess process;
    RecordId mezcla = 0;

    void TearDown() override
    {
        if (process.window) {
            PostMessageW(process.window, WM_COMMAND, IDCANCEL, 0);
            process.WaitForExit(30000);
        }
        ProgramTest::TearDown();
    }
    // "Destino" empty, "Mezcla" of awkward pairs from Spanish to English; Destino selected, the
    // languages English to Spanish.
    void StartOnDestino()
    {
        sqlite3 *db = OpenPhraseStore(store.c_str(), true);
        ASSERT_NE(db, nullptr);
        GetOrCreateCategory(db, L"Destino");
        mezcla = GetOrCreateCategory(db, L"Mezcla");
        for (auto pair : {std::pair<const wchar_t *, const wchar_t *>{L"hola, amigo", L"hello, friend"},
                          {L"dijo \"s\u00ED\"", L"said \"yes\""},
                          {L"dos\nl\u00EDneas", L"two\r\nlines"},
                          {L"a;b|c\td", L"x"},
                          {L" espacio ", L" space "},
                          {L"\u6F22\u5B57", L"\U0001F600"}})
            InsertPhrase(db, mezcla, 2, 1, pair.first, pair.second);
        sqlite3_close(db);
        ASSERT_TRUE(StartProgramSettings(store, server.Base()));
        ASSERT_TRUE(process.Start(program, folder.path));
        SelectByText(IDC_CATEGORY, L"Destino");
        PostMessageW(process.window, WM_COMMAND, MAKEWPARAM(IDC_CATEGORY, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(GetDlgItem(process.window, IDC_CATEGORY)));
        SelectByText(IDC_SOURCE_LANGUAGE, L"English");
        SelectByText(IDC_TARGET_LANGUAGE, L"Espa\u00F1ol");
    }
    // The item data of the program's selectors means nothing outside it: they are told by text.
    void SelectByText(int combo, const wchar_t *text)
    {
        HWND control = GetDlgItem(process.window, combo);
        LRESULT index = SendMessageW(control, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text));
        ASSERT_NE(index, CB_ERR) << "no item " << combo;
        SendMessageW(control, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    }
    std::wstring Told()
    {
        HWND box = process.WaitForDialog(IsMessageBox);
        if (!box)
            return L"(nothing said)";
        std::wstring said = MessageOf(box);
        PostMessageW(box, WM_COMMAND, IDOK, 0);
        return WaitUntilGone(box) ? said : L"(not closed)";
    }
    // Gives the import command and chooses the file in its file dialog; false without one.
    bool ChooseTextFile(const std::wstring &path)
    {
        PostMessageW(process.window, WM_COMMAND, IDM_IMPORT_TEXT, 0);
        HWND open = process.WaitForDialog(IsFileDialog);
        if (open)
            ChooseFile(open, path);
        return open != nullptr;
    }
    // Imports the file through the file dialog and dialog 10 with OK alone; what the program said.
    std::wstring Import(const std::wstring &path, bool dialogExpected = true)
    {
        if (!ChooseTextFile(path))
            return L"(no file dialog)";
        if (dialogExpected) {
            HWND dialog = process.WaitForDialog(IsTextImportDialog);
            if (!dialog)
                return L"(no import dialog)";
            PostMessageW(dialog, WM_COMMAND, IDOK, 0);
        }
        return Told();
    }
    Rows Query(const wchar_t *sql)
    {
        sqlite3 *db = nullptr;
        Rows rows;
        if (sqlite3_open16(store.c_str(), &db) == SQLITE_OK)
            rows = QueryRows(db, sql);
        sqlite3_close(db);
        return rows;
    }
};

const wchar_t kPairsOf[] = L"SELECT P.SOURCE, P.TARGET, S.CODE, T.CODE FROM PHRASE P JOIN CATEGORY C ON C.ID=P.CATEGORYID "
                           L"JOIN LANGUAGE S ON S.ID=P.SLANGUAGEID JOIN LANGUAGE T ON T.ID=P.TLANGUAGEID ";

TEST_F(TextFileProgramTest, FilesAsProgramsWriteThemAreImportedByOkAlone)
{
    StartOnDestino();
    std::wstring csv = folder.File(L"libreoffice.csv");
    WriteFileBytes(csv, kLibreOfficeCsv);
    std::wstring said = Import(csv);
    EXPECT_NE(said.find(L" 8 "), std::wstring::npos) << testing::PrintToString(said);
    std::wstring order = std::wstring(kPairsOf) + L"WHERE C.DESCRIPTION=";
    EXPECT_EQ(Query((order + L"'Comida' ORDER BY P.ID").c_str()),
              (Rows{{L"bread", L"pan", L"en", L"es"},
                    {L"salt, fine", L"sal, fina", L"en", L"es"},
                    {L"say \"cheese\"", L"di \"queso\"", L"en", L"es"},
                    {L"two\nlines", L"dos\nl\u00EDneas", L"en", L"es"}}));
    EXPECT_EQ(Query((order + L"'Viaje' ORDER BY P.ID").c_str()),
              (Rows{{L"train;bus", L"tren;autob\u00FAs", L"en", L"es"},
                    {L"a|b", L"c|d", L"en", L"es"},
                    {L"plane", L"avi\u00F3n", L"en", L"es"},
                    {L"ticket, one-way", L"billete de ida", L"en", L"es"}}));

    // A flash-card export: tags removed, entities decoded, categories from column 3.
    std::wstring deck = folder.File(L"deck.txt");
    WriteFileBytes(deck, "#separator:tab\n#html:true\n#deck column:3\n"
                         "<b>dog</b>\tperro &amp; gato\tAnimales\n"
                         "cat&nbsp;\t<i>gato</i>&#33;\tAnimales\n");
    said = Import(deck);
    EXPECT_NE(said.find(L" 2 "), std::wstring::npos);
    EXPECT_EQ(Query((order + L"'Animales' ORDER BY P.ID").c_str()),
              (Rows{{L"dog", L"perro & gato", L"en", L"es"}, {L"cat ", L"gato!", L"en", L"es"}}));

    // Excel's "Unicode text": UTF-16LE with a BOM and CRLF; no category column, so into Destino.
    std::wstring unicode = folder.File(L"unicode.txt");
    std::string bytes = "\xFF\xFE";
    for (wchar_t c : std::wstring(L"Source\tTarget\r\nmilk\tleche\r\nwater\tagua\r\n"))
        bytes += std::string{static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    WriteFileBytes(unicode, bytes);
    said = Import(unicode);
    EXPECT_NE(said.find(L" 2 "), std::wstring::npos);
    EXPECT_EQ(Query((order + L"'Destino' ORDER BY P.ID").c_str()),
              (Rows{{L"milk", L"leche", L"en", L"es"}, {L"water", L"agua", L"en", L"es"}}));
    WaitUntil([&] { return SendDlgItemMessageW(process.window, IDC_PHRASE_LIST, LVM_GETITEMCOUNT, 0, 0) == 2; });
    EXPECT_EQ(SendDlgItemMessageW(process.window, IDC_PHRASE_LIST, LVM_GETITEMCOUNT, 0, 0), 2) << "the list shows them";

    // The first file again: nothing added, the 8 said to be there.
    Rows before = Query(L"SELECT * FROM PHRASE ORDER BY ID");
    said = Import(csv);
    EXPECT_NE(said.find(L" 0 "), std::wstring::npos) << testing::PrintToString(said);
    EXPECT_NE(said.find(L"8 \u7D44\u5DF2\u7D93"), std::wstring::npos) << "8 already there";
    // A binary file: said so before any dialog, nothing added.
    std::wstring binary = folder.File(L"picture.csv");
    WriteFileBytes(binary, std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16));
    said = Import(binary, false);
    EXPECT_NE(said.find(L"\u4E0D\u662F\u6587\u5B57\u6A94"), std::wstring::npos) << "not a text file";
    EXPECT_EQ(Query(L"SELECT * FROM PHRASE ORDER BY ID"), before);
}

// Cells as JSON strings, every character past ASCII escaped.
std::string Json(const std::wstring &text)
{
    std::string json = "\"";
    for (wchar_t c : text) {
        if (c >= 0x20 && c < 0x7F && c != L'"' && c != L'\\') {
            json += static_cast<char>(c);
        } else {
            char escaped[8];
            snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            json += escaped;
        }
    }
    return json + "\"";
}

// Run by tests/exchange/text_export/run.sh, which reads the files back with Python's csv module.
// A store without languages: the import says what is missing before it changes anything.
TEST_F(TextFileProgramTest, WithoutLanguagesNothingIsImportedAndTheUserIsTold)
{
    sqlite3 *db = OpenPhraseStore(store.c_str(), true);
    ASSERT_NE(db, nullptr);
    ASSERT_EQ(sqlite3_exec(db, "DELETE FROM LANGUAGE", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    ASSERT_TRUE(StartProgramSettings(store, server.Base()));
    ASSERT_TRUE(process.Start(program, folder.path));
    std::wstring csv = folder.File(L"libreoffice.csv");
    WriteFileBytes(csv, kLibreOfficeCsv);
    std::wstring said = Import(csv);
    EXPECT_NE(said.find(L"\u8A9E\u8A00\u6B04"), std::wstring::npos) << "choose languages or use language columns";
    EXPECT_EQ(Query(L"SELECT COUNT(*) FROM PHRASE"), (Rows{{L"0"}}));
}

// A file of one column: OK is refused with a message until two different columns are chosen.
TEST_F(TextFileProgramTest, OneColumnIsNeverBothSourceAndTarget)
{
    StartOnDestino();
    std::wstring words = folder.File(L"words.txt");
    WriteFileBytes(words, "hello\nworld\n");
    ASSERT_TRUE(ChooseTextFile(words));
    HWND dialog = process.WaitForDialog(IsTextImportDialog);
    ASSERT_NE(dialog, nullptr);
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    HWND box = process.WaitForDialog([](HWND window) { return GetDlgItem(window, IDC_TEXT_PREVIEW) == nullptr &&
                                                              GetDlgItem(window, IDOK) != nullptr; });
    ASSERT_NE(box, nullptr);
    EXPECT_NE(MessageOf(box).find(L"\u540C\u4E00\u6B04"), std::wstring::npos) << "the same column";
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(WaitUntilGone(box));
    EXPECT_TRUE(IsWindow(dialog));
    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(WaitUntilGone(dialog));
    EXPECT_EQ(Query(L"SELECT COUNT(*) FROM PHRASE"), (Rows{{L"6"}}));
}

TEST_F(TextFileProgramTest, ExportsMezclaForPythonToReadBack)
{
    wchar_t out[MAX_PATH] = {};
    if (!GetEnvironmentVariableW(L"LINGOTROVE_TEXT_EXPORT", out, MAX_PATH))
        GTEST_SKIP() << "run by tests/exchange/text_export/run.sh";
    StartOnDestino();
    SelectByText(IDC_CATEGORY, L"Mezcla");
    for (const wchar_t *name : {L"mezcla.csv", L"mezcla.tsv"}) {
        std::wstring path = std::wstring(out) + L"\\" + name;
        PostMessageW(process.window, WM_COMMAND, IDM_EXPORT_TEXT, 0);
        HWND save = process.WaitForDialog(IsFileDialog);
        ASSERT_NE(save, nullptr);
        ChooseFile(save, path);
        std::wstring said = Told();
        EXPECT_NE(said.find(path), std::wstring::npos);
    }
    std::string json = "[";
    for (const std::vector<std::wstring> &row :
         Query(L"SELECT C.DESCRIPTION, P.SOURCE, P.TARGET, S.CODE, T.CODE FROM PHRASE P JOIN CATEGORY C ON "
               L"C.ID=P.CATEGORYID JOIN LANGUAGE S ON S.ID=P.SLANGUAGEID JOIN LANGUAGE T ON T.ID=P.TLANGUAGEID "
               L"WHERE C.DESCRIPTION='Mezcla'")) {
        json += json.size() > 1 ? ",[" : "[";
        for (size_t i = 0; i < row.size(); i++)
            json += (i ? "," : "") + Json(row[i]);
        json += "]";
    }
    WriteFileBytes(std::wstring(out) + L"\\expected.json", json + "]");
}

}  // namespace
