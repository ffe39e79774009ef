// Saved screen criteria (see ScreenSerializer.h).
#include "tvframelib/cards/ScreenSerializer.h"

#include "tvframelib/controls/XEdit.h"
#include "tvframelib/controls/XInputBox.h"
#include "tvframelib/controls/XTabCtrl.h"
#include "tvframelib/controls/XToolBar.h"
#include "tvframelib/core/GRDate.h"
#include "tvframelib/data/ADOCommand.h"
#include "tvframelib/data/GenData.h"
#include "tvframelib/data/TVSession.h"
#include "tvframelib/frame/FrameResource.h"
#include "tvframelib/frame/MDIDialog.h"
#include "tvframelib/cards/TabDlg.h"
#include "tvframelib/params/GetPrmCtrl.h"

#include "platform/mfc/Controls.h"
#include "platform/mfc/MsgBox.h"
#include "platform/win32/Clock.h"
#include "platform/win32/OleDateTime.h"

#include <vector>

IMPLEMENT_DYNAMIC(CScreenSerializer, CTVHookWnd)

namespace {

// The longest value a line keeps.
constexpr int kMaxValue = 7599;
constexpr UINT kKeyW = 'W';
constexpr UINT kKeyE = 'E';

// Classes that have no run-time class of their own: windows of these are never integrated.
const char* const kGenericClasses[] = {"CMDIDialog", "CADODialog", "CTabDlg", "CApEkCommon", "CPeEkCommon", "CStEkCommon"};

CString RuntimeClassName(const CObject* object)
{
    const CRuntimeClass* cls = object ? object->GetRuntimeClass() : nullptr;
    return cls ? CString(cls->m_lpszClassName) : CString();
}

// Runs a statement whose only values are numbers written by the program; raises _com_error.
void Run(const _ConnectionPtr& connection, const CString& sql)
{
    connection->Execute(_bstr_t(sql), nullptr, static_cast<long>(adCmdText) | static_cast<long>(adExecuteNoRecords));
}

// An open, updatable recordset over `sql`; raises _com_error.
_RecordsetPtr OpenRows(const _ConnectionPtr& connection, const CString& sql, LockTypeEnum lock)
{
    _RecordsetPtr rs;
    rs.CreateInstance();
    rs->Open(_variant_t(_bstr_t(sql)), connection, adOpenStatic, lock, adCmdText);
    return rs;
}

CString FieldText(const _RecordsetPtr& rs, const char* name)
{
    const _variant_t v = rs->GetFields()->GetItem(_variant_t(_bstr_t(name)))->GetValue();
    if (v.IsNullOrEmpty())
        return CString();
    _variant_t t;
    t.ChangeType(VT_BSTR, &v);
    return CString(t.BstrText());
}

long FieldLong(const _RecordsetPtr& rs, const char* name)
{
    const _variant_t v = rs->GetFields()->GetItem(_variant_t(_bstr_t(name)))->GetValue();
    return v.IsNullOrEmpty() ? 0 : static_cast<long>(v);
}

void PutField(const _RecordsetPtr& rs, const char* name, const _variant_t& value)
{
    rs->GetFields()->GetItem(_variant_t(_bstr_t(name)))->PutValue(value);
}

// A transaction that rolls back unless committed.
class Transaction {
public:
    explicit Transaction(_ConnectionPtr connection) : m_connection(std::move(connection))
    {
        m_connection->BeginTrans();
        m_open = true;
    }
    ~Transaction()
    {
        if (!m_open)
            return;
        try {
            m_connection->RollbackTrans();
        } catch (const _com_error&) {
        }
    }
    BOOL Commit()
    {
        m_open = false;
        return SUCCEEDED(m_connection->CommitTrans()) ? TRUE : FALSE;
    }

private:
    _ConnectionPtr m_connection;
    bool m_open = false;
};

bool IsEditKind(CWnd* wnd) { return dynamic_cast<CEdit*>(wnd) != nullptr; }
bool IsComboKind(CWnd* wnd) { return dynamic_cast<CComboBox*>(wnd) != nullptr; }
bool IsButtonKind(CWnd* wnd) { return dynamic_cast<CButton*>(wnd) != nullptr; }

// Check boxes, radio buttons and their automatic and three-state forms.
bool IsStateButton(CWnd* wnd)
{
    const DWORD kind = wnd->GetStyle() & 0xFFFF;
    return kind == 3 || kind == 4 || kind == 5 || kind == 6 || kind == 9 || (kind & 0x2) != 0;
}

CString TabText(CXTabCtrl* tabs, int index)
{
    TCHAR buffer[65] = {};
    TCITEM item{};
    item.mask = TCIF_TEXT;
    item.pszText = buffer;
    item.cchTextMax = 64;
    tabs->GetItem(index, &item);
    return CString(buffer);
}

_ctrlinfo* AppendChild(_ctrlinfo* parent, _ctrlinfo* last, _ctrlinfo* node)
{
    node->pParent = parent;
    node->pPrev = last;
    if (last)
        last->pNext = node;
    else
        parent->pChild = node;
    return node;
}

} // namespace

