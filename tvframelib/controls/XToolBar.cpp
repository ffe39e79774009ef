// CXToolBar (see XToolBar.h).
#include "tvframelib/controls/XToolBar.h"

#include "platform/rc/Resources.h"
#include "tvframelib/controls/CatalogueText.h"
#include "tvframelib/controls/ControlMessages.h"
#include "tvframelib/controls/XEdit.h"

#include <QtGui/QImage>
#include <cmath>
#include <vector>

namespace {

// The colour in toolbar bitmaps that LoadToolBar treats as transparent.
constexpr COLORREF kToolbarMask = RGB(192, 192, 192);
constexpr UINT kToolbarCtrlStyle = TBSTYLE_FLAT | CCS_ADJUSTABLE;
constexpr DWORD kToolbarStyle =
    WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC;
constexpr int kFindWidth = 120;

// How bars make their find box (SetFindBox).
IXToolBarFindBox* g_findBox = nullptr;

struct StandardText {
    UINT command;
    const char* text;
};

// The commands that get a standard label, with the label used when the catalogue has none.
constexpr StandardText kStandardLabels[] = {
    {57664, "About"}, {57600, "New"}, {57601, "Open"}, {57603, "Save"}, {60684, "Ctrl+P"}, {57608, "Ctrl+P"},
    {57609, "Print Preview"}, {57636, "Find"}, {57635, "Cut"}, {57634, "Copy"}, {57637, "Paste"}, {57632, "Clear"},
    {60672, "Ins"}, {60673, "Home"}, {60679, "Del"}, {60674, "View"}, {60691, "Find"}, {60675, "F5"},
    {60680, "Ctrl+Del"}, {60700, "Copy"}, {60710, "Ctrl+O"}, {60685, "F10"}, {60706, "F11"}, {32772, "Root"},
    {32769, "Up"}, {32773, "Cut"}, {32774, "Copy"}, {32775, "Paste"}, {32780, "Open"}, {60705, "Alt+E"},
    {60703, "Find"}, {60704, "Cancel"}, {60694, "Πρόσβαση ομάδας"}, {60695, "Πρόσβαση ομάδων"},
    {60697, "Πρόσβαση όλων"}, {60696, "Απαγόρευση όλων"}, {60698, "Άνοιγμα δέντρου"},
    {60699, "Κλείσιμο δέντρου"}, {60707, "Μπάρες"}, {60709, "Πίτες"}, {60708, "Γραμμές"}, {60720, "Ctrl+S"},
    {60721, "Ctrl+F"},
};

// The grey copy of an icon for its disabled state: every pixel that is not pure black takes the
// grey of its weighted sum (truncated), black stays black, the transparency is kept.
QPixmap GreyIcon(const QPixmap& icon)
{
    // This format gives one QRgb for each pixel with colour and alpha kept apart, which the direct
    // access to the lines below relies on.
    QImage image = icon.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = line[x];
            // The test leaves out the alpha byte, so transparent pixels stored as black are passed
            // over too.
            if ((c & 0xFFFFFF) == 0)
                continue;
            // Green weighs most and blue least: pure red gives 0.299 * 255 = 76.245, cut to 76,
            // and pure green 149.685, cut to 149.
            const int grey = static_cast<int>(std::trunc((0.587 * qGreen(c) + 0.299 * qRed(c)) + 0.114 * qBlue(c)));
            line[x] = qRgba(grey, grey, grey, qAlpha(c));
        }
    }
    return QPixmap::fromImage(image);
}

QPixmap IconPixmap(LPCTSTR name, CSize size)
{
    const QIcon icon = tv::rc::LoadIconResource(tv::rc::KeyOf(name));
    if (icon.isNull())
        return QPixmap();
    // Negative sizes are raised to 0, and a size with either side 0 falls back to 32 by 32, so an
    // image list that reports no size yet still yields an icon.
    const QSize want(std::max<int>(size.cx, 0), std::max<int>(size.cy, 0));
    return icon.pixmap(want.isEmpty() ? QSize(32, 32) : want);
}

// A second name that names another resource than the first (names as text, ids by value).
bool Differs(LPCTSTR name, LPCTSTR other)
{
    // A null name counts as not different, so AddIcon then derives the image from the normal one.
    return name && tv::rc::KeyOf(name) != tv::rc::KeyOf(other);
}

LPCTSTR ResourceName(UINT id)
{
    return id ? MAKEINTRESOURCE(id) : nullptr;
}

