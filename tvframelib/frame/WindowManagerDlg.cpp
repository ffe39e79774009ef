// The window manager dialog (see WindowManagerDlg.h).
#include "tvframelib/frame/WindowManagerDlg.h"

#include "platform/rc/Resources.h"
#include "platform/mfc/DocView.h"
#include "tvframelib/frame/MdiClient.h"

IMPLEMENT_DYNAMIC(CWindowManagerDlg, CDialog)

BEGIN_MESSAGE_MAP(CWindowManagerDlg, CDialog)
    ON_BN_CLICKED(IDC_ACTIVATE, OnActivate)
    ON_LBN_DBLCLK(IDC_WINDOWLIST, OnActivate)
    ON_LBN_SELCHANGE(IDC_WINDOWLIST, OnSelChange)
    ON_BN_CLICKED(IDC_CLOSEWINDOWS, OnCloseWindows)
    ON_BN_CLICKED(IDC_CASCADE, OnCascade)
    ON_BN_CLICKED(IDC_TILEHORZ, OnTileHorz)
    ON_BN_CLICKED(IDC_TILEVERT, OnTileVert)
    ON_BN_CLICKED(IDC_MINIMIZE, OnMinimize)
    ON_BN_CLICKED(IDC_SAVE, OnSave)
END_MESSAGE_MAP()

namespace {
constexpr int kTitleLength = 256;
// The library's resource module that holds the window manager's template.
const char* const kLibraryModule = "TVFrameLibFrame2";

// Does nothing when the template lacks the control, so templates may leave out buttons.
void EnableItem(CWnd* dialog, int id, bool enable)
{
    if (CWnd* item = dialog->GetDlgItem(id))
        item->EnableWindow(enable ? TRUE : FALSE);
}
} // namespace

// Returns null when the module or the template in it is not found. The pointer refers to the
// module's own map entry, so the caller must not delete it.
const tv::rc::DialogTemplate* CWindowManagerDlg::LibraryTemplate()
{
    const tv::rc::Module* module = tv::rc::ModuleOf(tv::rc::FindModule(QString::fromLatin1(kLibraryModule)));
    if (!module)
        return nullptr;
    const auto found = module->dialogs.find(tv::rc::Key(IDD));
    return found == module->dialogs.end() ? nullptr : &found->second;
}

INT_PTR CWindowManagerDlg::DoModal()
{
    // The library's template wins when it is found; otherwise the dialog opens from the IDD given
    // to the constructor.
    if (const tv::rc::DialogTemplate* library = LibraryTemplate())
        InitModalIndirect(library, m_pParentWnd);
    return CDialog::DoModal();
}

CWindowManagerDlg::CWindowManagerDlg(CMdiClient* client, CWnd* parent)
    : CDialog(IDD, parent ? parent : (client ? client->GetParent() : nullptr)), m_pMDIClient(client)
{
}

BOOL CWindowManagerDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The list must be attached before it is filled, and the selection must be made before
    // UpdateButtons, which derives the buttons from it.
    m_wndList.SubclassDlgItem(IDC_WINDOWLIST, this);
    FillWindowList();
    SelActive();
    UpdateButtons();
    return TRUE;
}

// Rebuilds the list from the client's present children. This drops the selection, so callers
// follow it with SelActive and UpdateButtons.
void CWindowManagerDlg::FillWindowList()
{
    m_wndList.SetRedraw(FALSE);
    m_wndList.ResetContent();
    if (m_pMDIClient && m_pMDIClient->GetSafeHwnd()) {
        for (CWnd* child : m_pMDIClient->Children()) {
            TCHAR title[kTitleLength + 1] = {};
            child->GetWindowText(title, kTitleLength);
            const int index = m_wndList.AddString(title);
            // The handle is stored at the index AddString returned, which stays right if the list
            // sorts. A negative index means the entry was not added. Handles are kept rather than
            // CWnd pointers so that IsWindow can test them later.
            if (index >= 0)
                m_wndList.SetItemData(index, reinterpret_cast<DWORD_PTR>(child->GetSafeHwnd()));
        }
    }
    m_wndList.SetRedraw(TRUE);
}

