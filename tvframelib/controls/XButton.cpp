// CXButton and CXIconButton (see XButton.h).
#include "tvframelib/controls/XButton.h"

#include "tvframelib/controls/RadioGroup.h"
#include "tvframelib/controls/TVMemDC.h"

#include <QtGui/QPainter>
#include <QtWidgets/QWidget>

// Runs owner-drawn buttons from the bit set m_nState and gives standard buttons the focus
// behaviour of the data-entry controls. Each message handler asks IsCustom first: a standard
// button goes on to CButton, a custom one changes its bits and calls Update, which ends in the
// virtual Draw. A press enters StartTracking, mouse moves switch the highlight, and a release
// inside runs OnBMClick before EndTracking. s_pCapture is shared by all buttons and names the
// tracked one; while it is set, no other button can start tracking.
CXButton* CXButton::s_pCapture = nullptr;

IMPLEMENT_DYNAMIC(CXButton, CButton)

BEGIN_MESSAGE_MAP(CXButton, CButton)
    ON_WM_PAINT()
    ON_WM_ENABLE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_MOUSEMOVE()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_MESSAGE(BM_CLICK, OnBMClick)
    ON_MESSAGE(BM_SETCHECK, OnBMSetCheck)
    ON_MESSAGE(BM_SETSTATE, OnBMSetState)
    ON_MESSAGE(BM_GETCHECK, OnBMGetCheck)
    ON_MESSAGE(BM_GETSTATE, OnBMGetState)
END_MESSAGE_MAP()

CXButton::CXButton()
{
    CInitXCtrls::SetOwner(this);
}

CXButton::~CXButton()
{
    // A button destroyed while tracked must give up the shared pointer, or StartTracking would
    // refuse every later press on any custom button.
    if (s_pCapture == this)
        s_pCapture = nullptr;
}

// Draws nothing, so a custom class without its own Draw shows just the background filled by
// DoDraw.
void CXButton::Draw(CDC*, const CRect&, const CXButtonData&) {}

BOOL CXButton::IsRadio() const
{
    return CRadioHelpers::IsRadioStyle(GetStyle());
}

BOOL CXButton::Is3State() const
{
    return CRadioHelpers::Is3StateStyle(GetStyle());
}

BOOL CXButton::IsAuto() const
{
    return CRadioHelpers::IsAutoStyle(GetStyle());
}

BOOL CXButton::IsCheck() const
{
    return LowStyle() == BS_CHECKBOX || LowStyle() == BS_AUTOCHECKBOX || Is3State();
}

// `mask` may combine several bits. The bits change even without a window; Update then returns
// early and the next paint shows them.
void CXButton::SetStateFlag(UINT mask, BOOL on)
{
    if (on)
        m_nState |= mask;
    else
        m_nState &= ~mask;
    Update();
}

BOOL CXButton::InButtonRect(CPoint point) const
{
    CRect client;
    GetClientRect(&client);
    return client.PtInRect(point);
}

// With a dc (from OnPaint) it draws there, buffered if possible. Without one it renders into
// m_lastDrawing and invalidates the window, so the screen changes at the next paint. Only this
// second path refreshes m_lastDrawing.
void CXButton::Update(CDC* dc)
{
    if (!GetSafeHwnd() || !IsCustom())
        return;
    CRect rect;
    GetClientRect(&rect);
    if (dc) {
        if (!DoBufferDraw(dc, rect))
            DoDraw(dc, rect);
        return;
    }
    // Outside a paint the window is drawn again by its next paint; keep what it will show.
    QImage image(std::max(1L, static_cast<long>(rect.Width())), std::max(1L, static_cast<long>(rect.Height())),
                 QImage::Format_ARGB32);
    CDC own;
    own.AttachDevice(&image);
    DoDraw(&own, rect);
    own.ReleaseDevice();
    m_lastDrawing = image;
    // No erase is needed, because DoDraw fills the whole client area itself.
    Invalidate(FALSE);
}

// FALSE means that nothing was drawn, and Update then calls DoDraw on the target dc directly.
BOOL CXButton::DoBufferDraw(CDC* dc, const CRect& rect)
{
    if (CTVMemDC::IsPrinting(dc))
        return FALSE;
    CTVMemDC memory(dc, rect);
    if (!memory.IsMemory())
        return FALSE;
    DoDraw(&memory, rect);
    return TRUE;
}

void CXButton::DoDraw(CDC* dc, const CRect& rect)
{
    dc->FillSolidRect(&rect, GetSysColor(COLOR_MENU));
    CXButtonData data;
    data.m_bSelected = (m_nState & stSelected) ? 1 : 0;
    data.m_bThreeState = (m_nState & stThreeState) ? 1 : 0;
    data.m_bHilite = (m_nState & stHilite) ? 1 : 0;
    data.m_bFocus = (m_nState & stFocus) ? 1 : 0;
    // Enabled state and text come from the window at drawing time; they have no bit in m_nState.
    data.m_bEnabled = IsWindowEnabled() ? 1 : 0;
    GetWindowText(data.m_strText);
    Draw(dc, rect, data);
}

