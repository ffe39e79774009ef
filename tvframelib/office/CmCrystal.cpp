// The Crystal Reports dialog.
#include "tvframelib/office/CmCrystal.h"

#include "platform/kits/CrystalRuntime.h"
#include "platform/kits/RecordsetDispatch.h"
#include "platform/mfc/MsgBox.h"
#include "platform/mfc/PrintSpooler.h"
#include "tvframelib/data/ADOCommand.h"
#include "tvframelib/office/CrystalResource.h"

namespace {

namespace id = tv::crystal::dispid;

// A driver that holds the object a call returned.
COleDispatchDriver Hold(LPDISPATCH object)
{
    // TRUE makes the driver release the object when it goes out of scope, so the collections and
    // fields walked below need no release of their own.
    return COleDispatchDriver(object, TRUE);
}

// The item of a collection; sections and report objects take their index as a 2-byte
// integer, parameter fields as a 4-byte one.
COleDispatchDriver Item(const COleDispatchDriver& collection, long index, bool shortIndex)
{
    return Hold(collection.GetObject(id::Item, {shortIndex ? _variant_t(short(index)) : _variant_t(index)}));
}

long Count(const COleDispatchDriver& collection)
{
    return long(collection.GetProperty(id::Count));
}

void Say(const CString& text)
{
    AfxMessageBox(text, MB_OK);
}

// Runs `call`; an automation error ends it with FALSE (and the message, when one is given).
template <typename F>
BOOL Automation(F&& call, const std::function<void()>& report = {})
{
    // MFC exceptions are thrown as pointers and have to be deleted here, while _com_error, which
    // the variant and string conversions throw, is caught by reference. Other exception types pass
    // through to the caller.
    try {
        return call();
    } catch (COleDispatchException* e) {
        e->Delete();
    } catch (COleException* e) {
        e->Delete();
    } catch (const _com_error&) {
    }
    // Reached only after an exception. A FALSE returned by `call` itself goes back without the
    // report, which leaves the caller to decide whether the user has already been told.
    if (report)
        report();
    return FALSE;
}

} // namespace

IMPLEMENT_DYNAMIC(CCmCrystal, CADODialog)

BEGIN_MESSAGE_MAP(CCmCrystal, CADODialog)
    ON_WM_SIZE()
END_MESSAGE_MAP()

CCmCrystal::CCmCrystal(CWnd* parent) : CADODialog(IDD_CM_CRYSTAL, parent)
{
}

CCmCrystal::~CCmCrystal()
{
    m_lstParamValues.RemoveAll();
    m_arrParams.RemoveAll();
    m_arrSubReports.RemoveAll();
    // The viewer window goes before the report it displays is released.
    if (m_Viewer.GetSafeHwnd())
        m_Viewer.DestroyWindow();
    ReleaseAutomation();
}

void CCmCrystal::ReleaseAutomation()
{
    // The report belongs to the application object, so it is released first.
    m_Report.ReleaseDispatch();
    m_Application.ReleaseDispatch();
}

BOOL CCmCrystal::InitCall(CString rptFile, CString sql, CADOCommand* command)
{
    // The arguments are kept even when the call fails, and a new call replaces them.
    m_strRptFile = rptFile;
    m_strSQL = sql;
    m_pCommand = command;
    if (m_strRptFile.IsEmpty()) {
        Say(CString("Δεν έχει οριστεί αρχείο εκτύπωσης!"));
        return FALSE;
    }
    tv::crystal::EnsureCrystalRuntime();
    BeginWaitCursor();
    // CreateDispatch can fail by returning FALSE or by throwing; Automation makes both the same
    // result, and the wait cursor is taken back before the message appears.
    const BOOL created = Automation([&] { return m_Application.CreateDispatch(CString(tv::crystal::kProgId).GetString()); });
    EndWaitCursor();
    if (!created) {
        Say(CString("Ο υπολογιστής δεν υποστηρίζει Crystal Reports.\n"));
        return FALSE;
    }
    return TRUE;
}