CScreenSerializer::CScreenSerializer() = default;

CScreenSerializer::~CScreenSerializer()
{
    DelTree(m_pTree);
    m_pTree = nullptr;
}

// ---- integration ---------------------------------------------------------------------------------

CScreenSerializer* CScreenSerializer::IntegrateWindow(CWnd* wnd, CString className, CString classFlag)
{
    if (!wnd || !wnd->GetSafeHwnd())
        return nullptr;
    if (className.IsEmpty())
        className = RuntimeClassName(wnd);
    if (className.IsEmpty())
        return nullptr;
    for (const char* generic : kGenericClasses)
        if (className.CompareNoCase(CString(generic)) == 0)
            return nullptr;
    _ConnectionPtr connection = CTVSession::m_ptrConnection;
    if (!connection)
        return nullptr;

    long classId = 0;
    CGenData data;
    data.m_bShowErrors = FALSE;
    data.SetConnectionPtr(connection);
    CADOCommand command(CString("SELECT RN_CLASSES FROM dbo.TV_CLASSES WHERE CLASS_NAME = ? AND CLASS_FLAG = ?"), adCmdText);
    command.SetConnection(connection);
    command.AddParameter(CString("P1"), adVarChar, adParamInput, std::max(1, className.GetLength()), className);
    command.AddParameter(CString("P2"), adVarChar, adParamInput, std::max(1, classFlag.GetLength()), classFlag);
    if (data.ADOOpenCommandRecordset(&command) && !data.ADOIsEOF())
        classId = FieldLong(data.GetRecordsetPtr(), "RN_CLASSES");
    data.ADOCloseRecordset();
    if (classId <= 0)
        return nullptr;

    auto* serializer = new CScreenSerializer;
    serializer->m_bAutoDelete = TRUE;
    serializer->m_strClassName = className;
    serializer->m_strClassFlag = classFlag;
    serializer->m_nClassID = classId;
    serializer->IntegrateToolbar(wnd);
    serializer->HookWindow(wnd);
    ShowTabs(wnd);
    serializer->SerializeWindow(wnd);
    serializer->SerializeData(serializer->m_pTree, TRUE, TRUE);
    return serializer;
}

void CScreenSerializer::IntegrateToolbar(CWnd* wnd)
{
    auto* dialog = dynamic_cast<CMDIDialog*>(wnd);
    if (!dialog)
        return;
    dialog->SetXtraAccel(ID_CRIT_SAVE, kKeyW, TRUE, FALSE, FALSE);
    dialog->SetXtraAccel(ID_CRIT_SAVEAS, kKeyW, FALSE, FALSE, TRUE);
    dialog->SetXtraAccel(ID_CRIT_BROWSE, kKeyE, TRUE, FALSE, FALSE);
    for (UINT command : {ID_CRIT_SAVE, ID_CRIT_SAVEAS, ID_CRIT_BROWSE})
        dialog->SetEnabledCommand(command, TRUE);
    const COLORREF magenta = RGB(255, 0, 255);
    CXToolBar::AddToolBarBtn(dialog, TRUE, 0, CString(), 0, magenta);
    CXToolBar::AddToolBarBtn(dialog, TRUE, 0, CString(), 0, magenta);
    CXToolBar::AddToolBarBtn(dialog, FALSE, ID_CRIT_SAVE, CString(), IDB_CRIT_SAVE, magenta);
    CXToolBar::AddToolBarBtn(dialog, FALSE, ID_CRIT_SAVEAS, CString(), IDB_CRIT_SAVEAS, magenta);
    CXToolBar::AddToolBarBtn(dialog, TRUE, 0, CString(), 0, magenta);
    CXToolBar::AddToolBarBtn(dialog, FALSE, ID_CRIT_BROWSE, CString(), IDB_CRIT_BROWSE, magenta);
}