void CWindowManagerDlg::SelActive()
{
    if (m_wndList.GetCount() <= 0 || !m_pMDIClient)
        return;
    m_wndList.SetRedraw(FALSE);
    // Index -1 addresses all entries of a multiple-selection list, so this clears the selection
    // before the active window's entry is marked. If no entry matches, nothing stays selected.
    m_wndList.SetSel(-1, FALSE);
    const auto active = static_cast<DWORD_PTR>(m_pMDIClient->SendMessage(WM_MDIGETACTIVE));
    for (int i = 0; i < m_wndList.GetCount(); ++i) {
        if (m_wndList.GetItemData(i) == active) {
            m_wndList.SetSel(i, TRUE);
            break;
        }
    }
    m_wndList.SetRedraw(TRUE);
}

std::vector<int> CWindowManagerDlg::SelectedEntries() const
{
    std::vector<int> selected;
    // GetSel returns -1 on error, which a plain truth test would take for selected. The indices
    // come out in ascending order.
    for (int i = 0; i < m_wndList.GetCount(); ++i)
        if (m_wndList.GetSel(i) > 0)
            selected.push_back(i);
    return selected;
}

HWND CWindowManagerDlg::EntryWindow(int entry) const
{
    return reinterpret_cast<HWND>(m_wndList.GetItemData(entry));
}

std::vector<HWND> CWindowManagerDlg::ListedWindows() const
{
    std::vector<HWND> windows;
    for (int i = 0; i < m_wndList.GetCount(); ++i)
        windows.push_back(reinterpret_cast<HWND>(m_wndList.GetItemData(i)));
    return windows;
}

void CWindowManagerDlg::UpdateButtons()
{
    // The number of selected entries decides: with one, Activate, Minimize and Close are enabled;
    // with two or more, the arranging buttons come on and Activate goes off; with none, all are
    // off.
    const size_t k = SelectedEntries().size();
    EnableItem(this, IDC_CLOSEWINDOWS, k > 0);
    // Saving is not offered by this dialog; CWindowsDialogEx shows the button again after calling
    // this method.
    EnableItem(this, IDC_SAVE, false);
    if (CWnd* save = GetDlgItem(IDC_SAVE))
        save->ShowWindow(SW_HIDE);
    EnableItem(this, IDC_TILEHORZ, k > 1);
    EnableItem(this, IDC_TILEVERT, k > 1);
    EnableItem(this, IDC_CASCADE, k > 1);
    EnableItem(this, IDC_MINIMIZE, k > 0);
    EnableItem(this, IDC_ACTIVATE, k == 1);
}

void CWindowManagerDlg::OnSelChange()
{
    UpdateButtons();
}

void CWindowManagerDlg::OnActivate()
{
    const auto selected = SelectedEntries();
    // A double-click gets here without passing the button's enabled state, so the single selection
    // is checked again.
    if (selected.size() != 1 || !m_pMDIClient)
        return;
    const HWND window = reinterpret_cast<HWND>(m_wndList.GetItemData(selected.front()));
    CWnd* child = CWnd::FromHandle(window);
    if (!child)
        return;
    // An iconic window is restored first, as activating it alone would leave it minimized.
    if (child->IsIconic())
        m_pMDIClient->SendMessage(WM_MDIRESTORE, reinterpret_cast<WPARAM>(window));
    m_pMDIClient->SendMessage(WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window));
    EndDialog(IDOK);
}

void CWindowManagerDlg::OnCloseWindows()
{
    const auto selected = SelectedEntries();
    // Goes from the bottom of the list upwards and stops at the first refusal. With entries 0, 2
    // and 3 selected, if 3 closes and 2 refuses, 0 is not asked. The list is refilled only after
    // the loop, so the indices stay valid.
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
        const HWND window = reinterpret_cast<HWND>(m_wndList.GetItemData(*it));
        // Closing one window can take others with it, so a listed handle may already be gone.
        if (!::IsWindow(window))
            continue;
        ::SendMessage(window, WM_CLOSE, 0, 0);
        // a window that is still there refused to close (its user kept it open)
        if (::IsWindow(window) && m_pMDIClient && ::GetParent(window) == m_pMDIClient->GetSafeHwnd())
            break;
    }
    FillWindowList();
    SelActive();
    UpdateButtons();
}