BOOL CCmCrystal::OpenReport()
{
    BeginWaitCursor();
    // Dropping the old report first means that a failed open leaves m_Report empty and not
    // pointing at the previous file.
    m_Report.ReleaseDispatch();
    const BOOL opened = Automation([&] {
        m_Report.AttachDispatch(m_Application.GetObject(id::OpenReport, {_variant_t(m_strRptFile), _variant_t(short(1))}));
        return TRUE;
    });
    EndWaitCursor();
    if (!opened) {
        CString text;
        text.Format(CString("Σφάλμα κατα το άνοιγμα του αρχείου %s.\n"), m_strRptFile.GetString());
        Say(text);
    }
    return opened;
}

BOOL CCmCrystal::HandRows(const COleDispatchDriver& report, const CString& sql, CADOCommand* command)
{
    CGenData data;
    data.SetConnectionPtr(m_pConnection);
    BeginWaitCursor();
    // A command takes precedence, and the SQL text is then ignored. The SQL text is opened with a
    // client-side cursor.
    const BOOL opened = command ? data.ADOOpenCommandRecordset(command)
                                : data.ADOOpenRecordset(sql, adOpenKeyset, adUseClient, adCmdUnknown);
    EndWaitCursor();
    if (!opened)
        return FALSE;
    IDispatch* rows = tv::com::RecordsetDispatch(data.GetRecordsetPtr());
    COleDispatchDriver database = Hold(report.GetObject(id::Database));
    try {
        // The false keeps the variant from adding a reference, so it takes over the one in `rows`
        // and releases it when the call is over.
        database.InvokeHelper(id::SetDataSource, DISPATCH_METHOD, {_variant_t(rows, false), vtMissing, vtMissing});
    } catch (...) {
        // The recordset is closed before the error travels on to the Automation call of the
        // caller, which turns it into FALSE.
        data.ADOCloseRecordset();
        throw;
    }
    data.ADOCloseRecordset();
    return TRUE;
}

BOOL CCmCrystal::SetDataSource()
{
    const auto failed = [] { Say(CString("Σφάλμα κατά την ανάθεση SQL RECORDSET!\n\n")); };
    // Separates the two ways to fail: when the rows could not be handed over, a message has
    // already been shown, so only an automation error gets one here.
    bool rowsFailed = false;
    const BOOL done = Automation([&] {
        // With neither a command nor an SQL text, the query stored in the report is used. It is
        // kept in m_strSQL, so a later call finds it there and does not ask the report again.
        if (!m_pCommand && m_strSQL.IsEmpty())
            m_strSQL = FixSQLCommand(CString(static_cast<_bstr_t>(m_Report.GetProperty(id::SQLQueryString))));
        // Rows saved inside the report file are dropped first, so that the report works with the
        // rows handed over below.
        m_Report.InvokeHelper(id::DiscardSavedData, DISPATCH_METHOD);
        m_Report.SetProperty(id::EnableParameterPrompting, _variant_t(bool(m_bPrompting)));
        // Sub-reports come before the main report, in the order they were added, and the first one
        // that fails ends the whole assignment.
        for (INT_PTR i = 0; i < m_arrSubReports.GetSize(); ++i) {
            const SUBREPORT_REC& sub = m_arrSubReports[i];
            if (!SetSubReportDataSource(sub.strName, sub.strSQL, sub.pCommand)) {
                rowsFailed = true;
                return FALSE;
            }
        }
        if (!HandRows(m_Report, m_strSQL, m_pCommand)) {
            rowsFailed = true;
            return FALSE;
        }
        return TRUE;
    });
    if (!done && !rowsFailed)
        failed();
    return done;
}

BOOL CCmCrystal::SetSubReportDataSource(const CString& name, const CString& sql, CADOCommand* command)
{
    bool rowsFailed = false;
    // This runs inside the Automation call of SetDataSource but catches its own errors, so the
    // outer call sees a plain FALSE and does not show a second message.
    const BOOL done = Automation([&] {
        COleDispatchDriver sub = Hold(m_Report.GetObject(id::OpenSubreport, {_variant_t(name)}));
        if (!HandRows(sub, sql, command)) {
            rowsFailed = true;
            return FALSE;
        }
        return TRUE;
    });
    if (!done && !rowsFailed)
        Say(CString("Σφάλμα κατά την ανάθεση SQL RECORDSET!\n\n"));
    return done;
}

