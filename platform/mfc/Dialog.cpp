// CDialog: template building, modal loop and dialog keys (see Dialog.h).
#include "platform/mfc/Dialog.h"

#include "platform/mfc/Controls.h"
#include "platform/mfc/Gdi.h"
#include "platform/mfc/Menu.h"
#include "platform/mfc/ModalWait.h"
#include "platform/mfc/MsgBox.h"
#include "platform/mfc/WinApp.h"
#include "platform/mfc/WinThread.h"
#include "platform/mfc/WndPrivate.h"
#include "platform/rc/Resources.h"

#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtGui/QFontMetrics>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QWidget>

#include <cstdio>
#include <mutex>
#include <set>

namespace tv {
namespace {

std::mutex g_hookMutex;
ModalHook g_modalHook;
std::set<const CDialog*> g_endsByItself; // dialogs that end their modal run by themselves

QFont dialogFont(const QString& face, int pointSize, int weight, bool italic)
{
    LOGFONT lf{};
    lf.lfHeight = -MulDiv(pointSize, 96, 72);
    lf.lfWeight = weight;
    lf.lfItalic = italic ? 1 : 0;
    const QString f = face.isEmpty() ? QStringLiteral("MS Sans Serif") : face;
    for (int i = 0; i < f.size() && i < 31; ++i)
        lf.lfFaceName[i] = f[i].unicode();
    return FontFromLogFont(lf);
}

// Creates a control of a template as a plain object of its class, owned by the layer.
CWnd* createControl(const rc::ControlTemplate& c, CWnd* dialog, const RECT& r)
{
    CWnd* wnd = NewObjectForClass(c.className);
    QString text = c.text;
    if ((c.style & SS_TYPEMASK) == SS_ICON && c.className.compare(QLatin1String("Static"), Qt::CaseInsensitive) == 0)
        text = c.text;   // the icon's resource key
    const CString cls(c.className);
    const CString t(text);
    if (!wnd->CreateEx(c.exStyle, cls.GetString(), t.GetString(), c.style | WS_CHILD, r.left, r.top, r.right - r.left,
                       r.bottom - r.top, dialog->m_hWnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(c.id)))) {
        delete wnd;
        return nullptr;
    }
    if (auto data = FindWindowData(wnd->m_hWnd))
        data->ownsWnd = true;
    return wnd;
}

bool isPushButton(HWND h)
{
    auto d = FindWindowData(h);
    return d && d->kind == QLatin1String("push");
}

UINT dlgCode(HWND h, MSG* msg)
{
    return static_cast<UINT>(::SendMessage(h, WM_GETDLGCODE, msg ? msg->wParam : 0, reinterpret_cast<LPARAM>(msg)));
}

// The control under the dialog that holds `h` (h itself or its ancestor that is a direct child).
HWND directChild(HWND dialog, HWND h)
{
    for (HWND cur = h; cur; cur = GetParent(cur)) {
        if (GetParent(cur) == dialog)
            return cur;
        if (cur == dialog)
            return nullptr;
    }
    return nullptr;
}

// Says on stderr which template a dialog could not find (its number, or its name in quotes).
void ReportMissingTemplate(LPCTSTR name)
{
    QString which = QStringLiteral("(none given)");
    if (name && IS_INTRESOURCE(name))
        which = QString::number(static_cast<UINT>(reinterpret_cast<ULONG_PTR>(name)));
    else if (name)
        which = QLatin1Char('"') + QString::fromUtf16(name) + QLatin1Char('"');
    std::fprintf(stderr,
                 "dialog template %s not found: DoModal returns -1 (are the resources that hold it added to "
                 "the program with tv_add_resources?)\n",
                 which.toUtf8().constData());
    std::fflush(stderr);
}

} // namespace