void CScreenSerializer::ShowTabs(CWnd* wnd)
{
    // Every page is selected once, so that its controls exist and its first-show work has run;
    // the tab that was current is selected again.
    auto* card = dynamic_cast<CTabDlg*>(wnd);
    if (card && card->m_wndTabCtrl.GetSafeHwnd()) {
        const int current = card->GetCurSelOfTab();
        for (int i = 0; i < card->m_wndTabCtrl.GetItemCount(); ++i) {
            card->SelectTab(i);
            if (CWnd* page = card->m_wndTabCtrl.GetTabPage(i))
                ShowTabs(page);
        }
        if (current >= 0)
            card->SelectTab(current);
    }
    // Tab controls of other windows show their pages the same way.
    for (CWnd* child = wnd->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
        auto* tabs = dynamic_cast<CXTabCtrl*>(child);
        if (!tabs || (card && tabs == &card->m_wndTabCtrl))
            continue;
        const int current = tabs->GetCurSel();
        for (int i = 0; i < tabs->GetItemCount(); ++i) {
            tabs->SelectTab(i, FALSE);
            if (CWnd* page = tabs->GetTabPage(i))
                ShowTabs(page);
        }
        if (current >= 0)
            tabs->SelectTab(current, FALSE);
    }
}

std::vector<std::pair<CTabDlg*, int>> CScreenSerializer::CurrentTabChain(CWnd* wnd)
{
    std::vector<std::pair<CTabDlg*, int>> chain;
    for (auto* card = dynamic_cast<CTabDlg*>(wnd); card && card->m_wndTabCtrl.GetSafeHwnd();) {
        const int current = card->GetCurSelOfTab();
        if (current < 0)
            break;
        chain.emplace_back(card, current);
        card = dynamic_cast<CTabDlg*>(card->m_wndTabCtrl.GetTabPage(current));
    }
    return chain;
}

LRESULT CScreenSerializer::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && lParam == 0) {
        switch (LOWORD(wParam)) {
        case ID_CRIT_SAVE:
            Save(FALSE);
            break;
        case ID_CRIT_SAVEAS:
            Save(TRUE);
            break;
        case ID_CRIT_BROWSE:
            Browse();
            break;
        default:
            break;
        }
    }
    return CTVHookWnd::WindowProc(message, wParam, lParam);
}

// ---- the control tree -----------------------------------------------------------------------------

_ctrlinfo* CScreenSerializer::BuildTree(CWnd* wnd)
{
    auto* root = new _ctrlinfo;
    root->pWnd = wnd;
    root->strRuntimeClass = RuntimeClassName(wnd);
    wnd->GetWindowText(root->strVal);
    ExtractWindows(root);
    return root;
}

BOOL CScreenSerializer::SerializeWindow(CWnd* wnd)
{
    DelTree(m_pTree);
    m_pTree = wnd ? BuildTree(wnd) : nullptr;
    return m_pTree ? TRUE : FALSE;
}

int CScreenSerializer::ExtractWindows(_ctrlinfo* parent)
{
    int count = 0;
    _ctrlinfo* last = nullptr;
    for (CWnd* child = parent->pWnd->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
        if (!child->GetSafeHwnd() || dynamic_cast<CToolBar*>(child))
            continue;
        auto* tabs = dynamic_cast<CXTabCtrl*>(child);
        const bool keep = dynamic_cast<CGetPrmCtrl*>(child) || IsEditKind(child) || IsComboKind(child) ||
                          (IsButtonKind(child) && IsStateButton(child)) || (tabs && tabs->GetItemCount() > 0);
        if (!keep)
            continue;
        auto* node = new _ctrlinfo;
        node->pWnd = child;
        node->nDepth = parent->nDepth + 1;
        node->nCtrlID = child->GetDlgCtrlID();
        node->strRuntimeClass = RuntimeClassName(child);
        last = AppendChild(parent, last, node);
        ++count;
        if (!tabs)
            continue;
        _ctrlinfo* lastPage = nullptr;
        for (int i = 0; i < tabs->GetItemCount(); ++i) {
            CWnd* page = tabs->GetTabPage(i);
            if (!page)
                continue;
            auto* pageNode = new _ctrlinfo;
            pageNode->pWnd = page;
            pageNode->nDepth = node->nDepth + 1;
            pageNode->nCtrlID = i;
            pageNode->strRuntimeClass = RuntimeClassName(page);
            pageNode->strVal = TabText(tabs, i);
            lastPage = AppendChild(node, lastPage, pageNode);
            ExtractWindows(pageNode);
        }
    }
    return count;
}