void CCmCrystal::AddSubReport(CString name, CString sql, CADOCommand* command)
{
    // Names are not checked for duplicates: a sub-report added twice gets its rows twice, and the
    // later entry is applied last.
    SUBREPORT_REC record;
    record.strName = name;
    record.strSQL = sql;
    record.pCommand = command;
    m_arrSubReports.Add(record);
}

BOOL CCmCrystal::FindParam(const PARAM_REC& param) const
{
    for (INT_PTR i = 0; i < m_arrParams.GetSize(); ++i)
        if (m_arrParams[i].strName.CompareNoCase(param.strName) == 0)
            return TRUE;
    return FALSE;
}

// The first entry with a matching name wins. The marker returned for an unknown name tells
// AssignParams to leave the parameter alone, which an empty string could not do, since that is a
// valid value.
CString CCmCrystal::GetParamValue(const CString& name) const
{
    for (INT_PTR i = 0; i < m_arrParams.GetSize(); ++i)
        if (m_arrParams[i].strName.CompareNoCase(name) == 0)
            return m_arrParams[i].strValue;
    return m_strMissingValue;
}

CString CCmCrystal::GetParamLstValue(int index, const CString& /*name*/) const
{
    // Positions count from 1 as in the report, the list from 0. With two values, index 2 reads
    // list entry 1, and index 3 gives the marker.
    if (index < 1 || index > m_lstParamValues.GetCount())
        return m_strMissingValue;
    POSITION pos = m_lstParamValues.FindIndex(index - 1);
    return pos ? m_lstParamValues.GetAt(pos) : m_strMissingValue;
}

BOOL CCmCrystal::AssignParams(const std::function<CString(int, const CString&)>& lookup)
{
    // Declared outside the call so that the error message can name the parameter and value being
    // worked on when the exception came.
    CString value, name;
    return Automation(
        [&] {
            COleDispatchDriver fields = Hold(m_Report.GetObject(id::ParameterFields));
            const long count = Count(fields);
            for (long i = 1; i <= count; ++i) {
                // Emptied for each parameter, or an error raised before the lookup would be
                // reported with the value of the previous one.
                value.Empty();
                COleDispatchDriver field = Item(fields, i, false);
                name = CString(static_cast<_bstr_t>(field.GetProperty(id::ParameterFieldName)));
                const long type = long(field.GetProperty(id::ValueType));
                field.SetProperty(id::ParameterType, field.GetProperty(id::ParameterType));
                // A skipped parameter still uses up its position: when the first needs no value,
                // the second still takes the second list entry.
                if (!bool(field.GetProperty(id::NeedsCurrentValue)))
                    continue;
                value = lookup(int(i), name);
                // Only string parameters are assigned. Any other type, or a parameter without a
                // value from the caller, is passed over and does not count as an error.
                if (value == m_strMissingValue || type != tv::crystal::kStringValue)
                    continue;
                field.InvokeHelper(id::AddCurrentValue, DISPATCH_METHOD, {_variant_t(value)});
            }
            return TRUE;
        },
        [&] {
            CString text;
            text.Format(CString("Σφάλμα κατά την ανάθεση τιμής %s στην παράμετρο %s!\n\n"), value.GetString(), name.GetString());
            Say(text);
        });
}

BOOL CCmCrystal::AddCrytalParams()
{
    return AssignParams([this](int, const CString& name) { return GetParamValue(name); });
}

BOOL CCmCrystal::AddCrytalLstParams()
{
    return AssignParams([this](int index, const CString& name) { return GetParamLstValue(index, name); });
}