CXToolBar* BarOf(const CCmdUI* ui)
{
    // OnUpdateCmdUI puts the bar into m_pOther. For a command-UI object without a toolbar the
    // result is null, and the callers then only record the state.
    return dynamic_cast<CXToolBar*>(ui->m_pOther);
}

} // namespace

IMPLEMENT_DYNAMIC(CXToolBar, CToolBar)

// ---- CToolCmdUI ------------------------------------------------------------------------------

void CToolCmdUI::Enable(BOOL on)
{
    // Tells CCmdUI::DoUpdate that a handler has decided the state; otherwise it could disable the
    // button for want of a handler.
    m_bEnableChanged = TRUE;
    m_bEnabled = on;
    CXToolBar* bar = BarOf(this);
    if (!bar)
        return;
    const int index = static_cast<int>(m_nIndex);
    // The find box is a window of its own and does not follow the button's style, so it is
    // switched separately.
    if (bar->GetItemID(index) == ID_TARVO_FIND && bar->m_pFindEdit)
        bar->m_pFindEdit->EnableWindow(on);
    UINT style = bar->GetButtonStyle(index);
    // Disabling also clears the pressed bit, so a button disabled while held down does not stay
    // drawn as pressed. Enabling leaves the other bits alone.
    style = on ? style & ~TBBS_DISABLED : (style | TBBS_DISABLED) & ~TBBS_PRESSED;
    bar->SetButtonStyle(index, style);
}

void CToolCmdUI::SetCheck(int check)
{
    m_nCheck = check;
    CXToolBar* bar = BarOf(this);
    if (!bar)
        return;
    const int index = static_cast<int>(m_nIndex);
    // Both state bits are cleared first, so going from checked to indeterminate cannot leave the
    // two set together. Values other than 1 and 2 end up unchecked.
    UINT style = bar->GetButtonStyle(index) & ~(TBBS_CHECKED | TBBS_INDETERMINATE);
    if (check == 1)
        style |= TBBS_CHECKED;
    else if (check == 2)
        style |= TBBS_INDETERMINATE;
    // The checkbox style is added even for an unchecked button, so any button whose handler calls
    // SetCheck becomes a check button from then on.
    bar->SetButtonStyle(index, style | TBBS_CHECKBOX);
}

// ---- creating and loading ------------------------------------------------------------------------

CXToolBar::~CXToolBar()
{
    // The edit is a child of the bar, so its window is closed and its object deleted while the
    // bar's window still exists. The bar owns the object that the find box maker returned.
    if (m_pFindEdit) {
        m_pFindEdit->DestroyWindow();
        delete m_pFindEdit;
        m_pFindEdit = nullptr;
    }
    if (m_hWnd)
        DestroyWindow();
}

BOOL CXToolBar::Create(CWnd* parent)
{
    return CreateEx(parent, kToolbarCtrlStyle, kToolbarStyle, CRect(0, 0, 0, 0), AFX_IDW_TOOLBAR);
}

void CXToolBar::AttachImageLists()
{
    // The order is normal, hot, disabled. A button has one image index for all three lists, so
    // they must be filled in step.
    SetImageLists(m_xImageList.GetImageList(0), m_xImageList.GetImageList(1), m_xImageList.GetImageList(2));
}

BOOL CXToolBar::LoadToolBar(UINT id, int imageMode)
{
    const tv::rc::ToolbarTemplate* layout = tv::rc::FindToolbar(tv::rc::Key(id));
    if (!layout)
        return FALSE;
    const std::vector<UINT> items = layout->buttons;
    // The buttons come first because the form bar measures button 0 just below. A missing template
    // has already returned FALSE with the bar unchanged.
    if (!SetButtons(items.data(), static_cast<int>(items.size())))
        return FALSE;
    if (m_bFormBar) {
        CRect first;
        GetItemRect(0, &first);
        SetSizes(first.Size(), CSize(16, 15));
    } else {
        // The button is larger than its image to leave room for the border: images of 16 by 15
        // give buttons of 24 by 22.
        SetSizes(CSize(layout->cx + 8, layout->cy + 7), CSize(layout->cx, layout->cy));
    }
    m_xImageList.Create(layout->cx, layout->cy, imageMode, static_cast<int>(items.size()));
    const BOOL added = m_xImageList.AddBitmap(id, kToolbarMask);
    // The lists are attached only once they hold the bitmap. If it cannot be added, the buttons
    // are already set but the bar is not given the new lists.
    if (added)
        AttachImageLists();
    return added;
}

// ---- labels, tool tips and the find box ------------------------------------------------------------