void CScreenSerializer::DelTree(_ctrlinfo* node)
{
    while (node) {
        _ctrlinfo* next = node->pNext;
        DelTree(node->pChild);
        delete node;
        node = next;
    }
}

// ---- values --------------------------------------------------------------------------------------

double CScreenSerializer::ValueNumber(const CString& text)
{
    return static_cast<const QString&>(text).trimmed().toDouble();
}

SYSTEMTIME CScreenSerializer::ValueDate(const CString& text)
{
    SYSTEMTIME st{};
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    const QByteArray bytes = static_cast<const QString&>(text).toLatin1();
    const int read = std::sscanf(bytes.constData(), "%4d-%2d-%2d %2d:%2d:%2d", &y, &mo, &d, &h, &mi, &s);
    if (read < 3)
        return st;
    st.wYear = static_cast<WORD>(y);
    st.wMonth = static_cast<WORD>(mo);
    st.wDay = static_cast<WORD>(d);
    if (read == 6) {
        st.wHour = static_cast<WORD>(h);
        st.wMinute = static_cast<WORD>(mi);
        st.wSecond = static_cast<WORD>(s);
    }
    return st;
}

void CScreenSerializer::ReadValue(_ctrlinfo* node)
{
    CWnd* wnd = node->pWnd;
    CString value;
    if (auto* lookup = dynamic_cast<CGetPrmCtrl*>(wnd)) {
        lookup->GetWindowTextA(value);
    } else if (auto* edit = dynamic_cast<CXEdit*>(wnd); edit && edit->Mask().IsNumeric()) {
        node->dVal = edit->GetNumber();
        value.Format("%f", node->dVal);
    } else if (edit && edit->Mask().IsDate()) {
        SYSTEMTIME st{};
        edit->GetDateTime(st);
        node->stVal = st;
        value.Format("%04d-%02d-%02d %02d:%02d:%02d", st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond);
    } else if (IsEditKind(wnd)) {
        wnd->GetWindowText(value);
    } else if (auto* combo = dynamic_cast<CComboBox*>(wnd)) {
        value.Format("%d", combo->GetCurSel());
    } else if (auto* button = dynamic_cast<CButton*>(wnd)) {
        value.Format("%u", static_cast<unsigned>(button->GetState() & 3));
    } else {
        wnd->GetWindowText(value);
    }
    node->strVal = value;
}

void CScreenSerializer::WriteValue(_ctrlinfo* node)
{
    CWnd* wnd = node->pWnd;
    if (auto* lookup = dynamic_cast<CGetPrmCtrl*>(wnd)) {
        lookup->SetWindowTextA(node->strVal);
    } else if (auto* edit = dynamic_cast<CXEdit*>(wnd); edit && edit->Mask().IsNumeric()) {
        edit->SetNumber(node->dVal);
    } else if (edit && edit->Mask().IsDate()) {
        const SYSTEMTIME& st = node->stVal;
        edit->SetDateTime(st.wYear ? COleDateTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond) : COleDateTime());
    } else if (IsEditKind(wnd)) {
        wnd->SetWindowText(node->strVal);
    } else if (auto* combo = dynamic_cast<CComboBox*>(wnd)) {
        combo->SetCurSel(static_cast<int>(ValueNumber(node->strVal)));
    } else if (auto* button = dynamic_cast<CButton*>(wnd)) {
        button->SetCheck(static_cast<int>(ValueNumber(node->strVal)) & 3);
    } else {
        wnd->SetWindowText(node->strVal);
    }
}

