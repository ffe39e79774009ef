/*
 * Implements the Excel driver as a chain of late-bound calls that share member drivers. Create or
 * OpenFile must come first: they fill m_App, m_Workbook and m_Sheets, from which later calls reach
 * their objects. Cell operations go through Locate, which rebinds m_Worksheet and m_Range, and
 * then set or read a property of that range. ActivateWorksheet also binds m_PageSetup, which the
 * page operations use. Automation calls run inside Safely, which turns an error into the
 * operation's failure value; RemoveDispatch and the destructor do without it.
 */
#include "tvframelib/office/CmExcelWr.h"

#include <utility>

namespace {

// Runs one operation; any automation error gives `failed` (invariant 2).
template <typename R, typename F>
R Safely(R failed, F&& operation)
{
    // R comes from the type of `failed`, so callers pass a typed value such as CString() or -1.0,
    // and the lambda's result is converted to it. Exceptions other than the two types caught below
    // pass through to the caller.
    try {
        return operation();
    } catch (CException* e) {
        // MFC exceptions are thrown by pointer, so the catcher must delete them or they leak.
        e->Delete();
    } catch (const _com_error&) {
    }
    return failed;
}

// Gives the variant the 16-bit integer type, so literals such as Short(3) do not travel as 32-bit
// integers.
_variant_t Short(short value)
{
    return _variant_t(value);
}

CString TextOf(const _variant_t& value)
{
    // Text is taken as it is. Null and empty values are handled before the general conversion, so
    // a blank cell reads as empty text; numbers and other types go through _bstr_t.
    if (value.vt == VT_BSTR)
        return CString(value.BstrText());
    if (value.IsNullOrEmpty())
        return CString();
    return CString(static_cast<_bstr_t>(value).qt());
}

// Excel's alignment constants by name.
bool VerticalByName(const CString& name, short& value)
{
    // The comparison is case-sensitive: "Top" gives -4160, while "top" finds nothing. On a miss
    // `value` keeps its old content, so callers must test the result before using it.
    static const std::pair<const char*, short> kNames[] = {
        {"Bottom", -4107}, {"Center", -4108}, {"Distributed", -4117}, {"Justify", -4130}, {"Top", -4160}};
    for (const auto& [text, v] : kNames)
        if (name == CString(text))
            return value = v, true;
    return false;
}

bool HorizontalByName(const CString& name, short& value)
{
    // Same contract as VerticalByName. "Center", "Distributed" and "Justify" occur in both tables
    // with equal numbers, but "Left" is known only here and "Top" only there.
    static const std::pair<const char*, short> kNames[] = {{"Center", -4108}, {"CenterAcrossSelection", 7}, {"Distributed", -4117},
                                                           {"Fill", 5},       {"General", 1},              {"Justify", -4130},
                                                           {"Left", -4131},   {"Right", -4152}};
    for (const auto& [text, v] : kNames)
        if (name == CString(text))
            return value = v, true;
    return false;
}

} // namespace

// The casts select the 16-bit variant constructor; a bare 1 or 0 is an int and would not.
// vtMissing is the COM marker for an omitted optional argument.
CCmExcelWr::CCmExcelWr() : m_varTrue(static_cast<short>(1)), m_varFalse(static_cast<short>(0)), m_varMissing(vtMissing) {}

CCmExcelWr::~CCmExcelWr()
{
    // In reverse order; an attached application stays its owner's, and m_pApplication stays
    // with whoever took it (invariant 4).
    m_PageSetup.ReleaseDispatch();
    m_QueryTable.ReleaseDispatch();
    m_QueryTables.ReleaseDispatch();
    m_Window.ReleaseDispatch();
    m_Windows.ReleaseDispatch();
    m_Border.ReleaseDispatch();
    m_Borders.ReleaseDispatch();
    m_Font.ReleaseDispatch();
    m_Columns.ReleaseDispatch();
    m_Range.ReleaseDispatch();
    m_Interior.ReleaseDispatch();
    m_Workbooks.ReleaseDispatch();
    m_Worksheet.ReleaseDispatch();
    m_Sheets.ReleaseDispatch();
    m_Workbook.ReleaseDispatch();
    // Detaching first takes the pointer out of m_App, so the release below cannot drop a reference
    // that belongs to the owner. Nothing in this destructor quits Excel; that takes Close or
    // RemoveDispatch.
    if (m_bAttached)
        m_App.DetachDispatch();
    m_App.ReleaseDispatch();
    m_pApplication = nullptr;
}