void CXButton::StartTracking()
{
    if (s_pCapture)
        return;
    // The focus moves before the capture is taken: the button losing it runs OnKillFocus, which
    // ends its own tracking.
    SetFocus();
    s_pCapture = this;
    m_bTracking = 1;
    m_nState |= stHilite;
    Update();
}

// May be called when nothing is tracked: the bits are cleared anyway, but the redraw happens only
// for the owner of s_pCapture.
void CXButton::EndTracking()
{
    m_nState &= ~static_cast<UINT>(stHilite);
    m_bTracking = 0;
    if (s_pCapture == this) {
        s_pCapture = nullptr;
        Update();
    }
}

void CXButton::TellGroupClicked()
{
    if (IsRadio())
        CRadioHelpers::TellGroupClicked(this);
}

void CXButton::OnPaint()
{
    if (!IsCustom()) {
        Default();
        return;
    }
    CPaintDC dc(this);
    Update(&dc);
}

void CXButton::OnEnable(BOOL enable)
{
    if (!IsCustom()) {
        CButton::OnEnable(enable);
        return;
    }
    // A repaint is enough, since DoDraw asks IsWindowEnabled each time.
    Invalidate(FALSE);
}

void CXButton::OnLButtonDown(UINT flags, CPoint point)
{
    if (!IsCustom()) {
        CButton::OnLButtonDown(flags, point);
        return;
    }
    StartTracking();
}

void CXButton::OnLButtonDblClk(UINT flags, CPoint point)
{
    if (!IsCustom()) {
        CButton::OnLButtonDblClk(flags, point);
        return;
    }
    // The second press of a quick pair arrives as a double click; without this it would not start
    // tracking and its release would not click.
    StartTracking();
}

void CXButton::OnMouseMove(UINT flags, CPoint point)
{
    if (!IsCustom() || !m_bTracking) {
        CButton::OnMouseMove(flags, point);
        return;
    }
    const BOOL inside = InButtonRect(point);
    // Redraws only when the pointer crosses the button's edge, not on every move.
    if (inside != GetHiliteState())
        SetHiliteState(inside);
}

void CXButton::OnLButtonUp(UINT flags, CPoint point)
{
    if (!IsCustom()) {
        CButton::OnLButtonUp(flags, point);
        if (InButtonRect(point))
            TellGroupClicked();
        return;
    }
    if (m_bTracking && InButtonRect(point))
        OnBMClick(0, 0);
    EndTracking();
}

void CXButton::OnSetFocus(CWnd* oldWnd)
{
    if (IsCustom()) {
        m_nState |= stFocus;
        Update();
        return;
    }
    RestoreIdleMessage();
    CButton::OnSetFocus(oldWnd);
    ShowSpecial(TRUE);
    // Tells check-like styles from push buttons by two style bits: push styles 0 and 1 give 0, an
    // automatic check box (3) gives 2. OnKillFocus relies on the answer kept here.
    m_bCheckStyle = (GetStyle() & 6) != 0;
    if (m_bCheckStyle)
        m_nCheckAtFocus = static_cast<int>(SendMessage(BM_GETCHECK));
    else
        SetButtonStyle(GetButtonStyle() | BS_DEFPUSHBUTTON, TRUE);
    ShowTip(GetParent());
    SendStatusBarMessage();
    Invalidate();
}

void CXButton::OnKillFocus(CWnd* newWnd)
{
    if (IsCustom()) {
        m_nState &= ~static_cast<UINT>(stFocus);
        EndTracking();
        Update();
        return;
    }
    RestoreIdleMessage();
    ShowSpecial(FALSE);
    CButton::OnKillFocus(newWnd);
    if (m_bCheckStyle) {
        // The owner hears of a change once, on leaving, and only if the final state differs:
        // checked and unchecked again while focused sends nothing.
        if (static_cast<int>(SendMessage(BM_GETCHECK)) != m_nCheckAtFocus)
            SendToOwnerDlg(WM_CTRLCHANGED, 1, 0);
    } else {
        SetButtonStyle(GetButtonStyle() & ~static_cast<UINT>(BS_DEFPUSHBUTTON), TRUE);
    }
    HideTip();
    Invalidate();
}

// Handles both BM_CLICK and a mouse release inside. The new state is set and drawn before the
// parent is told, so the parent reads the new value.
LRESULT CXButton::OnBMClick(WPARAM wParam, LPARAM lParam)
{
    if (!IsCustom())
        return Default();
    (void)wParam;
    (void)lParam;
    if (IsCheck()) {
        // In the low two bits a three-state box goes 0, 1, 3, 0: the indeterminate step keeps
        // stSelected set, and leaving it clears both bits. A two-state box goes 0, 1, 0.
        if (Is3State() && (m_nState & stThreeState))
            m_nState &= ~static_cast<UINT>(stThreeState | stSelected);
        else if (!(m_nState & stSelected))
            m_nState |= stSelected;
        else if (Is3State())
            m_nState |= stThreeState;
        else
            m_nState &= ~static_cast<UINT>(stSelected);
        Update();
    } else if (IsRadio()) {
        // A radio already selected stays so, and a non-automatic one is not checked here; the
        // group is told of the click in either case.
        if (!(m_nState & stSelected) && IsAuto()) {
            m_nState |= stSelected;
            Update();
            CRadioHelpers::HitRadioItem(this);
        }
        TellGroupClicked();
    }
    if (!(m_nState & stFocus))
        SetFocus();
    CRadioHelpers::TellParentClicked(this);
    return 0;
}