void CScreenSerializer::SerializeData(_ctrlinfo* node, BOOL read, BOOL initial)
{
    for (; node; node = node->pNext) {
        if (node->pChild) {
            SerializeData(node->pChild, read, initial);
            continue;
        }
        if (!node->pWnd || !::IsWindow(node->pWnd->GetSafeHwnd()))
            continue;
        const HWND handle = node->pWnd->GetSafeHwnd();
        if (read) {
            ReadValue(node);
            if (initial)
                m_mapInitValues[handle] = node->strVal;
            continue;
        }
        if (initial) {
            const auto recorded = m_mapInitValues.find(handle);
            if (recorded != m_mapInitValues.end()) {
                node->strVal = recorded->second;
                node->dVal = ValueNumber(node->strVal);
                node->stVal = ValueDate(node->strVal);
            }
        }
        WriteValue(node);
        if (!initial) {
            if (auto* dialog = dynamic_cast<CMDIDialog*>(node->pWnd->GetParent()))
                dialog->CtrlLostFocus(node->pWnd, TRUE);
        }
    }
}

// ---- saving -------------------------------------------------------------------------------------------

CString CScreenSerializer::DefaultDescription()
{
    CString caption;
    if (CWnd* wnd = GetHookedWnd())
        wnd->GetWindowText(caption);
    SYSTEMTIME now{};
    GetLocalTime(&now);
    CGRDate dates;
    CString text;
    text.Format("%s - %s", caption, dates.DateToAnsi(now, 1, 0));
    return text;
}

BOOL CScreenSerializer::Save(BOOL asNew)
{
    _ConnectionPtr connection = CTVSession::m_ptrConnection;
    if (!connection || !m_pTree)
        return FALSE;
    SerializeData(m_pTree, TRUE, FALSE);

    bool newHeader = m_nCritHead == 0 || asNew;
    try {
        if (!newHeader) {
            CString sql;
            sql.Format("SELECT RN_CRIT_HEAD FROM dbo.TV_CRIT_HEAD WHERE RN_CRIT_HEAD = %d", static_cast<int>(m_nCritHead));
            newHeader = OpenRows(connection, sql, adLockReadOnly)->GetEOF();
        }
    } catch (const _com_error&) {
        return FALSE;
    }
    const CString defaultDescr = DefaultDescription();
    if (newHeader) {
        m_nCritHead = 0;
        m_strCritDescr.Empty();
        CXInputBox box;
        box.m_strCaption = "Αποθήκευση κριτηρίων";
        box.m_strPrompt = "Δώστε μία περιγραφή για τα κριτήρια που θα αποθηκευθούν:";
        box.m_strText = defaultDescr;
        if (box.DoModal() != IDOK)
            return FALSE;
        box.m_strText.Trim();
        if (!box.m_strText.IsEmpty())
            m_strCritDescr = box.m_strText;
    }

    try {
        Transaction transaction(connection);
        long head = m_nCritHead;
        if (!newHeader) {
            CString sql;
            sql.Format("DELETE FROM dbo.TV_CRIT_LINES WHERE RN_CRIT_HEAD = %d ", static_cast<int>(head));
            Run(connection, sql);
        } else {
            if (m_strCritDescr.IsEmpty())
                m_strCritDescr = defaultDescr;
            // The new key is the one this insert gave its row.
            _RecordsetPtr rs = OpenRows(connection, CString("SELECT * FROM dbo.TV_CRIT_HEAD WHERE 1 = 0"), adLockOptimistic);
            rs->AddNew();
            PutField(rs, "CRIT_DESCR", _variant_t(_bstr_t(m_strCritDescr)));
            PutField(rs, "UserName", _variant_t(_bstr_t(CTVSession::m_strUserName)));
            PutField(rs, "FL_OWNERSHIP", _variant_t(0L));
            PutField(rs, "RN_CLASSES", _variant_t(m_nClassID));
            rs->Update();
            head = FieldLong(rs, "RN_CRIT_HEAD");
            if (head <= 0)
                return FALSE;
        }
        const long previous = m_nCritHead;
        m_nCritHead = head;
        int counter = 0;
        if (!SaveLine(connection, m_pTree->pChild, counter) || !transaction.Commit()) {
            m_nCritHead = previous;
            return FALSE;
        }
        return TRUE;
    } catch (const _com_error&) {
        if (newHeader)
            m_nCritHead = 0;
        return FALSE;
    }
}