// ---- start and end ----

BOOL CCmExcelWr::Create(LPDISPATCH app)
{
    return Safely(FALSE, [&] {
        if (!app) {
            if (!m_App.CreateDispatch(_T("Excel.Application")))
                return FALSE;
            // A reference separate from the one m_App holds, so that the pointer given out by
            // GetAppDispatch survives the release of m_App.
            m_pApplication = m_App.GetObject(QStringLiteral("Application"));
            m_App.SetProperty(QStringLiteral("UserControl"), m_varFalse);
            m_App.SetProperty(QStringLiteral("Visible"), m_varFalse);
            Take(m_Workbooks, m_App.GetObject(QStringLiteral("Workbooks")));
            Take(m_Workbook, m_Workbooks.GetObject(QStringLiteral("Add"), {m_varMissing}));
            m_nOpenMode = 0;
        } else {
            // FALSE turns off automatic release: the driver only borrows the caller's reference.
            // m_pApplication is not set on this path.
            m_App.AttachDispatch(app, FALSE);
            m_bAttached = TRUE;
            m_App.SetProperty(QStringLiteral("UserControl"), m_varFalse);
            Take(m_Workbooks, m_App.GetObject(QStringLiteral("Workbooks")));
            const long count = static_cast<long>(m_Workbooks.GetProperty(QStringLiteral("Count")));
            // Assumes that no open workbook matches; the loop changes the mode to 1 on a hit, and
            // the test after it adds a workbook only if the mode is still 2.
            m_nOpenMode = 2;
            for (long i = 1; i <= count; ++i) {
                COleDispatchDriver book(m_Workbooks.GetObject(QStringLiteral("Item"), {_variant_t(i)}));
                // With Path "C:\Reports" and Name "a.xls" this gives "C:\Reports\a.xls". A
                // workbook that was never saved has an empty Path and yields "\Book1". The caller
                // must set m_strFileName before Create for a match to be possible.
                const CString full = TextOf(book.GetProperty(QStringLiteral("Path"))) + CString("\\") +
                                     TextOf(book.GetProperty(QStringLiteral("Name")));
                if (full == m_strFileName) {
                    m_Workbook = book;
                    m_nOpenMode = 1;
                    break;
                }
            }
            if (m_nOpenMode == 2)
                Take(m_Workbook, m_Workbooks.GetObject(QStringLiteral("Add"), {m_varMissing}));
        }
        // Both branches have filled m_Workbook by now. m_Sheets is bound here once, and the
        // worksheet operations start from it.
        Take(m_Sheets, m_Workbook.GetObject(QStringLiteral("Sheets")));
        m_strVersion = TextOf(m_App.GetProperty(QStringLiteral("Version")));
        return TRUE;
    });
}

BOOL CCmExcelWr::OpenFile(const CString& path)
{
    return Safely(FALSE, [&] {
        // Starts its own Excel and does not set m_pApplication or m_nOpenMode, so GetAppDispatch
        // does not hand out this instance.
        if (!m_App.CreateDispatch(_T("Excel.Application")))
            return FALSE;
        Take(m_Workbooks, m_App.GetObject(QStringLiteral("Workbooks")));
        std::vector<_variant_t> args{_variant_t(path)};
        // Open takes its arguments by position: the path comes first and the other 14 are filled
        // with the "missing" marker, leaving them to Excel's defaults.
        args.resize(15, m_varMissing);
        const _variant_t book = m_Workbooks.Invoke(QStringLiteral("Open"), DISPATCH_METHOD, args);
        if (!book.Dispatch())
            return FALSE;
        book.Dispatch()->AddRef();   // a reference of the driver's own
        Take(m_Workbook, book.Dispatch());
        Take(m_Sheets, m_Workbook.GetObject(QStringLiteral("Sheets")));
        m_strVersion = TextOf(m_App.GetProperty(QStringLiteral("Version")));
        return TRUE;
    });
}

