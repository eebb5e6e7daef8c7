// The streamed workbook must be byte for byte what MSXML's save writes for the same document,
// built the DOM way: skeleton, processing instructions, attributes in order, rows appended.
#include <windows.h>
#include <msxml2.h>

#include <gtest/gtest.h>

#include "common/com_ptr.h"
#include "exchange/export_query.h"
#include "exchange/workbook.h"
#include "sqlite3.h"
#include "store/phrase_store.h"
#include "tests/support/temp_folder.h"

namespace {

// The class id handed to CoCreateInstance. The object it makes must answer IID_IXMLDOMDocument for
// the comparison to run.
const CLSID kDomDocumentClass = {0x2933BF90, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};

// Owns a VT_BSTR VARIANT. VariantClear frees the string when the wrapper is destroyed.
struct Variant {
    VARIANT value;
    explicit Variant(const wchar_t *text)
    {
        VariantInit(&value);
        value.vt = VT_BSTR;
        value.bstrVal = SysAllocString(text);
    }
    ~Variant() { VariantClear(&value); }
};

// MSXML saves attributes in the order they are set, so the order of the calls to this function
// decides the saved bytes.
void SetAttribute(IXMLDOMNode *node, const wchar_t *name, const wchar_t *text)
{
    ComPtr<IXMLDOMElement> element;
    node->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void **>(element.Out()));
    Bstr attribute;
    *attribute.Out() = SysAllocString(name);
    Variant value(text);
    element->setAttribute(attribute.Get(), value.value);
}

// Returns found, so a lookup and an attribute can be chained in one statement. The path is taken
// relative to from.
ComPtr<IXMLDOMNode> *Select(IXMLDOMNode *from, const wchar_t *path, ComPtr<IXMLDOMNode> *found)
{
    Bstr query;
    *query.Out() = SysAllocString(path);
    from->selectSingleNode(query.Get(), found->Out());
    return found;
}

// The new element becomes the last child of parent, and child receives the node that appendChild
// returns.
void AppendElement(IXMLDOMDocument *document, IXMLDOMNode *parent, const wchar_t *name, ComPtr<IXMLDOMNode> *child)
{
    Bstr tag;
    *tag.Out() = SysAllocString(name);
    ComPtr<IXMLDOMElement> element;
    document->createElement(tag.Get(), element.Out());
    parent->appendChild(element.Get(), child->Out());
}