BOOL CScreenSerializer::SaveLine(const _ConnectionPtr& connection, _ctrlinfo* node, int& counter)
{
    _RecordsetPtr rs = OpenRows(connection, CString("SELECT * FROM dbo.TV_CRIT_LINES WHERE 1 = 0"), adLockOptimistic);
    std::vector<_ctrlinfo*> stack;
    // Depth first: a node, then its children, then its next sibling.
    for (_ctrlinfo* current = node; current || !stack.empty();) {
        if (!current) {
            current = stack.back()->pNext;
            stack.pop_back();
            continue;
        }
        ++counter;
        const auto recorded = current->pWnd ? m_mapInitValues.find(current->pWnd->GetSafeHwnd()) : m_mapInitValues.end();
        const bool unchanged = recorded != m_mapInitValues.end() && recorded->second == current->strVal;
        if (!unchanged) {
            rs->AddNew();
            PutField(rs, "RN_CRIT_HEAD", _variant_t(m_nCritHead));
            PutField(rs, "AA", _variant_t(static_cast<long>(counter)));
            PutField(rs, "DEPTH", _variant_t(static_cast<long>(current->nDepth)));
            PutField(rs, "RUNTIME_CLASS", _variant_t(_bstr_t(current->strRuntimeClass)));
            PutField(rs, "DLG_CTRL_ID", _variant_t(static_cast<long>(current->nCtrlID)));
            PutField(rs, "CTRL_NAME", _variant_t(_bstr_t(current->strCtrlName)));
            PutField(rs, "VAL", _variant_t(_bstr_t(current->strVal.Left(kMaxValue))));
            rs->Update();
        }
        if (current->pChild) {
            stack.push_back(current);
            current = current->pChild;
        } else {
            current = current->pNext;
        }
    }
    return TRUE;
}

// ---- loading ------------------------------------------------------------------------------------------

_ctrlinfo* CScreenSerializer::LoadLines(const _RecordsetPtr& lines)
{
    auto* root = new _ctrlinfo;
    _ctrlinfo* current = root;
    for (; !lines->GetEOF(); lines->MoveNext()) {
        auto* node = new _ctrlinfo;
        node->nDepth = static_cast<int>(FieldLong(lines, "DEPTH"));
        node->nCtrlID = static_cast<int>(FieldLong(lines, "DLG_CTRL_ID"));
        node->strRuntimeClass = FieldText(lines, "RUNTIME_CLASS");
        node->strCtrlName = FieldText(lines, "CTRL_NAME");
        node->strVal = FieldText(lines, "VAL");
        // Shallower rows close levels until one of their own depth (or the root) is reached.
        while (current != root && current->nDepth > node->nDepth)
            current = current->pParent;
        if (current == root || node->nDepth > current->nDepth) {
            _ctrlinfo* last = current->pChild;
            while (last && last->pNext)
                last = last->pNext;
            AppendChild(current, last, node);
        } else {
            node->pParent = current->pParent;
            node->pPrev = current;
            current->pNext = node;
        }
        current = node;
    }
    return root;
}

BOOL CScreenSerializer::Synchronize(_ctrlinfo* current, _ctrlinfo* saved)
{
    std::vector<bool> matched;
    for (_ctrlinfo* s = saved; s; s = s->pNext)
        matched.push_back(false);
    for (; current; current = current->pNext) {
        size_t index = 0;
        for (_ctrlinfo* s = saved; s; s = s->pNext, ++index) {
            if (matched[index])
                continue;
            const bool byName = !s->strCtrlName.IsEmpty() && s->strCtrlName.CompareNoCase(current->strCtrlName) == 0;
            const bool byId = s->strCtrlName.IsEmpty() && s->nCtrlID == current->nCtrlID;
            if (!byName && !byId)
                continue;
            matched[index] = true;
            current->strVal = s->strVal;
            current->dVal = ValueNumber(s->strVal);
            current->stVal = ValueDate(s->strVal);
            Synchronize(current->pChild, s->pChild);
            break;
        }
    }
    return TRUE;
}