BOOL CCmExcelWr::RemoveDispatch(LPDISPATCH app)
{
    // Does not use Safely because an error means the opposite here: a failing call is taken to
    // show that Excel has gone, and the result is TRUE. Only a null pointer or an open workbook
    // gives FALSE.
    if (!app)
        return FALSE;
    COleDispatchDriver excel;
    // TRUE makes this driver release the reference when it ends, so the path that leaves it with
    // the caller has to detach before returning.
    excel.AttachDispatch(app, TRUE);
    try {
        COleDispatchDriver books(excel.GetObject(QStringLiteral("Workbooks")));
        if (static_cast<long>(books.GetProperty(QStringLiteral("Count"))) > 0) {
            excel.DetachDispatch();   // still in use: the caller keeps it
            return FALSE;
        }
        excel.Call(QStringLiteral("Quit"));
    } catch (CException* e) {
        e->Delete();   // gone: forget it
    } catch (const _com_error&) {
    }
    excel.ReleaseDispatch();
    return TRUE;
}

BOOL CCmExcelWr::SetVisible(BOOL visible)
{
    // The comma runs the property call first and then yields TRUE, so FALSE can come only from a
    // caught error. The one-line operations below use the same form.
    return Safely(FALSE, [&] { return m_App.SetProperty(QStringLiteral("Visible"), Bool(visible)), TRUE; });
}

BOOL CCmExcelWr::SetUserControl(BOOL userControl)
{
    return Safely(FALSE, [&] { return m_App.SetProperty(QStringLiteral("UserControl"), Bool(userControl)), TRUE; });
}

BOOL CCmExcelWr::Save()
{
    return Safely(FALSE, [&] {
        // Marks the workbook as changed before saving. Saved is set again only after the call
        // succeeds, which keeps Excel from asking about unsaved changes later; if Save fails, the
        // workbook stays marked as changed.
        m_Workbook.SetProperty(QStringLiteral("Saved"), m_varFalse);
        m_Workbook.Call(QStringLiteral("Save"));
        m_Workbook.SetProperty(QStringLiteral("Saved"), m_varTrue);
        return TRUE;
    });
}

BOOL CCmExcelWr::SaveAs(const CString& fileName, short fileFormat)
{
    return Safely(FALSE, [&] {
        m_Workbook.SetProperty(QStringLiteral("Saved"), m_varFalse);
        // Format 0 omits both arguments; format 6, for example, sends 6 together with conflict
        // resolution 2. The access mode is sent in both cases.
        const _variant_t format = fileFormat == 0 ? m_varMissing : Short(fileFormat);
        const _variant_t conflict = fileFormat == 0 ? m_varMissing : Short(2);   // the local user's changes win
        // Filename, FileFormat, Password, WriteResPassword, ReadOnlyRecommended, CreateBackup,
        // AccessMode (3: exclusive), ConflictResolution, AddToMru, TextCodepage, TextVisualLayout
        m_Workbook.Invoke(QStringLiteral("SaveAs"), DISPATCH_METHOD,
                          {_variant_t(fileName), format, m_varMissing, m_varMissing, m_varMissing, m_varMissing, Short(3), conflict,
                           m_varMissing, m_varMissing, m_varMissing});
        m_Workbook.SetProperty(QStringLiteral("Saved"), m_varTrue);
        return TRUE;
    });
}

BOOL CCmExcelWr::CloseWorkbook(BOOL save, const CString& fileName)
{
    if (save && !fileName.IsEmpty())
        return SaveAs(fileName, 0);
    return Safely(FALSE, [&] {
        // The first argument is SaveChanges: false discards pending edits without a question from
        // Excel.
        m_Workbook.Invoke(QStringLiteral("Close"), DISPATCH_METHOD, {m_varFalse, m_varMissing, m_varMissing});
        return TRUE;
    });
}

BOOL CCmExcelWr::Close()
{
    return Safely(FALSE, [&] {
        // Quit must come while m_App still holds the application. It is sent to a started and to
        // an attached Excel alike; only the release differs. If it fails, the releases below are
        // skipped and left to the destructor.
        m_App.Call(QStringLiteral("Quit"));
        m_Workbooks.ReleaseDispatch();
        if (m_bAttached)
            m_App.DetachDispatch();
        m_App.ReleaseDispatch();
        return TRUE;
    });
}