// Saves, through MSXML, the workbook document of the whole store.
void SaveWithMsxml(sqlite3 *db, int categoryId, const std::wstring &path)
{
    ComPtr<IXMLDOMDocument> document;
    ASSERT_TRUE(SUCCEEDED(CoCreateInstance(kDomDocumentClass, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument,
                                           reinterpret_cast<void **>(document.Out()))));
    // Every element of the streamed workbook is here, empty, so the later steps only add
    // attributes, instructions and rows.
    Bstr skeleton;
    *skeleton.Out() = SysAllocString(L"<Workbook><Worksheet><Table/><WorksheetOptions><PageSetup><Header/><Footer/>"
                                     L"<PageMargins/></PageSetup></WorksheetOptions></Worksheet></Workbook>");
    VARIANT_BOOL loaded = VARIANT_FALSE;
    document->loadXML(skeleton.Get(), &loaded);
    ASSERT_EQ(loaded, VARIANT_TRUE);
    document->put_preserveWhiteSpace(VARIANT_TRUE);
    ComPtr<IXMLDOMElement> root;
    document->get_documentElement(root.Out());
    const wchar_t *instructions[2][2] = {{L"xml", L"version='1.0'"}, {L"mso-application", L"progid='Excel.Sheet'"}};
    // Each instruction is inserted before the root element in turn. xml goes in first and then
    // mso-application, which gives xml, mso-application, Workbook.
    for (auto &instruction : instructions) {
        Bstr target, data;
        *target.Out() = SysAllocString(instruction[0]);
        *data.Out() = SysAllocString(instruction[1]);
        ComPtr<IXMLDOMProcessingInstruction> node;
        document->createProcessingInstruction(target.Get(), data.Get(), node.Out());
        VARIANT before;
        VariantInit(&before);
        before.vt = VT_UNKNOWN;
        // The root's reference is only borrowed and the VARIANT is never cleared, so root keeps
        // its own reference.
        before.punkVal = root.Get();
        ComPtr<IXMLDOMNode> inserted;
        document->insertBefore(node.Get(), before, inserted.Out());
    }
    // The namespace declarations are set in the order the streamed file writes them.
    SetAttribute(root.Get(), L"xmlns", L"urn:schemas-microsoft-com:office:spreadsheet");
    SetAttribute(root.Get(), L"xmlns:o", L"urn:schemas-microsoft-com:office:office");
    SetAttribute(root.Get(), L"xmlns:x", L"urn:schemas-microsoft-com:office:excel");
    SetAttribute(root.Get(), L"xmlns:ss", L"urn:schemas-microsoft-com:office:spreadsheet");
    SetAttribute(root.Get(), L"xmlns:html", L"http://www.w3.org/TR/REC-html40");
    ComPtr<IXMLDOMNode> worksheet, table;
    SetAttribute(Select(root.Get(), L"Worksheet", &worksheet)->Get(), L"ss:Name", L"Lingotrove");
    Select(root.Get(), L"Worksheet/Table", &table);

    // Counted while the rows are appended, because the row count is only known once the query has
    // run out.
    int rows = 0;
    Statement query;
    PrepareExportQuery(db, categoryId, false, &query);
    sqlite3_stmt *statement = query.handle;
    while (statement && sqlite3_step(statement) == SQLITE_ROW) {
        ComPtr<IXMLDOMNode> row;
        AppendElement(document.Get(), table.Get(), L"Row", &row);
        // Five cells per row, one for each column of the export query.
        for (int column = 0; column < 5; column++) {
            ComPtr<IXMLDOMNode> cell, data;
            AppendElement(document.Get(), row.Get(), L"Cell", &cell);
            AppendElement(document.Get(), cell.Get(), L"Data", &data);
            const void *text = sqlite3_column_text16(statement, column);
            // A NULL column leaves the Data element with no text.
            if (text) {
                Bstr content;
                *content.Out() = SysAllocString(static_cast<const wchar_t *>(text));
                data->put_text(content.Get());
            }
            SetAttribute(data.Get(), L"ss:Type", L"String");
        }
        rows++;
    }
    // The Table attributes are set after its rows, because ExpandedRowCount needs the count. In
    // the saved file they still come out as attributes of the start tag, in the order set.
    SetAttribute(table.Get(), L"ss:ExpandedColumnCount", L"5");
    SetAttribute(table.Get(), L"ss:ExpandedRowCount", std::to_wstring(rows).c_str());
    SetAttribute(table.Get(), L"x:FullColumns", L"1");
    SetAttribute(table.Get(), L"x:FullRows", L"1");

    ComPtr<IXMLDOMNode> options, setup, header, footer, margins;
    SetAttribute(Select(root.Get(), L"Worksheet/WorksheetOptions", &options)->Get(), L"xmlns",
                 L"urn:schemas-microsoft-com:office:excel");
    Select(options.Get(), L"PageSetup", &setup);
    SetAttribute(Select(setup.Get(), L"Header", &header)->Get(), L"x:Margin", L"0");
    SetAttribute(Select(setup.Get(), L"Footer", &footer)->Get(), L"x:Margin", L"0");
    Select(setup.Get(), L"PageMargins", &margins);
    // The four page margins go in alphabetical order, each with the same value.
    for (const wchar_t *side : {L"x:Bottom", L"x:Left", L"x:Right", L"x:Top"})
        SetAttribute(margins.Get(), side, L"0.25");
    Variant file(path.c_str());
    ASSERT_TRUE(SUCCEEDED(document->save(file.value)));
}

TEST(WorkbookByteForm, IsWhatMsxmlSaves)
{
    // COM must be set up on this thread before CoCreateInstance can make the DOM document.
    ComApartment com;
    TempFolder folder;
    sqlite3 *db = OpenPhraseStore(folder.File(L"form.db").c_str(), true);
    // Each call writes both files again under the same names and compares them whole.
    auto expectSameBytes = [&](int categoryId, const char *what) {
        SCOPED_TRACE(what);
        std::wstring streamed = folder.File(L"streamed.xml");
        std::wstring saved = folder.File(L"saved.xml");
        ASSERT_TRUE(WriteWorkbook(db, categoryId, false, streamed));
        SaveWithMsxml(db, categoryId, saved);
        EXPECT_EQ(ReadFileBytes(streamed), ReadFileBytes(saved));
    };
    expectSameBytes(0, "an empty store");
    // '&', '<', '>' and a non-ASCII letter test escaping and encoding in text.
    int first = GetOrCreateCategory(db, L"Saludos & <m\u00E1s>");
    int second = GetOrCreateCategory(db, L"\u65C5\u884C");
    int empty = GetOrCreateCategory(db, L"Empty");
    InsertPhrase(db, first, 1, 2, L"good morning", L"buenos d\u00EDas");
    InsertPhrase(db, first, 1, 2, L"tab\there \"quoted\" 'single'", L"line\r\nbreak > done");
    // The language ids are swapped, and the target is an empty string.
    InsertPhrase(db, second, 2, 1, L"\U0001F600 emoji", L"");
    expectSameBytes(0, "every category");
    expectSameBytes(first, "one category");
    // A category that exists but has no phrases gives a table with no rows.
    expectSameBytes(empty, "an empty category");
    sqlite3_close(db);
}

}  // namespace