BOOL CScreenSerializer::Load(long critHead)
{
    _ConnectionPtr connection = CTVSession::m_ptrConnection;
    if (!connection || !m_pTree || critHead <= 0)
        return FALSE;
    CWnd* focused = CWnd::GetFocus();
    const auto tabChain = CurrentTabChain(m_pTree->pWnd);
    CString descr, user;
    _ctrlinfo* saved = nullptr;
    try {
        CString sql;
        sql.Format("SELECT * FROM dbo.TV_CRIT_HEAD WHERE RN_CRIT_HEAD = %d ", static_cast<int>(critHead));
        _RecordsetPtr head = OpenRows(connection, sql, adLockReadOnly);
        if (head->GetEOF())
            return FALSE;
        descr = FieldText(head, "CRIT_DESCR");
        user = FieldText(head, "USERNAME");
        sql.Format("SELECT * FROM dbo.TV_CRIT_LINES WHERE RN_CRIT_HEAD = %d ORDER BY AA ", static_cast<int>(critHead));
        saved = LoadLines(OpenRows(connection, sql, adLockReadOnly));
    } catch (const _com_error&) {
        DelTree(saved);
        return FALSE;
    }
    SerializeData(m_pTree, FALSE, TRUE);
    Synchronize(m_pTree->pChild, saved->pChild);
    m_nCritHead = critHead;
    m_strCritDescr = descr;
    m_strCritUser = user;
    SerializeData(m_pTree, FALSE, FALSE);
    DelTree(saved);
    for (const auto& [card, tab] : tabChain)
        if (::IsWindow(card->GetSafeHwnd()))
            card->SelectTab(tab);
    if (focused && ::IsWindow(focused->GetSafeHwnd())) {
        focused->SetFocus();
        focused->ShowWindow(SW_SHOW);
    }
    return TRUE;
}

BOOL CScreenSerializer::Delete(long critHead)
{
    _ConnectionPtr connection = CTVSession::m_ptrConnection;
    if (!connection)
        return FALSE;
    try {
        Transaction transaction(connection);
        CString sql;
        sql.Format("DELETE FROM dbo.TV_CRIT_LINES WHERE RN_CRIT_HEAD = %d ", static_cast<int>(critHead));
        Run(connection, sql);
        sql.Format("DELETE FROM dbo.TV_CRIT_HEAD WHERE RN_CRIT_HEAD = %d ", static_cast<int>(critHead));
        Run(connection, sql);
        return transaction.Commit();
    } catch (const _com_error&) {
        return FALSE;
    }
}

BOOL CScreenSerializer::Browse()
{
    CCmDlCritHead dlg(nullptr);
    dlg.SetUp(m_nClassID, CTVSession::m_ptrConnection);
    if (dlg.DoModal() != IDOK || dlg.m_nSelCritHead <= 0)
        return FALSE;
    return Load(dlg.m_nSelCritHead);
}

// ---- the criteria list ---------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CCmDlCritHead, CGetPrmDlg)

BEGIN_MESSAGE_MAP(CCmDlCritHead, CGetPrmDlg)
    ON_MESSAGE(WM_XLIST_EDITORFILLED, OnEditorFilled)
    ON_MESSAGE(WM_XLIST_SAVEFIELD, OnSaveField)
END_MESSAGE_MAP()

CCmDlCritHead::CCmDlCritHead(CWnd* parent) : CGetPrmDlg(parent, 0) {}

void CCmDlCritHead::SetUp(long classId, _ConnectionPtr connection)
{
    m_nClassID = classId;
    m_pConnection = std::move(connection);
    SetMenuID(IDR_TVDEFMENU);
    SetAccelID(IDR_TV_ACCEL_LIST);
    SetToolBarID(IDR_TVDEFTOOLBAR);
    m_nDlgMode = TV_MODE_MODIFY;
    m_Grid.m_bSingleSel = 1;
    m_Grid.m_bAutoNew = 1;
    DisableCommand(ID_TARVO_NEW, TRUE);
    DisableCommand(ID_TARVO_VIEW, TRUE);
    CString sql;
    sql.Format("SELECT * FROM dbo.TV_CRIT_HEAD WHERE RN_CLASSES = %d", static_cast<int>(classId));
    m_strRecordSource = sql;
    m_Grid.SetDefSQL(sql);
    const struct {
        const char* title;
        const char* field;
        int width;
        int type;
    } columns[] = {{"Περιγραφή", "CRIT_DESCR", 200, 200}, {"Χρήστης", "USERNAME", 80, 200}, {"Ιδιοκτησία", "FL_OWNERSHIP", 76, 3},
                   {"Δημιουργία", "LU_TIME", 110, 7},     {"Μεταβολή", "LU_UPD_TIME", 110, 7}, {"Α/Α", "RN_CRIT_HEAD", 50, 3}};
    for (const auto& c : columns)
        m_Grid.m_Columns.AddColumn(CString(c.title), CString(c.field), c.width, 255, 0, CString(), c.type, 1, CString(), 0, CString(),
                                   CString(c.field) == CString("RN_CRIT_HEAD"), CString(), CString());
    m_Grid.SetDefTable(CString("TV_CRIT_HEAD"));
    m_Grid.InitSelected(1, 5);
}

