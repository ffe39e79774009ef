// CADODialog: record mode and caption, rights, system menu, status texts, the validation chain
// of OK and Cancel, and the deletion of the current record.
#include "tvframelib/frame/ADODialog.h"

#include <QtGui/QPixmap>

#include "platform/mfc/MsgBox.h"
#include "tvframelib/data/TVSession.h"
#include "tvframelib/frame/RecordPrompts.h"
#include "tvframelib/frame/RightsEditor.h"

using tv::frame::CMenuRights;

IMPLEMENT_DYNAMIC(CADODialog, CMDIDialog)

namespace {

// The system-menu items: command, catalogue message and default label.
struct SysMenuItem {
    // Doubles as the number of the item's catalogue message; 0 marks the separator.
    UINT command;
    const char* label;
};
constexpr SysMenuItem kSysMenu[] = {
    {SC_RESTORE, "&Επαναφορά"},
    {SC_MOVE, "&Μετακίνηση"},
    {SC_SIZE, "&Αλλαγή μεγέθους"},
    {SC_MINIMIZE, "Ε&λαχιστοποίηση"},
    {SC_MAXIMIZE, "Με&γιστοποίηση"},
    {0, nullptr},
    {SC_CLOSE, "&Κλείσιμο\tAlt+F4"},
};

// An empty catalogue label falls back to the default text, so a message that is missing its label
// never leaves a menu item blank.
CString CatalogueLabel(UINT number, const char* defaultText)
{
    const CString label = CTVSession::m_GenMsgs.GetMessageStr(number, CString(defaultText)).strLabel;
    return label.IsEmpty() ? CString(defaultText) : label;
}

// Every command id of `menu` and its sub-menus.
void CollectMenuCommands(CMenu* menu, std::vector<UINT>& ids)
{
    if (!menu)
        return;
    for (int i = 0; i < menu->GetMenuItemCount(); ++i) {
        const UINT id = menu->GetMenuItemID(i);
        // GetMenuItemID gives -1 for an item that opens a sub-menu and 0 for a separator, so the
        // first is searched in turn and the second is dropped.
        if (id == static_cast<UINT>(-1))
            CollectMenuCommands(menu->GetSubMenu(i), ids);
        else if (id != 0)
            ids.push_back(id);
    }
}

} // namespace

BEGIN_MESSAGE_MAP(CADODialog, CMDIDialog)
    ON_WM_DESTROY()
    ON_WM_PAINT()
    ON_WM_SYSCOMMAND()
END_MESSAGE_MAP()

CADODialog::CADODialog()
{
    Construct();
}

CADODialog::CADODialog(LPCTSTR templateName, CWnd* parent) : CMDIDialog(templateName, parent)
{
    Construct();
}

CADODialog::CADODialog(UINT templateId, CWnd* parent) : CMDIDialog(templateId, parent)
{
    Construct();
}

// Shared by the three constructors, so that however the dialog is made its own message lookups use
// the same group.
void CADODialog::Construct()
{
    m_GenData.SetMsgGroup(CString("GENERAL"));
}

CADODialog::~CADODialog()
{
    m_strList.RemoveAll();
    m_obList.RemoveAll();
    // An exception must not leave a destructor, as that would end the program.
    try {
        if (m_pRecordset && m_pRecordset->GetState() != adStateClosed)
            m_pRecordset->Close();
    } catch (const _com_error&) {
        // closing a broken recordset has nothing left to save
    }
    m_pRecordset = nullptr;
    m_pConnection = nullptr;
    if (GetSafeHwnd())
        DestroyWindow();
}

CADODialog& CADODialog::operator=(const CADODialog& other)
{
    if (this == &other)
        return *this;
    // The connection and recordset are copied as pointers, so both dialogs then work on the same
    // COM objects. m_GenData, the two lists and m_bStored are not copied.
    CMDIDialog::operator=(other);
    m_pConnection = other.m_pConnection;
    m_pRecordset = other.m_pRecordset;
    m_strConnection = other.m_strConnection;
    m_strRecordSource = other.m_strRecordSource;
    m_strDialogName = other.m_strDialogName;
    m_bFirstPaint = other.m_bFirstPaint;
    m_bCheckRights = other.m_bCheckRights;
    m_nEntityCode = other.m_nEntityCode;
    m_nLastAnswer = other.m_nLastAnswer;
    m_bConfirm = other.m_bConfirm;
    m_recordSourceParams = other.m_recordSourceParams;
    return *this;
}

// ---- texts -------------------------------------------------------------------------------------