// ---- worksheets ----

BOOL CCmExcelWr::ActivateWorksheet(short sheet)
{
    return Safely(FALSE, [&] {
        // With three sheets, asking for sheet 3 takes it, while asking for 4 or for 6 adds a
        // single sheet, which becomes number 4.
        const long count = static_cast<long>(m_Sheets.GetProperty(QStringLiteral("Count")));
        if (count < sheet) {
            // false hands the reference returned by GetObject to the variant without a further
            // AddRef, so the variant's destructor balances it. The sheet goes second, as After;
            // the missing first argument is Before.
            const _variant_t last(m_Sheets.GetObject(QStringLiteral("Item"), {_variant_t(count)}), false);
            Take(m_Worksheet, m_Sheets.GetObject(QStringLiteral("Add"), {m_varMissing, last, m_varMissing, m_varMissing}));
        } else {
            Take(m_Worksheet, m_Sheets.GetObject(QStringLiteral("Item"), {Short(sheet)}));
        }
        m_Worksheet.Call(QStringLiteral("Activate"));
        // Rebinds the page set-up to this sheet. Operations that merely locate a sheet do not, so
        // page settings keep going to the sheet activated last.
        Take(m_PageSetup, m_Worksheet.GetObject(QStringLiteral("PageSetup")));
        return TRUE;
    });
}

BOOL CCmExcelWr::SetWorksheetName(short sheet, const CString& name)
{
    return Safely(FALSE, [&] {
        // Rebinds m_Worksheet without activating the sheet, so m_PageSetup may still belong to
        // another one.
        Take(m_Worksheet, m_Sheets.GetObject(QStringLiteral("Item"), {Short(sheet)}));
        m_Worksheet.SetProperty(QStringLiteral("Name"), _variant_t(name));
        return TRUE;
    });
}

short CCmExcelWr::GetNextFreeWorksheet()
{
    return Safely(static_cast<short>(0), [&] {
        const long count = static_cast<long>(m_Sheets.GetProperty(QStringLiteral("Count")));
        // Gaps do not count: if sheets 1 and 3 of three hold data, the result is 4 although sheet
        // 2 is empty, and ActivateWorksheet(4) would then add it. With no data at all, 0 + 1 gives
        // 1, so 0 remains free to signal failure.
        long lastUsed = 0;
        for (long i = 1; i <= count; ++i) {
            Take(m_Worksheet, m_Sheets.GetObject(QStringLiteral("Item"), {_variant_t(i)}));
            bool used = false;
            for (const char* cell : {"A1", "A2", "A3", "A4"}) {
                // The scan reuses the shared drivers, so afterwards m_Worksheet and m_Range point
                // at the last sheet and its A4, not at the free one.
                Take(m_Range, m_Worksheet.GetObject(QStringLiteral("Range"), {_variant_t(cell), _variant_t(cell)}));
                used = used || !TextOf(m_Range.GetProperty(QStringLiteral("Value"))).IsEmpty();
            }
            if (used)
                lastUsed = static_cast<long>(m_Worksheet.GetProperty(QStringLiteral("Index")));
        }
        return static_cast<short>(lastUsed + 1);
    });
}

BOOL CCmExcelWr::SetFreezePanes(short window, BOOL freeze)
{
    return Safely(FALSE, [&] {
        // Freezing acts on the sheet shown in that window, at its active cell: with B2 selected
        // and the window scrolled to the top left, row 1 and column A stay fixed. Activate the
        // sheet and select the cell first.
        Take(m_Windows, m_Workbook.GetObject(QStringLiteral("Windows")));
        Take(m_Window, m_Windows.GetObject(QStringLiteral("Item"), {Short(window)}));
        m_Window.SetProperty(QStringLiteral("FreezePanes"), Bool(freeze));
        return TRUE;
    });
}

// ---- cells ----