void CWindowManagerDlg::OnMinimize()
{
    m_wndList.SetRedraw(FALSE);
    for (int entry : SelectedEntries()) {
        const HWND window = reinterpret_cast<HWND>(m_wndList.GetItemData(entry));
        if (::IsWindow(window))
            ::ShowWindow(window, SW_MINIMIZE);
    }
    m_wndList.SetRedraw(TRUE);
    // The refill replaces the user's selection with the window that is active after the
    // minimizing.
    FillWindowList();
    SelActive();
    UpdateButtons();
}

// Restores the selected windows and minimizes the rest, since cascading and tiling place only the
// windows that are not minimized. The client's redraw is off meanwhile, so the steps in between
// don't flicker.
void CWindowManagerDlg::Arrange(UINT message, WPARAM wParam)
{
    if (!m_pMDIClient)
        return;
    m_pMDIClient->SetRedraw(FALSE);
    // Going backwards restores the selected entry nearest the top of the list last.
    for (int i = m_wndList.GetCount() - 1; i >= 0; --i) {
        const HWND window = reinterpret_cast<HWND>(m_wndList.GetItemData(i));
        if (::IsWindow(window))
            ::ShowWindow(window, m_wndList.GetSel(i) > 0 ? SW_RESTORE : SW_MINIMIZE);
    }
    m_pMDIClient->SendMessage(message, wParam);
    m_pMDIClient->SetRedraw(TRUE);
}

void CWindowManagerDlg::OnCascade()
{
    Arrange(WM_MDICASCADE, 0);
}

void CWindowManagerDlg::OnTileHorz()
{
    Arrange(WM_MDITILE, MDITILE_HORIZONTAL);
}

void CWindowManagerDlg::OnTileVert()
{
    Arrange(WM_MDITILE, MDITILE_VERTICAL);
}

// ---- the feature pack's windows dialog ----------------------------------------------------------

IMPLEMENT_DYNAMIC(CWindowsDialogEx, CWindowManagerDlg)

namespace {
// The document shown in an MDI child, null when the child is no frame or shows none.
CDocument* DocumentOf(HWND window)
{
    auto* frame = dynamic_cast<CFrameWnd*>(CWnd::FromHandle(window));
    return frame ? frame->GetActiveDocument() : nullptr;
}
} // namespace

BOOL CWindowsDialogEx::OnInitDialog()
{
    CWindowManagerDlg::OnInitDialog();
    // Windows in tabbed groups are not free to be arranged or minimized, so those buttons are
    // hidden once here.
    if (m_pMDIClient && m_pMDIClient->AreTabbedGroups()) {
        for (int id : {IDC_CASCADE, IDC_TILEHORZ, IDC_TILEVERT, IDC_MINIMIZE})
            if (CWnd* item = GetDlgItem(id))
                item->ShowWindow(SW_HIDE);
    }
    return TRUE;
}

void CWindowsDialogEx::UpdateButtons()
{
    // The base method runs first because it hides and disables Save; the lines below undo that.
    CWindowManagerDlg::UpdateButtons();
    bool document = false;
    for (int entry : SelectedEntries())
        document = document || DocumentOf(EntryWindow(entry)) != nullptr;
    if (CWnd* save = GetDlgItem(IDC_SAVE)) {
        save->ShowWindow(SW_SHOW);
        save->EnableWindow(document ? TRUE : FALSE);
    }
    // The base method enables these buttons again whenever enough entries are selected, so they
    // are disabled on each update and not only hidden at the start.
    if (m_pMDIClient && m_pMDIClient->AreTabbedGroups())
        for (int id : {IDC_CASCADE, IDC_TILEHORZ, IDC_TILEVERT, IDC_MINIMIZE})
            EnableItem(this, id, false);
}

void CWindowsDialogEx::OnSave()
{
    // Selected windows without a document are skipped, so a mixed selection still saves those that
    // have one.
    for (int entry : SelectedEntries()) {
        CDocument* document = DocumentOf(EntryWindow(entry));
        // a save that fails has told its user why; the others are still saved
        if (document)
            document->DoFileSave();
    }
    UpdateButtons();
}