CString CADODialog::GetDlgMode() const
{
    return tv::frame::ModeText(m_nDlgMode);
}

// Works from the present window text, so a second call would append the mode again; OnInitDialog
// calls it once per opening. Without a mode bit the caption stays as it is.
void CADODialog::FormatCaption()
{
    if ((m_nDlgMode & (TV_MODE_NEW | TV_MODE_DELETE | TV_MODE_MODIFY | TV_MODE_VIEW)) == 0)
        return;
    CString caption;
    GetWindowText(caption);
    CString text;
    text.Format("%s < %s >", caption.GetString(), GetDlgMode().GetString());
    SetWindowText(text);
    m_strDefCaption = text;
}

CString CADODialog::GetStatusText(UINT id, CString defaultText)
{
    if (id > 10) {
        // Both records need names of their own, because the loop below takes the addresses of
        // their strings.
        const CGenData::MSG_REC own = m_GenData.GetMessageStr(id, CString());
        const CGenData::MSG_REC session = CTVSession::m_GenMsgs.GetMessageStr(id, CString());
        // The first text that is not empty wins: the dialog's own status, its own prompt, then the
        // session's in the same order. Ids up to 10 skip both catalogues and go straight to the
        // base class.
        for (const CString* text : {&own.strStatus, &own.strPrompt, &session.strStatus, &session.strPrompt}) {
            if (!text->IsEmpty())
                return *text;
        }
    }
    return CMDIDialog::GetStatusText(id, defaultText);
}

CString CADODialog::GetTipText(UINT id)
{
    if (id > 10) {
        const CString own = m_GenData.GetMessageStr(id, CString()).strToolTip;
        if (!own.IsEmpty())
            return own;
        const CString session = CTVSession::m_GenMsgs.GetMessageStr(id, CString()).strToolTip;
        if (!session.IsEmpty())
            return session;
    }
    return CMDIDialog::GetTipText(id);
}

CString CADODialog::GetEditText(int id)
{
    CString text;
    if (CWnd* control = GetDlgItem(id))
        control->GetWindowText(text);
    return text;
}

CString CADODialog::GetField(CString name)
{
    return m_GenData.GetStrField(name, 0);
}

void CADODialog::FillAndSetEditStyle(int controlId, CString fieldName, BOOL disable)
{
    FillAndSetEditStyle(GetDlgItem(controlId), fieldName, disable);
}

void CADODialog::FillAndSetEditStyle(CWnd* control, CString fieldName, BOOL disable)
{
    if (control && control->GetSafeHwnd())
        tv::frame::FillControl(control, GetField(fieldName), disable);
}

// With one dot the part after it is taken: "A.B" gives "B". "A..C" has an empty middle part and
// comes back whole, as does a name without a dot.
CString CADODialog::ExtractFieldName(CString name)
{
    const int first = name.Find(u'.');
    if (first < 0)
        return name;
    const int second = name.Find(u'.', first + 1);
    const CString part = second < 0 ? name.Mid(first + 1) : name.Mid(first + 1, second - first - 1);
    return part.IsEmpty() ? name : part;
}

CString CADODialog::GetProviderError()
{
    if (!m_pConnection)
        return CString();
    // Passed on at each call, because m_pConnection is public and can be set or changed after
    // construction.
    m_GenData.SetConnectionPtr(m_pConnection);
    return m_GenData.GetProviderError();
}

CString CADODialog::GetComError(const _com_error& error)
{
    return m_GenData.GetComError(error);
}

void CADODialog::ShowComError(const _com_error& error)
{
    tv::frame::ShowError(this, m_GenData, m_pConnection, error);
}

// ---- initialisation, rights and system menu ------------------------------------------------------

BOOL CADODialog::OnInitDialog()
{
    if (!CMDIDialog::OnInitDialog())
        return FALSE;
    // Arms the self-close in OnPaint again, so a dialog object opened a second time in delete mode
    // also asks.
    m_bFirstPaint = TRUE;
    UpdateSysMenu();
    FormatCaption();
    // Must be set before the window is created; when it is FALSE neither the command nor the tab
    // rights are looked at.
    if (m_bCheckRights) {
        MenuSecurity(this, GetMenu(), GetOpeningCommand(), m_nEntityCode);
        TabSecurity(this, GetOpeningCommand());
    }
    return TRUE;
}