QChar MnemonicOf(const QString& text)
{
    for (int i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&'))
            continue;
        if (text[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return text[i + 1].toUpper();
    }
    return QChar();
}

CSize DialogBaseUnits(const QString& face, int pointSize, int weight, bool italic)
{
    const QFontMetrics fm(dialogFont(face, pointSize, weight, italic));
    static const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const int width = fm.horizontalAdvance(alphabet);
    return CSize((width / 26 + 1) / 2, fm.height());
}

void SetModalHook(ModalHook hook)
{
    std::lock_guard<std::mutex> lock(g_hookMutex);
    g_modalHook = std::move(hook);
}

void SetEndsByItself(CDialog* dialog, bool endsByItself)
{
    std::lock_guard<std::mutex> lock(g_hookMutex);
    if (endsByItself)
        g_endsByItself.insert(dialog);
    else
        g_endsByItself.erase(dialog);
}

void ReportWaitingDialog(CDialog* dialog)
{
    if (!dialog || QGuiApplication::platformName() != QLatin1String("offscreen"))
        return;
    {
        std::lock_guard<std::mutex> lock(g_hookMutex);
        if (g_endsByItself.count(dialog))
            return;
    }
    CString caption;
    if (dialog->GetSafeHwnd())
        dialog->GetWindowText(caption);
    std::fprintf(stderr, "modal dialog %u \"%s\" waits for an answer: nothing answers it without a screen\n",
                 dialog->m_nTemplateId, caption.qt().toUtf8().constData());
    std::fflush(stderr);
}

} // namespace tv

using namespace tv;

void CDataExchange::Fail(CWnd* control)
{
    failed = true;
    if (control)
        control->SetFocus();
}

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, OnOK)
    ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog() = default;

CDialog::CDialog(UINT templateId, CWnd* parent) : m_pParentWnd(parent), m_nTemplateId(templateId)
{
    m_nIDHelp = templateId;
    m_lpszTemplateName = MAKEINTRESOURCE(templateId);
}

CDialog::CDialog(LPCTSTR templateName, CWnd* parent) : m_pParentWnd(parent)
{
    if (IS_INTRESOURCE(templateName)) {
        m_nTemplateId = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(templateName));
        m_lpszTemplateName = templateName;
    } else if (templateName) {
        m_templateName = CString(templateName);
        m_lpszTemplateName = m_templateName.GetString();
    }
}

CDialog::~CDialog()
{
    if (m_hWnd)
        DestroyWindow();
}

const rc::DialogTemplate* CDialog::FindTemplate() const
{
    if (m_indirect)
        return m_indirect;
    if (!m_lpszTemplateName)
        return nullptr;
    return rc::FindDialog(rc::KeyOf(m_lpszTemplateName));
}

BOOL CDialog::Create(UINT templateId, CWnd* parent)
{
    m_nTemplateId = templateId;
    m_lpszTemplateName = MAKEINTRESOURCE(templateId);
    m_pParentWnd = parent;
    return CreateIndirect(FindTemplate(), parent);
}

BOOL CDialog::Create(LPCTSTR templateName, CWnd* parent)
{
    if (IS_INTRESOURCE(templateName))
        return Create(static_cast<UINT>(reinterpret_cast<ULONG_PTR>(templateName)), parent);
    m_templateName = CString(templateName);
    m_lpszTemplateName = m_templateName.GetString();
    m_pParentWnd = parent;
    return CreateIndirect(FindTemplate(), parent);
}

BOOL CDialog::InitModalIndirect(const rc::DialogTemplate* t, CWnd* parent)
{
    if (!t)
        return FALSE;
    m_indirect = t;
    m_pParentWnd = parent;
    return TRUE;
}

BOOL CDialog::CreateIndirect(const rc::DialogTemplate* t, CWnd* parent)
{
    if (!t)
        return FALSE;
    if (!IsGuiThread())
        return static_cast<BOOL>(RunOnGuiThread([&] { return static_cast<LRESULT>(CreateIndirect(t, parent)); }));
    if (!CreateFromTemplate(t, parent, false))
        return FALSE;
    if (t->style & WS_VISIBLE)
        ShowWindow(SW_SHOW);
    return TRUE;
}

