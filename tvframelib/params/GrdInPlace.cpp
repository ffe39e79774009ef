// The dialog editors of the editable list and their F8 codes (see GrdInPlace.h).
#include "tvframelib/params/GrdInPlace.h"

#include "tvframelib/controls/ControlMessages.h"
#include "tvframelib/core/GRDate.h"
#include "tvframelib/core/StringEx.h"
#include "tvframelib/data/GenData.h"
#include "tvframelib/data/TVSession.h"
#include "tvframelib/frame/FrameResource.h"
#include "tvframelib/lists/XListCtrl.h"

#include "platform/mfc/KeyInput.h"
#include "platform/mfc/Menu.h"
#include "platform/rc/Resources.h"

#include <QtCore/QRegularExpression>

#include <cstdlib>

namespace {

// The library's resource module that holds the editors' templates.
const char* const kEditorsModule = "TVFrameLibGrdInPlace";

// The system colour of an inactive caption's text (the filter entry's background).
constexpr int COLOR_INACTIVECAPTIONTEXT = 19;

// The scan code of the Down arrow key.
constexpr BYTE kDownScanCode = 0x50;

// Resize flags of a control that grows with the dialog in both directions.
constexpr DWORD kGrowBoth = 3;

// A table name as the program's definitions give it: a plain identifier, nothing that could
// change what the statement does.
bool IsPlainIdentifier(const CString& name)
{
    // The pattern is built once and reused. It takes one letter or underscore and up to 127 more
    // letters, digits or underscores, so "PRM_1" passes while "1PRM", "dbo.PRM" and an empty name
    // fail.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,127}$"));
    return identifier.match(name.qt()).hasMatch();
}

} // namespace

// ---- the F8 codes ------------------------------------------------------------------------------

CGrdPopUpCodes::~CGrdPopUpCodes()
{
    m_arrPopUpMsgs.clear();
    m_pConnection = nullptr;
}

// Runs again on each F8 through InitPopUpMessages, so a change of the session's group or
// connection is picked up by the next menu.
void CGrdPopUpCodes::InitMainFrameVars()
{
    m_strUserGroup = CTVSession::m_strUserGroup;
    m_pConnection = CTVSession::m_ptrConnection;
}

// Only appends to m_arrPopUpMsgs. The caller empties the list first, as ShowPopUpCodes does, or
// the rows of an earlier call would show twice.
void CGrdPopUpCodes::InitPopUpMessages(CWnd* owner)
{
    if (!owner || m_strPopUpTable.IsEmpty())
        return;
    InitMainFrameVars();
    if (!m_pConnection)
        return;
    // Trimmed because the identifier check allows no blanks: " CODES " has to pass as "CODES".
    const CString table = CString(m_strPopUpTable).Trim();
    if (!IsPlainIdentifier(table))
        return;
    CGenData data;
    data.SetConnectionPtr(m_pConnection);
    if (!data.ExistsTable(table))
        return;
    CString sql;
    // A table name cannot be a query parameter, so it becomes part of the statement's text. That
    // is why both the identifier check and ExistsTable must come before this line.
    sql.Format("SELECT MENU_ID, MENU_PER, USER_GROUP FROM dbo.%s ORDER BY MENU_ORDER ", table.qt().toUtf8().constData());
    if (!data.ADOOpenRecordset(sql, adOpenKeyset, adUseClient, adCmdText, TRUE))
        return;
    while (!data.ADOIsEOF()) {
        CString group = data.GetStrField(CString("USER_GROUP"));
        // A fixed-width column pads its values with blanks: "ADM  " has to equal the group "ADM",
        // and a group of blanks only has to count as empty, which offers the row to every group.
        group.TrimRight();
        if (group.IsEmpty() || group == m_strUserGroup)
            m_arrPopUpMsgs.push_back({data.GetIntField(CString("MENU_ID")), data.GetStrField(CString("MENU_PER"))});
        data.ADOMoveNext();
    }
    data.ADOCloseRecordset();
}