IXToolBarFindBox* CXToolBar::SetFindBox(IXToolBarFindBox* findBox)
{
    // One maker serves all toolbars, and it is not owned here, so it must outlive its use. Set it
    // before Initialize, which asks it for the edit; the previous maker is returned so that a
    // caller can put it back.
    IXToolBarFindBox* previous = g_findBox;
    g_findBox = findBox;
    return previous;
}

BOOL CXToolBar::StandardLabel(UINT command, CString& label)
{
    for (const StandardText& entry : kStandardLabels) {
        if (entry.command != command)
            continue;
        // This command's label is fixed and does not go through the catalogue.
        if (command == ID_TARVO_F10) {
            label = CString("F10");
            return TRUE;
        }
        label = tv::controls::CatalogueMessage(command, CString(entry.text)).strLabel;
        return TRUE;
    }
    return FALSE;
}

CString CXToolBar::ToolTipText(UINT command)
{
    const CGenData::MSG_REC rec = tv::controls::CatalogueMessage(command, CString());
    // The first text that is not blank wins, in the order tool tip, status, label, prompt. A text
    // of spaces is empty after trimming and falls through to the next.
    for (CString text : {rec.strToolTip, rec.strStatus, rec.strLabel, rec.strPrompt}) {
        text.Trim();
        if (!text.IsEmpty())
            return text;
    }
    return CString();
}

BOOL CXToolBar::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    auto* info = reinterpret_cast<NMTTDISPINFOW*>(lParam);
    // With TTF_IDISHWND set, idFrom is a window handle and not a command id, so such requests go
    // to the base class.
    if (info && info->hdr.code == TTN_GETDISPINFOW && !(info->uFlags & TTF_IDISHWND)) {
        const CString tip = ToolTipText(static_cast<UINT>(info->hdr.idFrom));
        if (!tip.IsEmpty()) {
            // The tool tip reads the text through the pointer after this method has returned, so
            // it must live in a member; a pointer into the local tip would dangle. The next
            // request overwrites it.
            m_tipText.assign(tip.GetString(), static_cast<size_t>(tip.GetLength()));
            info->lpszText = m_tipText.data();
            info->hinst = nullptr;
            if (result)
                *result = TRUE;
            return TRUE;
        }
    }
    return CToolBar::OnNotify(wParam, lParam, result);
}

int CXToolBar::Initialize()
{
    // Form bars get no labels but do get the find box. For the other bars a command that is not in
    // the table keeps the text it has.
    if (!m_bFormBar) {
        for (int i = 0; i < GetCount(); ++i) {
            CString label;
            if (!(GetButtonStyle(i) & TBBS_SEPARATOR) && StandardLabel(GetItemID(i), label))
                SetButtonText(i, label.GetString());
        }
    }
    // Runs after the labels, since it deletes and inserts buttons and so changes the positions.
    InitFind();
    return 0;
}

void CXToolBar::InitFind()
{
    if (GetCount() > 0) {
        CRect first;
        GetItemRect(0, &first);
        SetSizes(first.Size(), CSize(16, 15));
    }
    int index = CommandToIndex(ID_TARVO_FIND);
    // Once the edit has been made, a second call ends here. Running on would delete another button
    // in front of the find box.
    if (index < 0 || m_bFindEdit)
        return;
    // Relative to the bar, and narrower than the slot given to SetButtonWindow below: from 4 to
    // 112 is 108 wide in a slot of 120.
    const CRect box(4, 2, kFindWidth - 8, 22);
    if (CXEdit* edit = g_findBox ? g_findBox->Create(this, box, ID_TARVO_FIND) : nullptr) {
        m_pFindEdit = edit;
        m_bFindEdit = TRUE;
    }
    SetButtonWindow(index, m_pFindEdit, kFindWidth);
    if (index > 0) {
        // The button in front of the find box is removed, whatever it is, so a toolbar template
        // needs an entry there that can go. The find box moves down by one, and index follows it
        // for the test below.
        DeleteButton(index - 1);
        --index;
    }
    // Sets the find box off from the next button unless a separator is there already. When the
    // find box is last, nothing is added.
    if (index + 1 < GetCount() && !(GetButtonStyle(index + 1) & TBBS_SEPARATOR))
        InsertButton(index + 1, 0, -1, TBBS_SEPARATOR);
}

BOOL CXToolBar::SetUpFind(void* target, BOOL enable)
{
    // A null target leaves the earlier target in place, so the method can also be called just to
    // enable or disable the edit. The result is TRUE even for a bar without a find box.
    if (target && m_pFindEdit) {
        m_pFindTarget = target;
        // A list window among the host's windows becomes the list the find box searches.
        if (g_findBox)
            g_findBox->SetList(m_pFindEdit, GetTopLevelParent(), target);
    }
    if (m_pFindEdit)
        m_pFindEdit->EnableWindow(enable);
    return TRUE;
}