void CADODialog::MenuSecurity(CADODialog* dialog, CMenu*, DWORD menuId, int entity)
{
    if (!dialog)
        return;
    // The rights are read over this dialog's connection but applied to `dialog`, which may be
    // another one.
    const MenuRightsResult rights = CMenuRights::ReadForWindow(entity, menuId, m_pConnection);
    switch (rights.kind) {
    case MenuRightsResult::Exempt:
        return;
    case MenuRightsResult::Denied:
        for (UINT command : rights.commands)
            dialog->DisableCommand(command, TRUE);
        return;
    case MenuRightsResult::DenyAll:
        // The commands are disabled before the message box, so they are already denied while the
        // message is up.
        dialog->DenyAllCommands();
        if (!rights.error.IsEmpty())
            dialog->MessageBox(rights.error, CString(), MB_OK);
        return;
    }
}

// Gathers ids from the record commands, the menu, the toolbar and the child buttons, then disables
// them in one pass. An id found in several places is simply disabled more than once.
void CADODialog::DenyAllCommands()
{
    std::vector<UINT> ids = CMenuRights::RecordCommands();
    CollectMenuCommands(GetMenu(), ids);
    if (CToolBar* bar = GetToolBar(); bar && bar->GetSafeHwnd()) {
        for (int i = 0; i < bar->GetCount(); ++i)
            ids.push_back(bar->GetItemID(i));
    }
    // Buttons are found by window class, which catches those whose id is in no menu or toolbar.
    // Only direct children are visited.
    for (CWnd* child = GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
        if (child->GetClassName().CompareNoCase(CString("Button")) == 0)
            ids.push_back(static_cast<UINT>(child->GetDlgCtrlID()));
    }
    for (UINT id : ids) {
        // OK and Cancel stay, so that the user can still leave the dialog. Id 0 is no command, and
        // the last two are the ids of the bar windows themselves.
        const bool keep = id == 0 || id == IDOK || id == IDCANCEL || id == AFX_IDW_TOOLBAR || id == AFX_IDW_STATUS_BAR;
        if (!keep)
            DisableCommand(id, TRUE);
    }
}

void CADODialog::TabSecurity(CADODialog*, DWORD) {}

void CADODialog::OnSecurity()
{
    if (!GetMenu())
        return;
    tv::frame::RightsRequest request;
    request.connection = m_pConnection;
    request.menu = GetMenu();
    GetWindowText(request.caption);
    request.menuId = GetOpeningCommand();
    request.entityCode = m_nEntityCode;
    tv::frame::RunRightsEditor(request);
}

void CADODialog::UpdateSysMenu()
{
    const CString rightsLabel = CatalogueLabel(ID_TV_SECURITY, "&Ορισμός Δικαιωμάτων");
    // FALSE asks Windows for this window's own copy of the system menu, so the changes below do
    // not touch other windows.
    CMenu* menu = GetSystemMenu(FALSE);
    if (rightsLabel.IsEmpty() || !menu)
        return;
    // Position 0 is deleted each time, because the remaining items move up.
    while (menu->GetMenuItemCount() > 0)
        menu->DeleteMenu(0, MF_BYPOSITION);
    for (const SysMenuItem& item : kSysMenu) {
        if (item.command == 0)
            menu->AppendMenu(MF_SEPARATOR);
        else
            menu->AppendMenu(MF_STRING, item.command, CatalogueLabel(item.command, item.label));
    }
    // The rights item belongs to the administrators' groups, not to a user name.
    if (CMenuRights::IsExemptGroup(m_strUserGroup)) {
        menu->AppendMenu(MF_SEPARATOR);
        menu->AppendMenu(MF_STRING, ID_TV_SECURITY, rightsLabel);
    }
}

void CADODialog::OnSysCommand(UINT id, LPARAM lParam)
{
    // 16 to 31 is a single command value with any low four bits, which Windows uses for itself in
    // WM_SYSCOMMAND. The standard commands such as SC_CLOSE lie far above and go to the base
    // class.
    if (id >= 16 && id <= 31) {
        OnSecurity();
        return;
    }
    CMDIDialog::OnSysCommand(id, lParam);
}

void CADODialog::ExecuteMode(DWORD) {}

// ---- OK, Cancel and the validation chain -----------------------------------------------------------

void CADODialog::OnOK()
{
    if (!Validate(CString(), CString()))
        return;
    // A question answered No stored nothing: the run does not end as a success.
    if (m_nLastAnswer == IDNO)
        CMDIDialog::OnCancel();
    else
        CMDIDialog::OnOK();
}

void CADODialog::OnCancel()
{
    m_bClosing = TRUE;
    // A minimised dialog is restored first, so the user sees the record that the question is
    // about.
    if (IsWndInserted() && IsIconic())
        ShowWindow(SW_RESTORE);
    if (!Validate(CString(), CString())) {
        m_bClosing = FALSE;
        return;
    }
    // What the closing stored or deleted ends the run as a success.
    if (m_bStored)
        CMDIDialog::OnOK();
    else
        CMDIDialog::OnCancel();
}

