/*
 * Shows the products in an editable list inside an MDI child window and gives the main frame its
 * commands for backup, restore and rights. Commands sent to the view arrive in
 * CProductsView::WindowProc, which hands them to the list or answers with a reload, the record
 * dialog, printing or an export. The frame handles its own commands in OnCmdMsg, after a check of
 * the user's rights. The list reads through the session's main connection, which Restore closes,
 * reopens after its dialog and then uses to read the list again.
 */
#include "ProductsView.h"

#include "PharmacyIds.h"
#include "ProductCard.h"

#include "tvframelib/data/TVSession.h"
#include "tvframelib/frame/MenuRights.h"
#include "tvframelib/frame/RightsEditor.h"
#include "tvframelib/lists/ListsIds.h"
#include "tvframelib/office/CmExcelWr.h"

#include "platform/mfc/Messages.h"
#include "platform/mfc/MsgBox.h"
#include "platform/mfc/WinApp.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <algorithm>

// WindowProc tests the ID_RECORD_ values, so a command sent under the pharmacy's own name reaches
// it only while both numbers agree; a mismatch stops the build.
static_assert(ID_PHARMACY_RECORD_NEW == ID_RECORD_NEW && ID_PHARMACY_RECORD_OPEN == ID_RECORD_OPEN &&
              ID_PHARMACY_RECORD_REFRESH == ID_RECORD_REFRESH && ID_PHARMACY_RECORD_DELETE == ID_RECORD_DELETE && ID_PHARMACY_RECORD_PRINT == ID_RECORD_PRINT);

namespace pharmacy {

namespace {

constexpr UINT kListId = 1001;
constexpr int kTypeText = 200;    // adVarChar
constexpr int kTypeNumeric = 131; // adNumeric
constexpr int kEditorText = 0;

struct ColumnDef {
    const char* title;
    const char* field;
    int type;
    int width;
    int key;
};
// The order is relied on elsewhere: OpenCard takes the code from column 0 and ExportWorkbook takes
// the price from kPriceColumn, which is 3. Moving a column means changing those too.
constexpr ColumnDef kColumns[] = {{"Κωδικός", "KODIKOS", kTypeText, 80, 1},
                                  {"Περιγραφή", "PERIGR", kTypeText, 260, 0},
                                  {"Κατηγορία", "KATHG", kTypeText, 80, 0},
                                  {"Τιμή", "TIMH", kTypeNumeric, 80, 0}};

} // namespace

CProductsView::CProductsView()
{
    SetOwnerWnd(this);
    SetMenuID(IDR_PHARMACY_PRODUCTS);
}

BOOL CProductsView::CreateViewWindow(CWnd* frame, UINT id)
{
    if (!CreateEx(0, u"", u"", WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 0, 0), frame, id))
        return FALSE;
    if (!m_List.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_EDITLABELS, CRect(0, 0, 560, 360), this, kListId))
        return FALSE;
    m_List.OnInit(TRUE, TRUE, FALSE);
    int i = 0;
    for (const ColumnDef& c : kColumns) {
        // the key is not changed in place: an edit starts at the description
        m_List.m_Columns.AddColumn(CString(c.title), CString(c.field), c.width, 60, 0, CString(), c.type, c.key ? 0 : 1, CString(), 0,
                                   CString(), c.key, CString(), CString());
        // i is still the index of the column just added; it moves on in InsertColumnEx below, so
        // the column set and the visible header stay in step.
        m_List.m_Columns.SetColType(kEditorText, i);
        m_List.m_Columns.SetColFilterable(1, i);
        m_List.InsertColumnEx(i++, CString(c.title), LVCFMT_LEFT, c.width);
    }
    m_List.m_Columns.m_nDefOrderCol = 0;
    m_List.m_pConnection = CTVSession::m_ptrConnection;
    m_List.SetDefSQL(CString("SELECT KODIKOS, PERIGR, KATHG, TIMH FROM dbo.PRODUCTS"));
    m_List.SetDefTable(CString("PRODUCTS"));
    m_List.SetBufferMode(TRUE);
    m_List.m_bFocusOnRedraw = 0;
    // Reading comes last, once the columns, the connection and the statement are set.
    ReadRows();
    return TRUE;
}

void CProductsView::ReadRows()
{
    m_List.LoadItems();
    m_List.SetPageSize(kPageSize, TRUE);
}