void CXToolBar::SelectFindEdit()
{
    if (m_pFindEdit)
        m_pFindEdit->SetFocus();
}

// ---- building by hand --------------------------------------------------------------------------------

BOOL CXToolBar::PrepareToolbar(int size)
{
    // Deletes from the front until the bar is empty, which avoids stepping through positions that
    // shift with each deletion.
    while (GetCount() > 0)
        DeleteButton(0);
    // A size of 16 gives buttons of 24 by 24. The image lists are new and empty after this method,
    // so images have to be added before buttons can show them.
    SetSizes(CSize(size + 8, size + 8), CSize(size, size));
    if (!m_xImageList.Create(size, size, 1, 0))
        return FALSE;
    AttachImageLists();
    return TRUE;
}

BOOL CXToolBar::AddSeparator(int index)
{
    return InsertButton(index, 0, -1, TBBS_SEPARATOR);
}

int CXToolBar::AddIcon(LPCTSTR normal, LPCTSTR hot, LPCTSTR disabled)
{
    const CSize size(m_xImageList.GetImgSize(), m_xImageList.GetImgHeight());
    const QPixmap normalImage = IconPixmap(normal, size);
    // Without a normal image nothing has been added yet, so the three lists remain equally long.
    if (normalImage.isNull())
        return -1;
    const QPixmap hotImage = Differs(hot, normal) ? IconPixmap(hot, size) : normalImage;
    // A missing disabled name, or one that names the normal icon again, gives a grey copy, so that
    // the disabled state can be told from the normal one. A hot icon in the same position simply
    // repeats the normal image.
    const QPixmap disabledImage = Differs(disabled, normal) ? IconPixmap(disabled, size) : GreyIcon(normalImage);
    CImageList* list = m_xImageList.GetImageList(0);
    if (!list)
        return -1;
    const int index = list->Add(tv::MakeIcon(QIcon(normalImage)));
    // Each list gets an image even when the hot or disabled icon fails to load. Leaving one out
    // would shift every later index in that list against the others.
    if (CImageList* h = m_xImageList.GetImageList(1))
        h->Add(tv::MakeIcon(QIcon(hotImage.isNull() ? normalImage : hotImage)));
    if (CImageList* d = m_xImageList.GetImageList(2))
        d->Add(tv::MakeIcon(QIcon(disabledImage.isNull() ? GreyIcon(normalImage) : disabledImage)));
    return index;
}

int CXToolBar::AddBitmap(LPCTSTR bitmap, COLORREF maskColour)
{
    if (!m_xImageList.AddBitmap(bitmap, maskColour))
        return -1;
    // The new image is the last in the normal list, and that position serves as the index for all
    // three lists.
    return m_xImageList.GetImageList(0)->GetImageCount() - 1;
}

BOOL CXToolBar::AddButton(int index, UINT command, LPCTSTR text, UINT type, LPCTSTR image, LPCTSTR hotImage,
                          LPCTSTR disabledImage, DWORD maskColour)
{
    int imageIndex = -1;
    // Type 1 takes icon resources, type 0 a bitmap with a mask colour, and other values are
    // refused. The hot and disabled names count for icons only, the mask colour for bitmaps only.
    if (type == 1)
        imageIndex = AddIcon(image, hotImage, disabledImage);
    else if (type == 0)
        imageIndex = AddBitmap(image, maskColour);
    else
        return FALSE;
    // No button is inserted when its image could not be loaded.
    if (imageIndex < 0)
        return FALSE;
    // All negative positions are turned into -1, the value that stands for the end of the bar.
    return InsertButton(index >= 0 ? index : -1, command, imageIndex, TBBS_BUTTON, CString(text ? text : u""));
}

BOOL CXToolBar::AddButton(int index, UINT command, LPCTSTR text, UINT type, LPCTSTR image, DWORD maskColour)
{
    return AddButton(index, command, text, type, image, nullptr, nullptr, maskColour);
}

BOOL CXToolBar::AddButton(int index, UINT command, LPCTSTR text, UINT type, UINT image, UINT hotImage,
                          UINT disabledImage, DWORD maskColour)
{
    return AddButton(index, command, text, type, ResourceName(image), ResourceName(hotImage),
                     ResourceName(disabledImage), maskColour);
}