void CCmExcelWr::Locate(short sheet, const CString& first, const CString& last)
{
    // Lets automation errors escape, so it must be called inside Safely. It does not activate the
    // sheet or change m_PageSetup. Passing the same cell twice gives a one-cell range.
    Take(m_Worksheet, m_Sheets.GetObject(QStringLiteral("Item"), {Short(sheet)}));
    Take(m_Range, m_Worksheet.GetObject(QStringLiteral("Range"), {_variant_t(first), _variant_t(last)}));
}

BOOL CCmExcelWr::SetValue(short sheet, const CString& cell, const CString& text)
{
    return Safely(FALSE, [&] {
        Locate(sheet, cell, cell);
        // Excel interprets the text as if it were typed: "12" in a cell of General format becomes
        // a number. Give the cell the text format "@" beforehand to keep it as text.
        return m_Range.SetProperty(QStringLiteral("Value"), _variant_t(text)), TRUE;
    });
}

BOOL CCmExcelWr::SetValue(short sheet, const CString& cell, double value)
{
    return Safely(FALSE, [&] {
        Locate(sheet, cell, cell);
        return m_Range.SetProperty(QStringLiteral("Value"), _variant_t(value)), TRUE;
    });
}

BOOL CCmExcelWr::SetValue(short sheet, const CString& cell, const COleDateTime& date)
{
    return Safely(FALSE, [&] {
        Locate(sheet, cell, cell);
        // The VT_DATE tag tells Excel that the double is a date; without it the cell would receive
        // a plain number. The whole part counts days and the fraction is the time: 45292.25 is 1
        // January 2024, 06:00.
        return m_Range.SetProperty(QStringLiteral("Value"), _variant_t(static_cast<double>(static_cast<DATE>(date)), VT_DATE)), TRUE;
    });
}

CString CCmExcelWr::GetValue(short sheet, const CString& first, const CString& last)
{
    return Safely(CString(), [&] {
        Locate(sheet, first, last);
        // An empty result can mean a blank cell as well as a failed call; the two cannot be told
        // apart here.
        return TextOf(m_Range.GetProperty(QStringLiteral("Value")));
    });
}

double CCmExcelWr::GetdblValue(short sheet, const CString& cell)
{
    return Safely(0.0, [&] {
        Locate(sheet, cell, cell);
        const _variant_t value = m_Range.GetProperty(QStringLiteral("Value"));
        // A date is stored as a double too, so dblVal serves both types. Other types are not
        // converted: a cell holding the text "12" gives 0.0.
        return value.vt == VT_R8 || value.vt == VT_DATE ? value.dblVal : 0.0;
    });
}

BOOL CCmExcelWr::SetFormula(short sheet, const CString& first, const CString& last, const CString& formula)
{
    return Safely(FALSE, [&] {
        Locate(sheet, first, last);
        // Relative references shift from cell to cell: "=A1*2" written to B1:B3 becomes "=A2*2" in
        // B2. The Formula property expects English function names.
        return m_Range.SetProperty(QStringLiteral("Formula"), _variant_t(formula)), TRUE;
    });
}

BOOL CCmExcelWr::SetNumberFormat(short sheet, const CString& first, const CString& last, const CString& format)
{
    return Safely(FALSE, [&] {
        Locate(sheet, first, last);
        return m_Range.SetProperty(QStringLiteral("NumberFormat"), _variant_t(format)), TRUE;
    });
}

BOOL CCmExcelWr::SetColor(short sheet, const CString& first, const CString& last, short paletteIndex)
{
    return Safely(FALSE, [&] {
        Locate(sheet, first, last);
        Take(m_Interior, m_Range.GetObject(QStringLiteral("Interior")));
        // An index into the workbook's colour palette, not a colour value. A plain int argument
        // would be ambiguous between the two SetColor overloads, so callers need a typed short or
        // COLORREF.
        return m_Interior.SetProperty(QStringLiteral("ColorIndex"), Short(paletteIndex)), TRUE;
    });
}

BOOL CCmExcelWr::SetColor(short sheet, const CString& first, const CString& last, COLORREF colour)
{
    return Safely(FALSE, [&] {
        Locate(sheet, first, last);
        Take(m_Interior, m_Range.GetObject(QStringLiteral("Interior")));
        // Excel uses the same byte order as COLORREF, with red in the lowest byte, so no swap is
        // needed: RGB(255, 0, 0) is sent as 255.
        return m_Interior.SetProperty(QStringLiteral("Color"), _variant_t(static_cast<long>(colour))), TRUE;
    });
}