LRESULT CXButton::OnBMSetCheck(WPARAM wParam, LPARAM)
{
    if (!IsCustom())
        return Default();
    EndTracking();
    if (wParam == BST_INDETERMINATE)
        m_nState |= stThreeState;
    else if (wParam)
        m_nState |= stSelected;
    else
        m_nState &= ~static_cast<UINT>(stSelected);
    Update();
    return 0;
}

LRESULT CXButton::OnBMSetState(WPARAM wParam, LPARAM)
{
    if (!IsCustom())
        return Default();
    EndTracking();
    // Replaces all the bits at once, focus included: a wParam of 1 leaves the button selected and
    // nothing else.
    m_nState = static_cast<UINT>(wParam);
    Update();
    return 0;
}

LRESULT CXButton::OnBMGetCheck(WPARAM, LPARAM)
{
    if (!IsCustom())
        return Default();
    return m_nState & 3;
}

LRESULT CXButton::OnBMGetState(WPARAM, LPARAM)
{
    if (!IsCustom())
        return Default();
    // The pressed and focused bits, 4 and 8, have the values of BST_PUSHED and BST_FOCUS.
    return m_nState;
}

// ---- CXIconButton ----------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CXIconButton, CXButton)

int CXIconButton::LoadIconA(UINT bitmapId, int image, CSize size)
{
    CBitmap bitmap;
    // A bitmap that fails to load leaves the previous images and size in place.
    if (!bitmap.LoadBitmap(bitmapId))
        return 0;
    m_imageList.DeleteImageList();
    m_imageList.Create(size.cx, size.cy, ILC_MASK | ILC_COLOR24, 0, 10);
    m_imageList.Add(&bitmap, GetSysColor(COLOR_BTNFACE));
    m_nImageWidth = size.cx;
    m_nImageHeight = size.cy;
    const int count = m_imageList.GetImageCount();
    if (image >= 1 && image <= count) {
        // Runs from the end so that a removal never shifts an index still to be visited. With 4
        // images and `image` 2, it removes 3, 2 and 0, and the wanted one ends up at index 0.
        for (int i = count - 1; i >= 0; --i) {
            if (i != image - 1)
                m_imageList.Remove(i);
        }
    }
    return 0;
}

CRect CXIconButton::GetBorderRect(const CRect& rect, CSize size)
{
    CRect out(rect);
    out.InflateRect(size);
    return out;
}

void CXIconButton::Draw(CDC* dc, const CRect& rect, const CXButtonData& data)
{
    // Needs exactly one image; a strip left whole because `image` was out of range draws nothing.
    if (m_imageList.GetImageCount() != 1)
        return;
    // The size LoadIconA kept, else the list's own (images added by hand).
    const CSize size = m_nImageWidth > 0 ? CSize(m_nImageWidth, m_nImageHeight) : m_imageList.GetImageSize();
    const CPoint centre = rect.CenterPoint();
    // Right and bottom are computed from left and top, so odd sizes survive: width 15 runs from
    // centre - 7 to centre + 8.
    const CRect image(centre.x - size.cx / 2, centre.y - size.cy / 2, centre.x - size.cx / 2 + size.cx,
                      centre.y - size.cy / 2 + size.cy);
    // The frames nest around the image: selected plate at 3 pixels, focus rectangle at 5, edge at
    // 8.
    const CRect edge = GetBorderRect(image, CSize(8, 8));
    const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT);
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    if (data.m_bHilite)
        dc->Draw3dRect(&edge, shadow, light);   // sunken outer
    else
        dc->Draw3dRect(&edge, light, shadow);   // raised inner
    if (data.m_bEnabled) {
        if (data.m_bSelected) {
            const CRect pressed = GetBorderRect(image, CSize(3, 3));
            dc->FillSolidRect(&pressed, light);
            dc->Draw3dRect(&pressed, shadow, light);
        }
        m_imageList.Draw(dc, 0, image.TopLeft(), ILD_TRANSPARENT);
    } else {
        const QIcon icon(m_imageList.Image(0));
        // This icon is made anew for each drawing and belongs to this block, which must destroy it
        // after DrawState.
        const HICON disabled = tv::MakeIcon(QIcon(icon.pixmap(QSize(size.cx, size.cy), QIcon::Disabled)));
        dc->DrawState(image.TopLeft(), image.Size(), disabled, 0);
        DestroyIcon(disabled);
    }
    if (data.m_bFocus) {
        const CRect focus = GetBorderRect(image, CSize(5, 5));
        dc->DrawFocusRect(&focus);
    }
}