LRESULT CProductsView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The record commands the list's keys send to its parent are the list's own work; F5 reads
    // the rows again.
    if (message == WM_COMMAND && m_List.GetSafeHwnd() && LOWORD(wParam) == ID_RECORD_REFRESH) {
        ReadRows();
        return 0;
    }
    static constexpr UINT kListCommands[] = {ID_RECORD_NEW, ID_RECORD_OPEN, ID_RECORD_DELETE, ID_RECORD_DELETEALL};
    if (message == WM_COMMAND && m_List.GetSafeHwnd() &&
        std::find(std::begin(kListCommands), std::end(kListCommands), LOWORD(wParam)) != std::end(kListCommands))
        return m_List.SendMessage(WM_COMMAND, wParam, lParam);
    // The list's report as the list draws it: the print dialog, then the pages to the printer
    // or a PDF file (the editable list's own Print makes the text report for the preview).
    if (message == WM_COMMAND && m_List.GetSafeHwnd() && LOWORD(wParam) == ID_RECORD_PRINT) {
        m_List.CGLListCtrl::Print();
        return 0;
    }
    if (message == WM_COMMAND && m_List.GetSafeHwnd() && LOWORD(wParam) == ID_PHARMACY_PRODUCT_CARD) {
        OpenCard();
        return 0;
    }
    if (message == WM_COMMAND && m_List.GetSafeHwnd() && LOWORD(wParam) == ID_PHARMACY_EXPORT) {
        const CString path = ExportPath();
        CString text;
        const UINT result = ExportWorkbook(path) ? IDS_PHARMACY_EXPORTED : IDS_PHARMACY_NOT_EXPORTED;
        CString format;
        format.LoadString(result);
        text.Format(format, path);
        AfxMessageBox(text, MB_OK | (result == IDS_PHARMACY_EXPORTED ? MB_ICONINFORMATION : MB_ICONERROR));
        return 0;
    }
    // WM_SIZE can arrive while CreateEx is still running, before the list exists, so the handle is
    // tested first. The message still goes on to the base class.
    if (message == WM_SIZE && m_List.GetSafeHwnd())
        m_List.MoveWindow(0, 0, LOWORD(lParam), HIWORD(lParam));
    return CWnd::WindowProc(message, wParam, lParam);
}

void CProductsView::OpenCard()
{
    const int row = m_List.GetFocusedItem();
    if (row < 0)
        return;
    // The code is kept rather than the row number, since a reload can put the product at another
    // position. If it is no longer among the listed rows, the loop below ends without choosing a
    // row.
    const CString code = m_List.GetItemText(row, 0);
    CProductCard card(CTVSession::m_ptrConnection, code, this);
    if (card.DoModal() != IDOK)
        return;
    // The list reads its rows again and goes back to the product.
    ReadRows();
    for (int i = 0; i < m_List.GetItemCount(); ++i) {
        if (m_List.GetItemText(i, 0) == code) {
            m_List.SetFocusedItem(i, TRUE, TRUE);
            break;
        }
    }
    m_List.SetFocus();
}

CString CProductsView::ExportPath()
{
    return CString(QDir::current().absoluteFilePath(QStringLiteral("Εξαγωγές/Είδη φαρμακείου.xlsx")));
}

BOOL CProductsView::ExportWorkbook(const CString& path)
{
    if (!QDir().mkpath(QFileInfo(path.qt()).absolutePath()))
        return FALSE;
    const int columns = m_List.GetColumnCount();
    // Sheet rows count from 1 and row 1 holds the titles, so list row 0 goes to sheet row 2:
    // cell(0, 2) is "A2" and cell(3, 2) is "D2". One letter per column limits this to 26 columns.
    const auto cell = [](int column, int row) { return CString(QStringLiteral("%1%2").arg(QChar(u'A' + column)).arg(row)); };
    CCmExcelWr xl;
    if (!xl.Create())
        return FALSE;
    CStringList titles;
    for (int column = 0; column < columns; ++column)
        titles.AddTail(m_List.m_Columns.GetColTitle(column));
    BOOL written = xl.FillLine(1, cell(0, 1), cell(columns - 1, 1), titles);
    // The first failed write ends the loop and skips the save further down, but the writer is
    // still closed and released. An empty list gives a workbook with titles only.
    for (int row = 0; written && row < m_List.GetItemCount(); ++row) {
        CStringList texts;
        for (int column = 0; column < kPriceColumn; ++column)
            texts.AddTail(m_List.GetItemText(row, column));
        written = xl.FillLine(1, cell(0, row + 2), cell(kPriceColumn - 1, row + 2), texts);
        // a product without a price leaves its cell empty, never 0
        const CString price = m_List.GetItemText(row, kPriceColumn).Trim();
        if (written && !price.IsEmpty())
            written = xl.SetValue(1, cell(kPriceColumn, row + 2), price.qt().toDouble());
    }
    CString title;
    title.LoadString(IDS_PHARMACY_PRODUCTS);
    written = written && xl.SetWorksheetName(1, title) && xl.CloseWorkbook(TRUE, path);
    xl.Close();
    // The writer keeps the Excel it started for whoever takes it; nothing here reuses it.
    if (LPDISPATCH app = xl.GetAppDispatch())
        app->Release();
    return written && QFileInfo::exists(path.qt());
}