int CGrdPopUpCodes::GetPrintOutMode(CWnd* anchor, CWnd* owner)
{
    CMenu menu;
    menu.CreatePopupMenu();
    int position = 0;
    for (const POPUP_MSG& entry : m_arrPopUpMsgs) {
        CString text;
        // The digit after the ampersand is the item's shortcut key: the first entry reads "&1
        // text" and is picked with 1. Only one character can follow the ampersand as the key, so
        // the tenth entry, "&10 text", answers to 1 as well.
        text.Format("&%d ", ++position);
        menu.AppendMenu(MF_STRING, static_cast<UINT_PTR>(entry.nID), text + entry.strText);
    }
    CRect corner;
    anchor->GetClientRect(&corner);
    // TrackPopupMenu takes screen coordinates, so the client rectangle is converted before its
    // lower right corner is used.
    anchor->ClientToScreen(&corner);
    // A Down arrow waiting for the menu's loop opens it with its first item highlighted.
    keybd_event(VK_DOWN, kDownScanCode, 0, 0);
    keybd_event(VK_DOWN, kDownScanCode, KEYEVENTF_KEYUP, 0);
    // TPM_RETURNCMD is not given, so the choice reaches the owner as a WM_COMMAND with the entry's
    // nID, and this method's 0 says nothing about what was chosen.
    menu.TrackPopupMenu(TPM_RIGHTBUTTON, corner.right, corner.bottom, owner);
    menu.DestroyMenu();
    return 0;
}

void CGrdPopUpCodes::ShowPopUpCodes(CWnd* anchor, CWnd* owner)
{
    // Emptied before the refill, because InitPopUpMessages can return early; the list then stays
    // empty and no menu of an earlier table or group appears.
    m_arrPopUpMsgs.clear();
    InitPopUpMessages(owner);
    if (!m_arrPopUpMsgs.empty() && anchor && anchor->GetSafeHwnd())
        GetPrintOutMode(anchor, owner);
}

// SendMessage returns only after the owner has handled the message. The field name is a pointer
// into the caller's string, so an owner that needs it later has to copy it.
void CGrdPopUpCodes::HandOffField(CWnd* editor, CWnd* owner, const CString& field)
{
    if (owner)
        owner->SendMessage(WM_GRD_FIELDKEY, reinterpret_cast<WPARAM>(editor->GetSafeHwnd()), reinterpret_cast<LPARAM>(field.GetString()));
}

// ---- the common base ---------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CGrdInPlaceCommon, CMDIDialog)

BEGIN_MESSAGE_MAP(CGrdInPlaceCommon, CMDIDialog)
    ON_COMMAND(ID_TARVO_F10, OnTarvoF10)
    ON_COMMAND(ID_TARVO_F8, OnTarvoF8)
END_MESSAGE_MAP()

CGrdInPlaceCommon::CGrdInPlaceCommon(UINT templateId, CWnd* list)
    : CMDIDialog(templateId, list), m_pList(list)
{
}

CGrdInPlaceCommon::~CGrdInPlaceCommon() = default;

const tv::rc::DialogTemplate* CGrdInPlaceCommon::EditorTemplate(UINT id)
{
    const tv::rc::Module* module = tv::rc::ModuleOf(tv::rc::FindModule(QString::fromLatin1(kEditorsModule)));
    if (!module)
        return nullptr;
    // An id that the module does not hold answers null just like a missing module, so DoModal
    // handles both cases the same way.
    const auto found = module->dialogs.find(tv::rc::Key(id));
    return found == module->dialogs.end() ? nullptr : &found->second;
}

INT_PTR CGrdInPlaceCommon::DoModal()
{
    // The template has to be set before the base class runs the dialog. When none is found, the
    // base runs with the template id given to the constructor.
    if (const tv::rc::DialogTemplate* own = EditorTemplate(GetTemplateID()))
        InitModalIndirect(own, m_pList);
    return CMDIDialog::DoModal();
}