// Decides whether the dialog may close, and leaves in m_nLastAnswer and m_bStored how it ended,
// which OnOK and OnCancel read afterwards. View is tested first, then new and modify, then delete,
// so with several bits set the earlier test wins.
BOOL CADODialog::Validate(CString savePrompt, CString deletePrompt)
{
    // Both results are cleared first; otherwise the outcome of an earlier attempt that left the
    // dialog open could decide how this one ends.
    m_nLastAnswer = 0;
    m_bStored = FALSE;
    if (m_nDlgMode & TV_MODE_VIEW)
        return TRUE;
    BOOL result = TRUE;
    if (m_nDlgMode & (TV_MODE_NEW | TV_MODE_MODIFY)) {
        // Takes the focus away before IsModified is asked, so that a control still being edited
        // can finish its input.
        KillFocusOfFocusWindow();
        result = IsModified() ? DoSave(savePrompt) : TRUE;
    } else if (m_nDlgMode & TV_MODE_DELETE) {
        result = DoDelete(deletePrompt);
    }
    m_bClosing = result;
    return result;
}

// Turns the answer into "may close". Yes closes only if UpdateRecord succeeds, No in modify mode
// closes without storing, and No in new mode closes once the new record is deleted.
BOOL CADODialog::DoSave(CString prompt)
{
    UINT answer = static_cast<UINT>(tv::frame::AskSave(this, m_nDlgMode, m_bConfirm, prompt));
    m_nLastAnswer = answer;
    // An override sees every answer, No and Cancel included, and can keep the dialog open for any
    // of them before something is written or deleted.
    if (!IsValidSave(answer))
        return FALSE;
    if (answer == IDYES) {
        if (UpdateRecord())
            m_bStored = TRUE;
        else
            answer = IDCANCEL;
    } else if (answer == IDNO && (m_nDlgMode & TV_MODE_NEW)) {
        if (!DeleteNewRecord())
            return FALSE;
    }
    return answer != IDCANCEL;
}

BOOL CADODialog::DoDelete(CString prompt)
{
    // Declining still returns TRUE: the dialog closes, and as m_bStored is FALSE, OnCancel ends
    // the run as cancelled. Only a failed delete keeps it open.
    if (!tv::frame::AskDelete(this, m_bConfirm, prompt)) {
        m_nLastAnswer = IDNO;
        return TRUE;
    }
    if (!DeleteRecord())
        return FALSE;
    m_bStored = TRUE;
    return TRUE;
}

BOOL CADODialog::IsValidSave(UINT)
{
    return TRUE;
}

// The base has no fields to write. An override must return FALSE when the write fails, since
// DoSave sets m_bStored on TRUE.
BOOL CADODialog::UpdateRecord()
{
    return TRUE;
}

BOOL CADODialog::ValidDelete()
{
    // Moves the control values into the members, so that an override calling this first can check
    // current data.
    UpdateData(TRUE);
    return TRUE;
}

// Goes through DeleteRecord, so ValidDelete is asked here too, and its refusal keeps the dialog
// open after a No.
BOOL CADODialog::DeleteNewRecord()
{
    return DeleteRecord();
}

// ---- deleting -------------------------------------------------------------------------------------------

BOOL CADODialog::DeleteRecord()
{
    if (!ValidDelete())
        return FALSE;
    // The callback brings a COM error back to this dialog, which shows it over its own window; the
    // caller sees only FALSE.
    return tv::frame::DeleteCurrentRecord(m_pConnection, m_pRecordset, m_strRecordSource, m_recordSourceParams,
                                          [this](const _com_error& error) { ShowComError(error); });
}

// ---- window life ---------------------------------------------------------------------------------------------

void CADODialog::OnPaint()
{
    CMDIDialog::OnPaint();
    // Only a pure delete mode closes itself. The flag is cleared before posting, so later paints
    // do not ask again, even when the delete failed and the dialog stayed. Posting instead of
    // sending lets this paint finish before the question appears.
    if (m_bFirstPaint && (m_nDlgMode & TV_MODE_DELETE) && !(m_nDlgMode & (TV_MODE_NEW | TV_MODE_MODIFY | TV_MODE_VIEW))) {
        m_bFirstPaint = FALSE;
        PostMessage(WM_CLOSE);
    }
}

void CADODialog::OnDestroy()
{
    CMDIDialog::OnDestroy();
}