BOOL CXToolBar::AddButton(int index, UINT command, LPCTSTR text, UINT type, UINT image, DWORD maskColour)
{
    return AddButton(index, command, text, type, ResourceName(image), nullptr, nullptr, maskColour);
}

void CXToolBar::AddToolBarBtn(CWnd* host, BOOL separator, UINT command, CString text, UINT bitmapId,
                              COLORREF maskColour)
{
    auto* holder = dynamic_cast<IXToolBarHost*>(host);
    if (!host || !host->m_hWnd || !holder)
        return;
    // A reference to the host's own slot, so storing the new bar below makes it known to the host
    // and later calls add to the same bar.
    CXToolBar*& bar = holder->XToolBarSlot();
    int image = 0;
    if (!bar) {
        auto* made = new CXToolBar;
        if (!made->CreateEx(host, kToolbarCtrlStyle, kToolbarStyle | CBRS_BORDER_TOP | CBRS_BORDER_BOTTOM,
                            CRect(0, 0, 0, 0), AFX_IDW_TOOLBAR)) {
            // The slot is still null here, so a later call tries again from the start.
            delete made;
            return;
        }
        bar = made;
        bar->m_xImageList.Create(16, 16, 1, 0);
        bar->AttachImageLists();
    } else if (CImageList* normal = bar->m_xImageList.GetImageList(0)) {
        // The count before the new bitmap is added is the index the bitmap will get: with three
        // images in the list (0 to 2) the new one is 3. For a bar just made it is 0.
        image = normal->GetImageCount();
    }
    // A separator uses no image, so it leaves before the bitmap is added; command, text and bitmap
    // are ignored. The bar itself is made even if a separator is its first item.
    if (separator) {
        bar->InsertButton(-1, 0, -1, TBBS_SEPARATOR);
        return;
    }
    bar->m_xImageList.AddBitmap(bitmapId, maskColour);
    bar->InsertButton(-1, command, image, TBBS_BUTTON, text);
    bar->AttachImageLists();
}

// ---- update-UI and messages ----------------------------------------------------------------------------

void CXToolBar::OnUpdateCmdUI(CCmdTarget* target, BOOL disableIfNoHandler)
{
    if (!target)
        target = GetOwner();
    const int count = GetCount();
    for (int i = 0; i < count; ++i) {
        const UINT id = GetItemID(i);
        const bool separator = (GetButtonStyle(i) & TBBS_SEPARATOR) != 0;
        // Separators have no state to update. The one exception is an entry with the find command
        // on a form bar, which carries the find box and must still be enabled or disabled through
        // CToolCmdUI::Enable.
        if (separator && !(m_bFormBar && id == ID_TARVO_FIND))
            continue;
        CToolCmdUI state;
        state.m_pOther = this;
        state.m_nIndex = static_cast<UINT>(i);
        state.m_nIndexMax = static_cast<UINT>(count);
        state.m_nID = id;
        // The bar's own handlers come first, with FALSE so that a command unknown to the bar is
        // not disabled before the target has been asked.
        if (state.DoUpdate(this, FALSE))
            continue;
        if (target)
            state.DoUpdate(target, disableIfNoHandler);
    }
}

void CXToolBar::DropFloatingSysMenu()
{
    // A floating bar's window has no system menu (and so no close box); the next float after a
    // dock removes it again.
    if (!IsFloating()) {
        // Docking clears the mark, because the next float may come with a new frame window that
        // still has its system menu.
        m_bNoSysMenu = FALSE;
        return;
    }
    CMiniFrameWnd* frame = GetFloatingFrame();
    // The mark spares the style change on the many position messages that arrive while the bar
    // floats.
    if (m_bNoSysMenu || !frame || !frame->IsKindOf(RUNTIME_CLASS(CMiniFrameWnd)))
        return;
    frame->ModifyStyle(WS_SYSMENU, 0);
    m_bNoSysMenu = TRUE;
}

LRESULT CXToolBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Answered here completely and not passed to the base class. The handle of the control that
    // lost the focus arrives in wParam.
    if (message == WM_CTRLLOSTFOCUS)
        return CtrlLostFocus(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)), static_cast<BOOL>(lParam));
    const LRESULT result = CToolBar::WindowProc(message, wParam, lParam);
    // Done after the base class has handled the message, so that its own focus work does not take
    // the focus back from the edit.
    if (message == WM_SETFOCUS && m_pFindEdit)
        m_pFindEdit->SetFocus();
    // Docking and floating both move the bar's window, so this message is used as the point to
    // check which state it is in.
    if (message == WM_WINDOWPOSCHANGING)
        DropFloatingSysMenu();
    return result;
}