BOOL CGrdInPlaceCommon::OnInitDialog()
{
    CMDIDialog::OnInitDialog();
    // A TRUE left over from an earlier run would make CtrlLostFocus consent at once, without
    // storing the value or closing the dialog.
    m_bClosing = FALSE;
    CreateAccelerators(IDR_TV_ACCEL_F8);
    SetAutoMenu(FALSE);
    return TRUE;
}

void CGrdInPlaceCommon::PlaceOverCell()
{
    // SWP_NOZORDER makes the null insert-after window irrelevant. A cell of 100 by 20 gives a
    // window of 100 by 30.
    SetWindowPos(nullptr, m_rcCell.left, m_rcCell.top, m_rcCell.Width(), m_rcCell.Height() + 10, SWP_NOZORDER | SWP_SHOWWINDOW);
}

BOOL CGrdInPlaceCommon::AskList(CWnd* control, BOOL forward)
{
    if (!m_pList)
        return TRUE;
    const HWND window = control ? control->GetSafeHwnd() : nullptr;
    return m_pList->SendMessage(WM_CTRLLOSTFOCUS, reinterpret_cast<WPARAM>(window), forward) ? TRUE : FALSE;
}

void CGrdInPlaceCommon::OnTarvoF8()
{
    ShowPopUpCodes(this, m_pOwnerWnd);
}

void CGrdInPlaceCommon::OnTarvoF10()
{
    HandOffField(this, m_pOwnerWnd, m_strField);
}

// ---- the choice editor ---------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CGrdInPlaceCombo, CGrdInPlaceCommon)

CGrdInPlaceCombo::CGrdInPlaceCombo(CWnd* list) : CGrdInPlaceCommon(IDD_GRD_COMBO, list) {}

void CGrdInPlaceCombo::DoDataExchange(CDataExchange* dx)
{
    CGrdInPlaceCommon::DoDataExchange(dx);
    // Data exchange can run more than once in a dialog's life, but a control can be subclassed
    // only once, so it is attached on the first pass.
    if (!m_cbCombo.GetSafeHwnd())
        m_cbCombo.SubclassDlgItem(IDC_GRD_COMBO, this);
}

// While the dialog is open the answer is the selected item, and with nothing selected it is empty
// rather than m_strData.
CString CGrdInPlaceCombo::GetCtrlData()
{
    if (!m_cbCombo.GetSafeHwnd())
        return m_strData;
    CString text;
    const int selected = m_cbCombo.GetCurSel();
    if (selected >= 0)
        m_cbCombo.GetLBText(selected, text);
    return text;
}

BOOL CGrdInPlaceCombo::OnInitDialog()
{
    CGrdInPlaceCommon::OnInitDialog();
    // Registered before PlaceOverCell changes the window's size, so that the combo box can follow
    // it to the size of the cell.
    AddToResizeMap(IDC_GRD_COMBO, kGrowBoth);
    InitResizing(FALSE, FALSE, WS_CLIPCHILDREN);
    PlaceOverCell();
    if (m_pList)
        m_pList->SendMessage(WM_XLIST_INITDLG, reinterpret_cast<WPARAM>(GetSafeHwnd()), 0);
    // Must come after the list's turn above, since only items already in the box can be found. A
    // value that is not among them gives -1, which leaves nothing selected, and CtrlLostFocus then
    // refuses to leave until an item is picked.
    m_cbCombo.SetCurSel(m_cbCombo.FindStringExact(-1, m_strData.GetString()));
    return TRUE;
}