BOOL CCmCrystal::PrintReport(BOOL keepPrinter, short extraCopies)
{
    const _variant_t ask(false);
    // The argument counts copies beyond the first: 0 prints one copy, 2 prints three.
    const _variant_t copies(short(extraCopies + 1));
    // A parameter error has been shown by AssignParams at this point, whereas the Automation call
    // below has no report and fails silently.
    if (!AddCrytalParams())
        return FALSE;
    return Automation([&] {
        if (!keepPrinter) {
            // The application's printer (the default one when it has none): names and orientation.
            HGLOBAL names = nullptr;
            HGLOBAL mode = nullptr;
            CString driver, device, port;
            BOOL landscape = FALSE;
            // Without printer defaults the three names stay empty and the orientation stays
            // portrait, and both are still passed to the report.
            if (tv::print::GetPrinterDeviceDefaults(&names, &mode)) {
                ReadDevNames(names, &driver, &device, &port);
                const auto* devMode = static_cast<const DEVMODE*>(GlobalLock(mode));
                // A failed lock gives a null pointer; the page then counts as portrait and there
                // is nothing to unlock.
                landscape = devMode && devMode->dmOrientation == DMORIENT_LANDSCAPE;
                if (devMode)
                    GlobalUnlock(mode);
            }
            m_Report.InvokeHelper(id::SelectPrinter, DISPATCH_METHOD, {_variant_t(driver), _variant_t(device), _variant_t(port)});
            m_Report.SetProperty(id::PaperOrientation, _variant_t(long(landscape ? 2 : 1)));
        }
        m_Report.SetProperty(id::PrintReady, _variant_t(true));
        m_Report.InvokeHelper(id::PrintOut, DISPATCH_METHOD, {ask, copies, vtMissing, vtMissing, vtMissing});
        return TRUE;
    });
}

BOOL CCmCrystal::GetReportFields(CRFieldKind kind, CStringList& list)
{
    return Automation([&] {
        COleDispatchDriver sections = Hold(m_Report.GetObject(id::Sections));
        const long sectionCount = Count(sections);
        for (long s = 1; s <= sectionCount; ++s) {
            COleDispatchDriver objects = Hold(Item(sections, s, true).GetObject(id::ReportObjects));
            const long objectCount = Count(objects);
            for (long o = 1; o <= objectCount; ++o) {
                COleDispatchDriver object = Item(objects, o, true);
                // Lines, boxes and other objects are passed over before the field is asked for,
                // because an object of another kind may not have one and the error would end the
                // whole listing.
                if (long(object.GetProperty(id::Kind)) != tv::crystal::kFieldObject)
                    continue;
                COleDispatchDriver field = Hold(object.GetObject(id::Field));
                if (long(field.GetProperty(id::Kind)) != kind)
                    continue;
                // The name is held in a different property for each kind of field, so the choice
                // has to follow the same `kind` that the test above matched.
                const CString name(static_cast<_bstr_t>(field.GetProperty(kind == crDatabaseField ? id::DatabaseFieldName : id::ParameterFieldName)));
                if (!name.IsEmpty())
                    list.AddTail(CString("@") + name);
            }
        }
        return TRUE;
    });
}

CString CCmCrystal::FixSQLCommand(CString sql)
{
    sql.Replace(CString("\r\n"), CString());
    sql.Replace(CString("\n"), CString());
    sql.Replace(CString("\t"), CString());
    sql.Replace(CString("\""), CString());
    // Upper case comes before the search, so that "dbo" is found in any spelling.
    sql.MakeUpper();
    const int dbo = sql.Find(CString("DBO"));
    // Nothing is removed when "DBO" is absent, starts the text, or has no dot in front of it.
    if (dbo <= 0 || sql[dbo - 1] != u'.')
        return sql;
    // Walks back from the dot to the preceding space. In "SELECT * FROM SALES.DBO.ITEMS" DBO is at
    // 20, start moves from 19 to 14, and the qualifier "SALES." is cut out, which leaves "SELECT *
    // FROM DBO.ITEMS".
    int start = dbo - 1;
    while (start > 0 && sql[start - 1] != u' ')
        --start;
    CString qualifier = sql.Mid(start, dbo - start);
    qualifier.TrimRight();
    if (!qualifier.IsEmpty())
        sql.Replace(qualifier, CString());
    return sql;
}