BOOL CDialog::CreateFromTemplate(const rc::DialogTemplate* t, CWnd* parent, bool modal)
{
    const QString face = (t->style & DS_SETFONT) ? t->fontFace : QString();
    const int size = (t->style & DS_SETFONT) ? t->fontSize : 8;
    m_baseUnits = DialogBaseUnits(face, size, t->fontWeight, t->fontItalic);
    CRect client(t->x, t->y, t->x + t->cx, t->y + t->cy);
    MapDialogRect(&client);
    DWORD style = t->style & ~WS_VISIBLE;
    const bool child = style & WS_CHILD;
    const CString caption(t->caption);
    HWND parentHwnd = parent ? parent->m_hWnd : nullptr;
    if (!parentHwnd && !child) {
        if (CWnd* main = AfxGetMainWnd(); main && main != this && modal)
            parentHwnd = main->m_hWnd;
    }
    const int x = child ? client.left : 0;
    const int y = child ? client.top : 0;
    if (!CreateEx(t->exStyle, u"#32770", caption.GetString(), style, x, y, client.Width(), client.Height(), parentHwnd,
                  nullptr))
        return FALSE;
    QWidget* w = GetWidget();
    if (w) {
        w->setFont(dialogFont(face, size, t->fontWeight, t->fontItalic));
        w->setAutoFillBackground(true);
        if (!child) {
            w->setWindowTitle(t->caption);
            if (!(style & WS_THICKFRAME))
                w->setFixedSize(client.Width(), client.Height());
        }
    }
    // The template's menu, shown as a bar over a dialog that is a window of its own (a child
    // dialog has none, as on Windows); the bar comes before the controls, which sit below it.
    if (!t->menu.isEmpty()) {
        auto* menu = new CMenu;
        const CString name(t->menu);
        if (menu->LoadMenu(name.GetString())) {
            SetMenu(menu);
            if (!child)
                ShowMenuBar(m_hWnd);
        } else {
            delete menu;
        }
    }
    for (const rc::ControlTemplate& c : t->controls) {
        CRect r(c.x, c.y, c.x + c.cx, c.y + c.cy);
        MapDialogRect(&r);
        if (c.className.compare(QLatin1String("ComboBox"), Qt::CaseInsensitive) == 0 && (c.style & 0x3) != CBS_SIMPLE) {
            // The edit field's height: the font's height plus the field's frame, as Windows sizes it.
            r.bottom = r.top + m_baseUnits.cy + 8;
        }
        CWnd* control = createControl(c, this, r);
        if (!control)
            continue;
        if ((c.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON && isPushButton(control->m_hWnd) && m_defId == 0)
            m_defId = static_cast<UINT>(c.id);
    }
    // WM_INITDIALOG gets the first tab stop; a TRUE answer gives the focus to the first tab
    // stop as the initialisation left the controls (one it disabled or hid is passed over, as
    // the dialog manager does). Taken again by handle: OnInitDialog may subclass a control,
    // which replaces (and deletes) the plain object that stood for it.
    const CWnd* first = GetNextDlgTabItem(nullptr);
    const LRESULT setFocus = SendMessage(WM_INITDIALOG, reinterpret_cast<WPARAM>(first ? first->m_hWnd : nullptr), 0);
    if (!m_hWnd)
        return FALSE;
    const CWnd* focus = setFocus ? GetNextDlgTabItem(nullptr) : nullptr;
    const HWND focusHwnd = focus ? focus->m_hWnd : nullptr;
    if (CWnd* now = focusHwnd ? CWnd::FromHandle(focusHwnd) : nullptr) {
        if (QWidget* fw = now->GetWidget())
            fw->setFocus(Qt::OtherFocusReason);
    }
    return TRUE;
}

LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG)
        return OnInitDialog();
    if (message == DM_GETDEFID)
        return GetDefID();
    if (message == DM_SETDEFID) {
        m_defId = static_cast<UINT>(wParam);
        return TRUE;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CLOSE) {
        // The dialog manager turns a close into Cancel.
        HWND cancel = GetDlgItem(IDCANCEL) ? GetDlgItem(IDCANCEL)->m_hWnd : nullptr;
        SendMessage(WM_COMMAND, MAKELONG(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
        return 0;
    }
    return CWnd::DefWindowProc(message, wParam, lParam);
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::UpdateData(BOOL saveAndValidate)
{
    CDataExchange dx(this, saveAndValidate);
    DoDataExchange(&dx);
    return !dx.failed;
}

void CDialog::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

void CDialog::EndDialog(int result)
{
    m_nModalResult = result;
    if (m_inModal) {
        EndModalLoop(result);
        return;
    }
    ShowWindow(SW_HIDE);
}

void CDialog::EndModalLoop(int result)
{
    m_nModalResult = result;
    m_endModal = true;
    if (m_loop)
        static_cast<QEventLoop*>(m_loop)->quit();
}

BOOL CDialog::ContinueModal()
{
    return !m_endModal;
}

INT_PTR CDialog::DoModal()
{
    if (!IsGuiThread())
        return static_cast<INT_PTR>(RunOnGuiThread([this] { return static_cast<LRESULT>(DoModalHere()); }));
    return DoModalHere();
}

INT_PTR CDialog::DoModalHere()
{
    const rc::DialogTemplate* t = FindTemplate();
    if (!t) {
        ReportMissingTemplate(m_lpszTemplateName);
        return -1;
    }
    m_inModal = true;
    m_endModal = false;
    m_nModalResult = -1;
    CWnd* parent = m_pParentWnd;
    if (!CreateFromTemplate(t, parent, true)) {
        m_inModal = false;
        return -1;
    }
    CWnd* owner = GetParent();
    const BOOL ownerWasEnabled = owner ? owner->IsWindowEnabled() : FALSE;
    // The owner (a window, or a control such as a grid under its cell editor) is disabled for
    // the loop; the dialog, a popup it owns, stays enabled with the focus its set-up gave.
    if (owner)
        owner->EnableWindow(FALSE);
    if (QWidget* w = GetWidget()) {
        w->setWindowModality(Qt::ApplicationModal);
        if (!m_endModal) {
            w->show();
            w->activateWindow();
#if QT_VERSION < QT_VERSION_CHECK(6, 5, 0)
            QApplication::setActiveWindow(w);
#endif
        }
    }
    ModalHook hook;
    {
        std::lock_guard<std::mutex> lock(g_hookMutex);
        hook = g_modalHook;
    }
    if (!m_endModal) {
        if (hook)
            hook(this);
        else
            ReportWaitingDialog(this);
    }
    QEventLoop loop;
    m_loop = &loop;
    LONG idle = 0;
    while (m_hWnd && ContinueModal()) {
        const bool busy = loop.processEvents(QEventLoop::AllEvents);
        ProcessQueue();
        if (!m_hWnd || !ContinueModal())
            break;
        if (!busy) {
            SendMessage(WM_KICKIDLE, 0, idle++);
            loop.processEvents(QEventLoop::WaitForMoreEvents);
        } else {
            idle = 0;
        }
    }
    m_loop = nullptr;
    SetEndsByItself(this, false);
    if (owner && ownerWasEnabled)
        owner->EnableWindow(TRUE);
    if (m_hWnd)
        DestroyWindow();
    m_inModal = false;
    return m_nModalResult;
}

void CDialog::NextDlgCtrl() const
{
    if (CWnd* next = GetNextDlgTabItem(GetFocus()))
        next->SetFocus();
}

void CDialog::PrevDlgCtrl() const
{
    if (CWnd* prev = GetNextDlgTabItem(GetFocus(), TRUE))
        prev->SetFocus();
}

void CDialog::GotoDlgCtrl(CWnd* control)
{
    if (!control)
        return;
    control->SetFocus();
    if (dlgCode(control->m_hWnd, nullptr) & DLGC_HASSETSEL)
        control->SendMessage(EM_SETSEL, 0, -1);
}

DWORD CDialog::GetDefID() const
{
    const UINT id = m_defId ? m_defId : static_cast<UINT>(IDOK);
    return static_cast<DWORD>(MAKELONG(id, DC_HASDEFID));
}

void CDialog::SetDefID(UINT id)
{
    // The old default button loses its bold frame, the new one gets it.
    if (CWnd* old = GetDlgItem(static_cast<int>(LOWORD(GetDefID()))); old && isPushButton(old->m_hWnd))
        static_cast<CButton*>(old)->SetButtonStyle(BS_PUSHBUTTON);
    m_defId = id;
    if (CWnd* now = GetDlgItem(static_cast<int>(id)); now && isPushButton(now->m_hWnd))
        static_cast<CButton*>(now)->SetButtonStyle(BS_DEFPUSHBUTTON);
}

void CDialog::MapDialogRect(LPRECT rect) const
{
    if (!rect)
        return;
    rect->left = MulDiv(rect->left, m_baseUnits.cx, 4);
    rect->right = MulDiv(rect->right, m_baseUnits.cx, 4);
    rect->top = MulDiv(rect->top, m_baseUnits.cy, 8);
    rect->bottom = MulDiv(rect->bottom, m_baseUnits.cy, 8);
}

BOOL CDialog::PreTranslateMessage(MSG* msg)
{
    if (CWnd::PreTranslateMessage(msg))
        return TRUE;
    return HandleDialogKey(msg);
}

BOOL CDialog::HandleDialogKey(MSG* msg)
{
    return ::IsDialogMessage(m_hWnd, msg);
}

BOOL IsDialogMessage(HWND dialog, MSG* msg)
{
    if (!msg || !dialog || !IsWindow(dialog))
        return FALSE;
    if (msg->message != WM_KEYDOWN && msg->message != WM_CHAR && msg->message != WM_SYSCHAR)
        return FALSE;
    HWND control = directChild(dialog, msg->hwnd);
    if (!control && msg->hwnd != dialog)
        return FALSE;
    CWnd* dlg = CWnd::FromHandle(dialog);
    const UINT code = msg->hwnd ? dlgCode(msg->hwnd, msg) : 0;
    if (code & DLGC_WANTMESSAGE)
        return FALSE;
    if (msg->message == WM_SYSCHAR || (msg->message == WM_CHAR && !(code & DLGC_WANTCHARS) && msg->wParam > 32)) {
        // Mnemonics: the control whose text has &<key>.
        const QChar key = QChar(static_cast<char16_t>(msg->wParam)).toUpper();
        for (HWND h : ChildWindows(dialog)) {
            CWnd* c = CWnd::FromHandle(h);
            if (!c || !c->IsWindowVisible() || !c->IsWindowEnabled())
                continue;
            CString text;
            c->GetWindowText(text);
            if (MnemonicOf(text.qt()) != key)
                continue;
            auto d = FindWindowData(h);
            if (d && (d->kind == QLatin1String("static") || d->kind == QLatin1String("group"))) {
                if (CWnd* next = dlg->GetNextDlgTabItem(c))
                    next->SetFocus();
            } else if (d && (d->kind == QLatin1String("push") || d->kind == QLatin1String("check") ||
                             d->kind == QLatin1String("radio"))) {
                c->SetFocus();
                c->SendMessage(BM_CLICK, 0, 0);
            } else {
                c->SetFocus();
            }
            return TRUE;
        }
        return FALSE;
    }
    if (msg->message == WM_CHAR)
        return (msg->wParam == 13 || msg->wParam == 27 || msg->wParam == 9) && !(code & DLGC_WANTALLKEYS) ? TRUE : FALSE;
    switch (msg->wParam) {
    case VK_TAB: {
        if (code & (DLGC_WANTTAB | DLGC_WANTALLKEYS))
            return FALSE;
        const bool back = GetKeyState(VK_SHIFT) < 0;
        CWnd* next = dlg->GetNextDlgTabItem(CWnd::FromHandle(control), back);
        if (next) {
            next->SetFocus();
            if (dlgCode(next->m_hWnd, nullptr) & DLGC_HASSETSEL)
                next->SendMessage(EM_SETSEL, 0, -1);
        }
        return TRUE;
    }
    case VK_RETURN: {
        if (code & DLGC_WANTALLKEYS)
            return FALSE;
        int id = 0;
        HWND button = nullptr;
        if (control && isPushButton(control)) {
            id = GetDlgCtrlID(control);
            button = control;
        } else {
            id = LOWORD(static_cast<std::uintptr_t>(::SendMessage(dialog, DM_GETDEFID, 0, 0)));
            if (id == 0)
                id = IDOK;
            button = GetDlgItem(dialog, id);
        }
        if (button && !IsWindowEnabled(button)) {
            MessageBeep(0);
            return TRUE;
        }
        ::SendMessage(dialog, WM_COMMAND, MAKELONG(static_cast<WORD>(id), BN_CLICKED), reinterpret_cast<LPARAM>(button));
        return TRUE;
    }
    case VK_ESCAPE: {
        if (code & DLGC_WANTALLKEYS)
            return FALSE;
        HWND cancel = GetDlgItem(dialog, IDCANCEL);
        if (cancel && !IsWindowEnabled(cancel)) {
            MessageBeep(0);
            return TRUE;
        }
        ::SendMessage(dialog, WM_COMMAND, MAKELONG(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
        return TRUE;
    }
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN: {
        if (code & (DLGC_WANTARROWS | DLGC_WANTALLKEYS))
            return FALSE;
        const bool back = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
        CWnd* next = dlg->GetNextDlgGroupItem(CWnd::FromHandle(control), back);
        if (next && next->m_hWnd != control) {
            next->SetFocus();
            if (dlgCode(next->m_hWnd, nullptr) & DLGC_RADIOBUTTON)
                next->SendMessage(BM_CLICK, 0, 0);
        }
        return TRUE;
    }
    default:
        return FALSE;
    }
}

BOOL EndDialog(HWND dialog, INT_PTR result)
{
    auto* d = dynamic_cast<CDialog*>(CWnd::FromHandle(dialog));
    if (!d)
        return FALSE;
    d->EndDialog(static_cast<int>(result));
    return TRUE;
}