BOOL CGrdInPlaceCombo::CtrlLostFocus(CWnd* control, BOOL forward)
{
    if (m_bClosing)
        return TRUE;
    m_bForward = forward;
    const int selected = m_cbCombo.GetCurSel();
    if (selected < 0)
        return FALSE;
    // Stored before OnOK, because GetCtrlData answers m_strData once the window is gone.
    m_cbCombo.GetLBText(selected, m_strData);
    if (!AskList(control, forward))
        return FALSE;
    CMDIDialog::OnOK();
    return TRUE;
}

// ---- the text editor -----------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CGrdInPlaceEdit, CGrdInPlaceCommon)

CGrdInPlaceEdit::CGrdInPlaceEdit(CWnd* list) : CGrdInPlaceCommon(IDD_GRD_EDIT, list) {}

void CGrdInPlaceEdit::DoDataExchange(CDataExchange* dx)
{
    CGrdInPlaceCommon::DoDataExchange(dx);
    if (!m_edEdit.GetSafeHwnd())
        m_edEdit.SubclassDlgItem(IDC_GRD_EDIT, this);
}

CString CGrdInPlaceEdit::GetCtrlData()
{
    if (!m_edEdit.GetSafeHwnd())
        return m_strData;
    CString text;
    m_edEdit.GetWindowText(text);
    return text;
}

// A number or a date goes through the edit's own setter. The mode matters only for an empty date,
// and `data` is taken by reference because the branch without a mask rewrites it.
void CGrdInPlaceEdit::LoadValue(CXEdit& edit, CString& data, BOOL number, BOOL date, int mode)
{
    if (number) {
        const CString mask = CString(edit.GetOriginalMask()).TrimRight();
        double value = 0;
        if (mask.IsEmpty()) {
            data = CStringEx::ConvPict2USA(data, 0, 0);
            // atof needs the plain form made above, with a point as the decimal sign: "12.5" gives
            // 12.5, and text that does not start with a number gives 0.
            value = std::atof(data.qt().toLatin1().constData());
        } else {
            value = CStringEx::UnTransform(data, mask, 1, 1);
        }
        edit.SetNumber(value);
    }
    if (date) {
        const SYSTEMTIME day = CGRDate::CTOD(data);
        // An empty date leaves the edit as it is, except in mode 4, which clears its text.
        if (!CGRDate::IsEmpty(day))
            edit.SetDateTime(day);
        else if (mode == 4)
            edit.SetWindowTextA(CString());
    }
    if (!number && !date)
        edit.SetWindowTextA(data);
}

BOOL CGrdInPlaceEdit::OnInitDialog()
{
    CGrdInPlaceCommon::OnInitDialog();
    AddToResizeMap(IDC_GRD_EDIT, kGrowBoth);
    InitResizing(FALSE, FALSE, WS_CLIPCHILDREN);
    PlaceOverCell();
    if (m_bFilter) {
        m_edEdit.SetColors(RGB(0, 0, 0), GetSysColor(COLOR_INACTIVECAPTIONTEXT));
        // A number or date filter does not show the value handed in; only a text filter starts
        // with it.
        if (!m_bNumber && !m_bDate)
            m_edEdit.SetWindowTextA(m_strData);
        return TRUE;
    }
    if (m_pList)
        m_pList->SendMessage(WM_XLIST_INITDLG, reinterpret_cast<WPARAM>(GetSafeHwnd()), 0);
    // LoadValue reads the edit's mask to interpret a number, so the list gets its turn on the
    // editor first; a mask set after this call would come too late.
    LoadValue(m_edEdit, m_strData, m_bNumber, m_bDate, m_nMode);
    return TRUE;
}

BOOL CGrdInPlaceEdit::CtrlLostFocus(CWnd* control, BOOL forward)
{
    if (m_bClosing)
        return TRUE;
    m_bForward = forward;
    m_edEdit.GetWindowText(m_strData);
    // A filter entry closes without asking the list. Otherwise a refusal keeps the dialog open
    // with the text still in the edit.
    if (!m_bFilter && !AskList(control, forward))
        return FALSE;
    CMDIDialog::OnOK();
    return TRUE;
}