BOOL CCmExcelWr::SetFont(short sheet, const CString& first, const CString& last, BOOL bold, BOOL italic, double sizeStep)
{
    return Safely(FALSE, [&] {
        Locate(sheet, first, last);
        Take(m_Font, m_Range.GetObject(QStringLiteral("Font")));
        m_Font.SetProperty(QStringLiteral("Bold"), Bool(bold));
        m_Font.SetProperty(QStringLiteral("Italic"), Bool(italic));
        // The step is relative, so repeated calls add up: 10 points with a step of 2 becomes 12,
        // then 14. A step of 0 skips both the read and the write of the size.
        if (sizeStep != 0) {
            const double size = static_cast<double>(m_Font.GetProperty(QStringLiteral("Size")));
            m_Font.SetProperty(QStringLiteral("Size"), _variant_t(size + sizeStep));
        }
        return TRUE;
    });
}

double CCmExcelWr::GetFontSize(short sheet, const CString& first, const CString& last)
{
    return Safely(-1.0, [&] {
        Locate(sheet, first, last);
        Take(m_Font, m_Range.GetObject(QStringLiteral("Font")));
        return static_cast<double>(m_Font.GetProperty(QStringLiteral("Size")));
    });
}

BOOL CCmExcelWr::SetAligment(short sheet, const CString& first, const CString& last, const CString& vertical, const CString& horizontal)
{
    return Safely(FALSE, [&] {
        Locate(sheet, first, last);
        short value = 0;
        // `value` is shared by the two lookups and is used only after a hit. Unknown names still
        // end in TRUE, so the result does not reveal a misspelt name.
        if (VerticalByName(vertical, value))
            m_Range.SetProperty(QStringLiteral("VerticalAlignment"), Short(value));
        if (HorizontalByName(horizontal, value))
            m_Range.SetProperty(QStringLiteral("HorizontalAlignment"), Short(value));
        return TRUE;
    });
}

BOOL CCmExcelWr::SetWrapText(short sheet, const CString& first, const CString& last, BOOL wrap)
{
    return Safely(FALSE, [&] {
        Locate(sheet, first, last);
        return m_Range.SetProperty(QStringLiteral("WrapText"), Bool(wrap)), TRUE;
    });
}

BOOL CCmExcelWr::SetOrientation(short sheet, const CString& first, const CString& last, short orientation)
{
    return Safely(FALSE, [&] {
        Locate(sheet, first, last);
        return m_Range.SetProperty(QStringLiteral("Orientation"), Short(orientation)), TRUE;
    });
}

BOOL CCmExcelWr::SetBorders(short sheet, const CString& first, const CString& last, short lineStyle, short weight,
                            BOOL insideHorizontal, BOOL insideVertical, BOOL bottom, BOOL left, BOOL right, BOOL top)
{
    return Safely(FALSE, [&] {
        Locate(sheet, first, last);
        Take(m_Borders, m_Range.GetObject(QStringLiteral("Borders")));
        const std::pair<BOOL, short> edges[] = {{insideHorizontal, 12}, {insideVertical, 11}, {bottom, 9},
                                                {left, 7},              {right, 10},          {top, 8}};
        // A switch that is off leaves its border as it was rather than removing it. With only
        // bottom and top set, borders 9 and 8 are written and the other four are skipped.
        for (const auto& [on, index] : edges) {
            if (!on)
                continue;
            Take(m_Border, m_Borders.GetObject(QStringLiteral("Item"), {Short(index)}));
            m_Border.SetProperty(QStringLiteral("LineStyle"), Short(lineStyle));
            m_Border.SetProperty(QStringLiteral("Weight"), Short(weight));
        }
        return TRUE;
    });
}

BOOL CCmExcelWr::Merge(short sheet, const CString& first, const CString& last)
{
    return Safely(FALSE, [&] {
        Locate(sheet, first, last);
        // The argument is Across: each row is merged on its own, so A1:C2 becomes the two merged
        // cells A1:C1 and A2:C2, not one block.
        return m_Range.Call(QStringLiteral("Merge"), {m_varTrue}), TRUE;
    });
}