BOOL CCmCrystal::OnInitDialog()
{
    CADODialog::OnInitDialog();
    m_GenData.SetConnectionPtr(m_pConnection);
    SetWindowText(m_strCaption.IsEmpty() ? CString("ΕΚΤΥΠΩΣΗ ΜΕ CRYSTAL REPORT") : m_strCaption);
    // The dialog stays hidden until the report has its data and parameters, so a failed
    // preparation shows just its message.
    ShowWindow(SW_HIDE);
    // The order matters: the data and parameters need the open report, and ViewReport below needs
    // the viewer window. The first step that fails skips the rest.
    if (OpenReport() && InitCRViewer() && SetDataSource() && AddCrytalLstParams()) {
        ShowWindow(SW_SHOWMAXIMIZED);
        if (ViewReport()) {
            // From here on Escape closes the dialog; see PreTranslateMessage.
            m_bViewing = TRUE;
            return TRUE;
        }
    }
    // Failures of the preparation and of the viewing both end here. SendMessage returns after the
    // close has been handled, so the dialog is already closing when FALSE goes back.
    SendMessage(WM_CLOSE, 0, 0);
    return FALSE;
}

BOOL CCmCrystal::InitCRViewer()
{
    if (m_Viewer.GetSafeHwnd())
        return TRUE;
    try {
        CRect client;
        GetClientRect(&client);
        // Created without WS_VISIBLE; ViewReport shows the control once the report is in it.
        m_Viewer.Create(nullptr, CString("rptviewer").GetString(), WS_CHILD, client, this, IDC_CRYSTAL_VIEWER);
    } catch (CException* e) {
        e->Delete();
        Say(CString("Σφάλμα κατά την δημιουργία του Crystal Report Viewer!\n\n"));
        return FALSE;
    }
    return TRUE;
}

BOOL CCmCrystal::ViewReport()
{
    return Automation(
        [&] {
            m_Report.InvokeHelper(id::PrepareView, DISPATCH_METHOD, {_variant_t(0L)});
            // The viewer gets its report before its buttons are set and before it is told to
            // display, and it becomes visible last.
            m_Viewer.SetReportSource(m_Report.m_lpDispatch);
            m_Viewer.SetEnableRefreshButton(FALSE);
            m_Viewer.SetDisplayGroupTree(FALSE);
            m_Viewer.SetEnableGroupTree(FALSE);
            m_Viewer.SetEnableDrillDown(TRUE);
            m_Viewer.SetEnableExportButton(TRUE);
            m_Viewer.SetEnableAnimationCtrl(TRUE);
            m_Viewer.SetEnableZoomControl(TRUE);
            m_Viewer.SetEnableProgressControl(TRUE);
            m_Viewer.SetEnableSearchControl(TRUE);
            m_Viewer.ViewReport();
            m_Viewer.ShowWindow(SW_SHOW);
            return TRUE;
        },
        [] { Say(CString("Σφάλμα κατά την άνοιγμα του του Crystal Report Viewer!\n\n")); });
}

void CCmCrystal::OnSize(UINT type, int cx, int cy)
{
    CMDIDialog::OnSize(type, cx, cy);
    // Size messages can arrive before InitCRViewer has created the viewer.
    if (!m_Viewer.GetSafeHwnd())
        return;
    m_Viewer.MoveWindow(0, 0, cx, cy);
    m_Viewer.Invalidate(TRUE);
    m_Viewer.UpdateWindow();
}

BOOL CCmCrystal::PreTranslateMessage(MSG* msg)
{
    if (m_hAccel && TranslateAccelerator(m_hWnd, m_hAccel, msg))
        return TRUE;
    // Escape is swallowed in either case, so the default dialog handling cannot cancel while the
    // report is still being prepared.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE) {
        if (m_bViewing)
            OnCancel();
        return TRUE;
    }
    return CMDIDialog::PreTranslateMessage(msg);
}

void CCmCrystal::OnOK()
{
    CADODialog::OnOK();
}

void CCmCrystal::OnCancel()
{
    // The viewer is taken down before the report is released, since it still displays it. The
    // destructor tests the window handle again and so skips a viewer that is already gone.
    if (m_Report.m_lpDispatch && m_Viewer.GetSafeHwnd())
        m_Viewer.DestroyWindow();
    ReleaseAutomation();
    // The base call comes last, and nothing of this object is used after it.
    CADODialog::OnCancel();
}