LRESULT CCmDlCritHead::OnInitDlg(WPARAM, LPARAM)
{
    DisableCommand(ID_TARVO_DELETEALL, TRUE);
    DisableCommand(ID_TARVO_VIEW, FALSE);
    m_GenData.LoadMsgs(CString(), CString("TV_CRIT_HEAD"));
    const CString caption = m_GenData.GetMessageStr(100, CString("ΑΠΟΘΗΚΕΥΜΕΝΑ ΚΡΙΤΗΡΙΑ")).strPrompt;
    SetWindowText(caption.IsEmpty() ? CString("ΑΠΟΘΗΚΕΥΜΕΝΑ ΚΡΙΤΗΡΙΑ") : caption);
    for (const char* field : {"USERNAME", "LU_TIME", "LU_UPD_TIME", "RN_CRIT_HEAD"}) {
        const int column = m_Grid.GetColNumber(CString(field));
        if (column >= 0)
            m_Grid.m_Columns.SetColEditable(0, column);
    }
    const int ownership = m_Grid.GetColNumber(CString("FL_OWNERSHIP"));
    if (ownership >= 0)
        m_Grid.m_Columns.SetColEditable(1, ownership);
    CString sql;
    sql.Format("SELECT * FROM dbo.TV_CRIT_HEAD WHERE RN_CLASSES = %d", static_cast<int>(m_nClassID));
    if (m_Grid.m_strDefSQL != sql) {
        m_Grid.SetDefSQL(sql);
        m_Grid.Refresh();
    }
    SetAutoMenu(TRUE);
    return TRUE;
}

void CCmDlCritHead::OnOpen()
{
    if (m_Grid.GetItemCount() > 0)
        CGetPrmDlg::OnOpen();
}

void CCmDlCritHead::OnEditClear()
{
    const int row = m_Grid.GetFocusedItem();
    if (m_Grid.GetItemCount() == 0 || row < 0)
        return;
    CGenData general;
    general.SetConnectionPtr(m_pConnection);
    general.LoadMsgs(CString(), CString("GENERAL"));
    const CString question = general.GetMessageStr(3, CString("Ειστε βέβαιος για την ΔΙΑΓΡΑΦΗ;")).strPrompt;
    if (MessageBox(question.IsEmpty() ? CString("Ειστε βέβαιος για την ΔΙΑΓΡΑΦΗ;") : question, CString(),
                   MB_YESNO | MB_DEFBUTTON2) != IDYES)
        return;
    const long head = static_cast<long>(CScreenSerializer::ValueNumber(m_Grid.GetItemFieldText(row, CString("RN_CRIT_HEAD"))));
    if (!CScreenSerializer::Delete(head))
        MessageBox(CString("Η διαγραφή των κριτηρίων απέτυχε."), CString(), MB_OK | MB_ICONEXCLAMATION);
    m_Grid.Refresh();
}

LRESULT CCmDlCritHead::OnSaveField(WPARAM wParam, LPARAM lParam)
{
    const int row = static_cast<int>(wParam);
    const int column = static_cast<int>(lParam);
    const CString field = m_Grid.m_Columns.GetColField(column);
    if (field.CompareNoCase(CString("RN_CRIT_HEAD")) == 0 || field.CompareNoCase(CString("LU_TIME")) == 0)
        return 1;
    if (field.CompareNoCase(CString("LU_UPD_TIME")) == 0) {
        SYSTEMTIME now{};
        GetLocalTime(&now);
        CGRDate dates;
        m_Grid.SetItemFieldText(row, field, dates.DateToAnsi(now, 1, 0));
        return 1;
    }
    return m_Grid.SaveField(row, column);
}

void CCmDlCritHead::OnOK()
{
    const int row = m_Grid.GetFocusedItem();
    if (m_Grid.GetItemCount() == 0 || row < 0)
        return;
    m_nSelCritHead = static_cast<long>(CScreenSerializer::ValueNumber(m_Grid.GetItemFieldText(row, CString("RN_CRIT_HEAD"))));
    CADODialog::OnOK();
}