BOOL CCmExcelWr::SetRowHeight(short sheet, const CString& cell, double factor)
{
    return Safely(FALSE, [&] {
        Locate(sheet, cell, cell);
        // The factor scales the present height, so calls compound: 15 points with factor 2 becomes
        // 30, and the same call again gives 60. SetColumnWidth, by contrast, sets an absolute
        // width.
        const double height = static_cast<double>(m_Range.GetProperty(QStringLiteral("RowHeight")));
        return m_Range.SetProperty(QStringLiteral("RowHeight"), _variant_t(height * factor)), TRUE;
    });
}

BOOL CCmExcelWr::SetColumnWidth(short sheet, const CString& cell, double width)
{
    return Safely(FALSE, [&] {
        Locate(sheet, cell, cell);
        return m_Range.SetProperty(QStringLiteral("ColumnWidth"), _variant_t(width)), TRUE;
    });
}

double CCmExcelWr::GetColumnWidth(short sheet, const CString& first, const CString& last)
{
    return Safely(-1.0, [&] {
        Locate(sheet, first, last);
        // Excel can select cells only on the active sheet, so the sheet must be activated
        // beforehand or the result is -1. The call also moves the user's selection.
        m_Range.Call(QStringLiteral("Select"));
        return static_cast<double>(m_Range.GetProperty(QStringLiteral("ColumnWidth")));
    });
}

BOOL CCmExcelWr::SetAutoFit(short sheet, const CString& first, const CString& last)
{
    return Safely(FALSE, [&] {
        Locate(sheet, first, last);
        // AutoFit works on whole columns or rows, hence the widening to EntireColumn. The width
        // therefore follows all cells of those columns, not just first to last.
        Take(m_Columns, m_Range.GetObject(QStringLiteral("EntireColumn")));
        return m_Columns.Call(QStringLiteral("AutoFit")), TRUE;
    });
}

BOOL CCmExcelWr::SelectCells(short sheet, const CString& first, const CString& last)
{
    return Safely(FALSE, [&] {
        Locate(sheet, first, last);
        // Needs the sheet to be active, as Excel refuses a selection on any other; call
        // ActivateWorksheet first.
        return m_Range.Call(QStringLiteral("Select")), TRUE;
    });
}

BOOL CCmExcelWr::FillLine(short sheet, const CString& first, const CString& last, const CStringList& texts)
{
    return Safely(FALSE, [&] {
        Locate(sheet, first, last);
        std::vector<_variant_t> items;
        // GetNext returns the current string and moves p on; p becomes null after the last one.
        for (POSITION p = texts.GetHeadPosition(); p;)
            items.emplace_back(texts.GetNext(p));
        // Excel lays a one-dimensional array along a row, so three texts fit A1:C1. Cells beyond
        // the list show #N/A, and in a range of several rows each row receives the same texts.
        return m_Range.SetProperty(QStringLiteral("Value"), _variant_t::FromArray(std::move(items))), TRUE;
    });
}

BOOL CCmExcelWr::SQLQueryExport(short sheet, const CString& connection, const CString& sql, const CString& destination)
{
    return Safely(FALSE, [&] {
        Locate(sheet, destination, destination);
        Take(m_QueryTables, m_Worksheet.GetObject(QStringLiteral("QueryTables")));
        // This variant adds a reference of its own, in contrast to the one in ActivateWorksheet,
        // because m_Range keeps and later releases its own.
        const _variant_t target(m_Range.m_lpDispatch);
        Take(m_QueryTable, m_QueryTables.GetObject(QStringLiteral("Add"), {_variant_t(connection), target, _variant_t(sql)}));
        // Must be set before the refresh. The column names then take the first row: with
        // destination A1 the data starts at A2.
        m_QueryTable.SetProperty(QStringLiteral("FieldNames"), m_varTrue);
        // Add only defines the query table; the SQL runs on Refresh.
        m_QueryTable.Call(QStringLiteral("Refresh"), {m_varMissing});
        return TRUE;
    });
}

// ---- page set-up and printing ----

