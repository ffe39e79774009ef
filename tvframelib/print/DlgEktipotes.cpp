// The list of printer definitions.
#include "tvframelib/print/DlgEktipotes.h"

#include "tvframelib/controls/XToolBar.h"
#include "tvframelib/frame/FrameResource.h"
#include "tvframelib/params/Param.h"
#include "tvframelib/print/DlgEktRythm.h"
#include "tvframelib/print/PrinterResource.h"
#include "tvframelib/print/PrinterTemplates.h"

// Shows the PRTSETUP rows in a grid and turns the new, open, view and delete commands into a mode
// number for the editor. The handlers go through ExecuteMode, which opens CDlgEktRythm on the code
// that CurrentCode reads from the focused row. The editor works on the database by itself, so the
// list is reloaded after each run, whether or not anything was saved.
IMPLEMENT_DYNAMIC(CDlgEktipotes, CADODialog)

BEGIN_MESSAGE_MAP(CDlgEktipotes, CADODialog)
    ON_COMMAND(ID_TARVO_NEW, OnNew)
    ON_COMMAND(ID_TARVO_OPEN, OnOpen)
    ON_COMMAND(ID_TARVO_VIEW, OnView)
    ON_COMMAND(ID_TARVO_DELETE, OnDelete)
    ON_COMMAND(ID_TARVO_REFRESH, OnRefresh)
    ON_COMMAND(ID_TARVO_PRINT_RC, OnPrint)
    ON_COMMAND(ID_TARVO_FIND_RC, OnFind)
END_MESSAGE_MAP()

namespace {
constexpr const char* kTable = "PRTSETUP";
}

CDlgEktipotes::CDlgEktipotes(CWnd* parent) : CADODialog(IDD_DLGEKTIPOTES, parent)
{
    InitModalIndirect(PrintersTemplate(IDD_DLGEKTIPOTES), parent);
}

CDlgEktipotes::~CDlgEktipotes() = default;

void CDlgEktipotes::DoDataExchange(CDataExchange* dx)
{
    CADODialog::DoDataExchange(dx);
    if (!m_List.GetSafeHwnd() && !m_List.SubclassDlgItem(IDC_EKTIPOTES_LIST, this))
        dx->Fail();
}

BOOL CDlgEktipotes::OnInitDialog()
{
    m_GenData.SetConnectionPtr(m_pConnection);
    m_GenData.SetMsgGroup(CString(kTable));
    CADODialog::OnInitDialog();
    // The list must have its window before InitGrid and LoadItems work on it.
    CDataExchange exchange(this, FALSE);
    DoDataExchange(&exchange);
    SetAutoMenu(FALSE);
    CreateToolBar(IDR_TVDEFTOOLBAR_RC);
    CreateAccelerators(IDR_TV_ACCEL_LIST);
    m_strSql = "SELECT * FROM dbo.PRTSETUP";
    CParam param;
    param.SetConnectionPtr(m_pConnection);
    param.InitGrid(&m_List, CString(kTable), m_strSql, CString("'A_A','KPP_PRN','ONO_EKT'"), TRUE);
    m_List.LoadItems();
    // Focusing the first row gives CurrentCode a row to read as soon as the dialog is open.
    if (m_List.GetItemCount() > 0)
        m_List.SetFocusedItem(0, TRUE, TRUE);
    if (CXToolBar* bar = GetToolBar())
        bar->SetUpFind(&m_List, TRUE);
    CreateStatusBar(2);
    RepositionsCtrls();
    SetResizable(&m_List);
    SetWindowText(m_GenData.GetMessageStr(1, CString("Control codes Εκτυπωτών")).strPrompt);
    CenterWindow();
    return TRUE;
}

CString CDlgEktipotes::CurrentCode()
{
    const int row = m_List.GetFocusedItem();
    // No focused row, or one past the end, gives an empty code; so does a list without the KPP_PRN
    // column.
    if (row < 0 || row >= m_List.GetItemCount())
        return CString();
    // The code's column, wherever the list shows it.
    for (int c = 0; c < m_List.m_Columns.GetCount(); ++c)
        if (m_List.m_GenData.ExtractFieldName(m_List.m_Columns.GetColField(c)).CompareNoCase(CString("KPP_PRN")) == 0)
            return m_List.GetItemText(row, c);
    return CString();
}

void CDlgEktipotes::ExecuteMode(DWORD mode)
{
    CDlgEktRythm editor(this);
    editor.m_pConnection = m_pConnection;
    editor.m_nDlgMode = int(mode);
    // A new definition starts without a code even when a row is focused, so the editor does not
    // take over the current row's key.
    editor.m_strKppPrn = mode == 1 ? CString() : CurrentCode();
    // Mode 1 takes message 40, 2 takes 41, 4 takes 39 and the rest, here 8, takes 42. Except for a
    // new definition, the code is appended to the text.
    const UINT message = mode == 1 ? 40 : mode == 2 ? 41 : mode == 4 ? 39 : 42;
    CString caption = m_GenData.GetMessageStr(message, CString()).strPrompt;
    if (mode != 1)
        caption += editor.m_strKppPrn;
    editor.m_strCaption = caption;
    editor.DoModal();
    m_List.LoadItems();
}

void CDlgEktipotes::OnOpen()
{
    if (m_List.GetItemCount() > 0)
        ExecuteMode(4);
}

void CDlgEktipotes::OnDelete()
{
    if (m_List.GetItemCount() > 0)
        ExecuteMode(2);
}

void CDlgEktipotes::OnPrint()
{
    m_List.Print();
}

void CDlgEktipotes::OnFind()
{
    if (CXToolBar* bar = GetToolBar())
        bar->SelectFindEdit();
}

// The base version is not called, so the list stays open behind the viewer.
void CDlgEktipotes::OnOK()
{
    // Enter views the current definition.
    if (m_List.GetItemCount() > 0)
        ExecuteMode(8);
}