CProductsView* CPharmacyFrame::OpenProducts()
{
    if (CProductsView* open = Products(); open && open->GetSafeHwnd()) {
        open->GetParent()->ShowWindow(SW_SHOWNORMAL);
        open->m_List.SetFocus();
        return open;
    }
    auto view = std::make_unique<CProductsView>();
    auto child = std::make_unique<CTVMDIChildWnd>();
    // The frame owns both objects through unique_ptr, so the child must not delete itself when its
    // window goes; that would free it twice.
    child->m_bAutoDelete = FALSE;
    child->m_pView = view.get();
    child->m_pMainWnd = this;
    if (!child->ShowMdiFrame())
        return nullptr;
    CString title;
    title.LoadString(IDS_PHARMACY_PRODUCTS);
    child->SetWindowText(title);
    child->MoveWindow(10, 10, 560, 420);
    view->m_List.SetFocus();
    // Neither vector shrinks here, so a closed list stays as an object without a window and a
    // later one is added behind it. Products() returns the newest, and its callers test the window
    // handle as well.
    m_products.push_back(std::move(view));
    m_children.push_back(std::move(child));
    return m_products.back().get();
}

BOOL CPharmacyFrame::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    // Returning FALSE for the update request as well leaves the command without a handler, and MFC
    // greys such menu items; the same test keeps the command itself from running.
    if (CTVSession::IsCommandDisabled(id))
        return FALSE;
    static constexpr UINT kCommands[] = {ID_PHARMACY_PRODUCTS, ID_PHARMACY_EXIT, ID_PHARMACY_ABOUT, ID_PHARMACY_BACKUP, ID_PHARMACY_RESTORE};
    if (std::find(std::begin(kCommands), std::end(kCommands), id) != std::end(kCommands)) {
        if (code == CN_UPDATE_COMMAND_UI) {
            static_cast<CCmdUI*>(extra)->Enable(TRUE);
            return TRUE;
        }
        if (code != CN_COMMAND)
            return FALSE;
        if (id == ID_PHARMACY_PRODUCTS) {
            OpenProducts();
        } else if (id == ID_PHARMACY_BACKUP) {
            BackUp();
        } else if (id == ID_PHARMACY_RESTORE) {
            Restore();
        } else if (id == ID_PHARMACY_ABOUT) {
            CString text;
            text.LoadString(IDS_PHARMACY_ABOUT);
            AfxMessageBox(text + CString("\n") + CTVSession::m_strUsrEponymia + CString(", ") + CTVSession::m_recEtaireia.Epon,
                          MB_OK | MB_ICONINFORMATION);
        } else {
            // ID_PHARMACY_EXIT is the only id left here. The close is posted, so this command
            // finishes before the window starts to go.
            PostMessage(WM_CLOSE, 0, 0);
        }
        return TRUE;
    }
    return CTVMainFrame::OnCmdMsg(id, code, extra, handlerInfo);
}

// Opens a new connection from the session's connection string and lends it to the dialog; if
// opening raises an error, it is shown and the dialog does not run.
void CPharmacyFrame::RunBackupDialog(CBkpRunDialog& dialog)
{
    try {
        dialog.m_pConnection.CreateInstance();
        dialog.m_pConnection->Open(_bstr_t(CTVSession::m_strConnection), _bstr_t(""), _bstr_t(""), adOptionUnspecified);
    } catch (const _com_error& e) {
        AfxMessageBox(CString(e.Description().qt()), MB_OK | MB_ICONERROR);
        return;
    }
    dialog.m_strConnection = CTVSession::m_strConnection;
    dialog.DoModal();
    // The state is tested because closing a connection that is already closed raises an error in
    // ADO.
    if (dialog.m_pConnection->GetState() == adStateOpen)
        dialog.m_pConnection->Close();
}

void CPharmacyFrame::BackUp()
{
    CBkpDkBackupDB dialog(this);
    RunBackupDialog(dialog);
}

void CPharmacyFrame::Restore()
{
    CTVSession::CloseMainConnection();
    {
        // The inner block destroys the dialog, with its hold on the second connection, before the
        // main connection is opened again.
        CBkpDkRestoreDB dialog(this);
        RunBackupDialog(dialog);
    }
    if (!CTVSession::OpenMainConnection())
        return;
    if (CProductsView* view = Products(); view && view->GetSafeHwnd())
        view->ReadRows();
}

void CPharmacyFrame::OnSecurity()
{
    if (!tv::frame::CMenuRights::IsExemptGroup(CTVSession::m_strUserGroup))
        return;
    tv::frame::RightsRequest request;
    request.connection = CTVSession::m_ptrConnection;
    request.menu = &m_menu;
    GetWindowText(request.caption);
    request.menuId = IDR_PHARMACY_MAIN;
    request.entityCode = kRightsEntity;
    tv::frame::RunRightsEditor(request);
}

LRESULT CPharmacyFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Only the application's main window ends the message loop; a frame destroyed while another
    // window holds that role leaves it running.
    if (message == WM_DESTROY && AfxGetMainWnd() == this)
        PostQuitMessage(0);
    return CTVMainFrame::WindowProc(message, wParam, lParam);
}

} // namespace pharmacy