BOOL CCmExcelWr::SetPageOrientation(long orientation)
{
    // Takes Excel's constants, 1 for portrait and 2 for landscape, and applies to the sheet that
    // ActivateWorksheet bound last.
    return Safely(FALSE, [&] { return m_PageSetup.SetProperty(QStringLiteral("Orientation"), _variant_t(orientation)), TRUE; });
}

BOOL CCmExcelWr::SetPageMargins(long left, long right, long top, long bottom, long header, long footer)
{
    return Safely(FALSE, [&] {
        // Margins are in points, 72 to the inch, so 36 means half an inch. They are set one by
        // one: a failure midway leaves the earlier ones changed.
        m_PageSetup.SetProperty(QStringLiteral("LeftMargin"), _variant_t(static_cast<double>(left)));
        m_PageSetup.SetProperty(QStringLiteral("RightMargin"), _variant_t(static_cast<double>(right)));
        m_PageSetup.SetProperty(QStringLiteral("TopMargin"), _variant_t(static_cast<double>(top)));
        m_PageSetup.SetProperty(QStringLiteral("BottomMargin"), _variant_t(static_cast<double>(bottom)));
        m_PageSetup.SetProperty(QStringLiteral("HeaderMargin"), _variant_t(static_cast<double>(header)));
        m_PageSetup.SetProperty(QStringLiteral("FooterMargin"), _variant_t(static_cast<double>(footer)));
        return TRUE;
    });
}

BOOL CCmExcelWr::SetupPage(const CString& printArea, const CString&, long orientation, long, double left, double right, double top,
                           double bottom, double header, double footer, const CString& leftHeader, const CString& rightHeader)
{
    return Safely(FALSE, [&] {
        // The two unnamed parameters are ignored. Unlike SetPageMargins, the margins here can hold
        // fractions of a point.
        m_PageSetup.SetProperty(QStringLiteral("Orientation"), _variant_t(orientation));
        m_PageSetup.SetProperty(QStringLiteral("LeftMargin"), _variant_t(left));
        m_PageSetup.SetProperty(QStringLiteral("RightMargin"), _variant_t(right));
        m_PageSetup.SetProperty(QStringLiteral("TopMargin"), _variant_t(top));
        m_PageSetup.SetProperty(QStringLiteral("BottomMargin"), _variant_t(bottom));
        m_PageSetup.SetProperty(QStringLiteral("HeaderMargin"), _variant_t(header));
        m_PageSetup.SetProperty(QStringLiteral("FooterMargin"), _variant_t(footer));
        // An area in A1 form such as "A1:F40"; an empty text clears it, so the whole sheet prints.
        m_PageSetup.SetProperty(QStringLiteral("PrintArea"), _variant_t(printArea));
        // Excel reads "&" in headers as the start of a format code, so a literal ampersand has to
        // be passed as "&&".
        m_PageSetup.SetProperty(QStringLiteral("LeftHeader"), _variant_t(leftHeader));
        m_PageSetup.SetProperty(QStringLiteral("RightHeader"), _variant_t(rightHeader));
        return TRUE;
    });
}

BOOL CCmExcelWr::SetupPagePrintArea(short sheet, const CString& area)
{
    // Binds m_PageSetup to this sheet; otherwise the area would go to the one activated before. A
    // number beyond the last sheet adds a sheet.
    ActivateWorksheet(sheet);
    return Safely(FALSE, [&] { return m_PageSetup.SetProperty(QStringLiteral("PrintArea"), _variant_t(area)), TRUE; });
}

BOOL CCmExcelWr::PrintOutWorkSheet(short sheet, const CString& printer)
{
    ActivateWorksheet(sheet);
    // Arguments go by position, so the unused ones must stay in the list as missing. One copy is
    // requested; an empty printer name leaves the choice to Excel's current printer.
    return Safely(FALSE, [&] {
        // From, To, Copies, Preview, ActivePrinter, PrintToFile, Collate, PrToFileName
        m_Worksheet.Invoke(QStringLiteral("PrintOut"), DISPATCH_METHOD,
                           {m_varMissing, m_varMissing, Short(1), m_varMissing, printer.IsEmpty() ? m_varMissing : _variant_t(printer),
                            m_varMissing, m_varMissing, m_varMissing});
        return TRUE;
    });
}
