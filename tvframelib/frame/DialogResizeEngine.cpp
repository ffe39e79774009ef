// The dialog resize engine: building the layout records and the layout pass.
#include "tvframelib/frame/DialogResizeEngine.h"

#include "platform/mfc/Exception.h"
#include "platform/mfc/Gdi.h"
#include "platform/mfc/Wnd.h"

namespace {

constexpr DWORD kSizeOrMoveX = kResizeSizeX | kResizeMoveX;
constexpr DWORD kSizeOrMoveY = kResizeSizeY | kResizeMoveY;
constexpr DWORD kControlFlags = 0x1F;
constexpr DWORD SBS_SIZEBOXBOTTOMRIGHTALIGN = 0x0004;
constexpr DWORD SBS_SIZEBOX = 0x0008;

// Bits 16-23 hold the number of records in a group, so flags of 0x00031001 give 3.
int GroupCount(DWORD flags) { return static_cast<int>((flags >> 16) & 0xFF); }

// The control's present rectangle in the dialog's client coordinates.
CRect ChildRect(CWnd* dialog, CWnd* control)
{
    CRect rect;
    control->GetWindowRect(&rect);
    dialog->ScreenToClient(&rect);
    return rect;
}

// One axis of a control inside a group: the new near and far edges.
void PlaceInGroup(LONG groupStart, int groupSize, int delta, LONG recordedNear, LONG recordedFar, int nextStart,
                  bool sizes, LONG& outNear, LONG& outFar)
{
    // Worked case: a group from 10 to 210 that grows by 100 has scaled = 300. A control recorded
    // at 60..110 then starts at 10 + 50 * 300 / 200 = 85; it ends at 135 when it only moves and at
    // 160 when it sizes.
    const int scaled = groupSize + delta;
    outNear = groupStart + MulDiv(recordedNear - groupStart, scaled, groupSize);
    if (!sizes) {
        outFar = outNear + (recordedFar - recordedNear);
        return;
    }
    // With a next control recorded at 120, the far edge is that control's new start, 10 + 110 *
    // 300 / 200 = 175, less the recorded gap of 10, so 165. Scaling the far edge alone would widen
    // the gap to 15.
    if (nextStart == -1)
        outFar = groupStart + MulDiv(recordedFar - groupStart, scaled, groupSize);
    else
        outFar = groupStart + MulDiv(nextStart - groupStart, scaled, groupSize) - (nextStart - recordedFar);
}

} // namespace

CDialogResizeEngine::CDialogResizeEngine() = default;

CDialogResizeEngine::~CDialogResizeEngine() = default;

void CDialogResizeEngine::AddToResizeMap(int controlId, DWORD flags)
{
    m_runtimeMap.push_back({controlId, flags});
}

// Turns one map row into a record or a group boundary. groupStart is the index of the open group's
// first record, or -1 outside a group; groupEmpty is true from a start marker until the next
// control is recorded. InitResizing owns both, so they carry over from the run-time map into the
// static one.
void CDialogResizeEngine::AddEntry(const AfxResizeMap& entry, int& groupStart, bool& groupEmpty)
{
    if (entry.nCtlID == -1) {
        if (entry.dwResizeFlags == kResizeGroupStart) {
            groupStart = static_cast<int>(m_records.size());
            groupEmpty = true;
        } else if (entry.dwResizeFlags == kResizeGroupEnd) {
            const int count = static_cast<int>(m_records.size()) - groupStart;
            // A negative start has to be caught before it is used as an index. A group whose
            // controls are all absent from the dialog counts as empty too.
            if (groupStart < 0 || count == 0)
                AfxThrowInvalidArgException();
            AfxResizeData& first = m_records[static_cast<size_t>(groupStart)];
            // The old count bits are cleared before the new ones go in; a group of three sets
            // 0x00030000.
            first.dwResizeFlags = (first.dwResizeFlags & ~0x00FF0000u) | (static_cast<DWORD>(count % 256) << 16);
            groupStart = -1;
        }
        return;
    }
    CWnd* control = m_pDialog->GetDlgItem(entry.nCtlID);
    if (!control)
        return;
    AfxResizeData data;
    data.nCtlID = entry.nCtlID;
    data.dwResizeFlags = entry.dwResizeFlags;
    // The start bit goes to the first control that exists, so a missing first control does not
    // leave the group without a head.
    if (groupStart >= 0 && groupEmpty)
        data.dwResizeFlags |= kResizeGroupStart;
    groupEmpty = false;
    data.rect = ChildRect(m_pDialog, control);
    m_records.push_back(data);
}

void CDialogResizeEngine::InitResizing(CWnd* dialog, const AfxResizeMap* staticMap, BOOL addGrip,
                                       BOOL minimumFromCurrent, DWORD style)
{
    m_pDialog = dialog;
    if ((dialog->GetStyle() & style) != style)
        dialog->ModifyStyle(0, style & ~dialog->GetStyle());
    // The run-time map is kept, so a second call reads its rows again.
    m_records.clear();
    CRect client;
    dialog->GetClientRect(&client);
    m_initialClient = CSize(client.Width(), client.Height());
    m_minTrack = CSize(-1, -1);
    m_bGrip = FALSE;

    if (addGrip && !dialog->GetDlgItem(kResizeGripId)) {
        auto grip = std::make_unique<CWnd>();
        const DWORD gripStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | SBS_SIZEBOX | SBS_SIZEBOXBOTTOMRIGHTALIGN;
        // The bottom-right style makes the scroll bar take the lower right corner of the rectangle
        // it is given, which is why the whole client area is passed.
        if (grip->Create(u"SCROLLBAR", u"", gripStyle, client, dialog, kResizeGripId)) {
            m_bGrip = TRUE;
            // 0x401C is kResizeGrip with the repaint bit and both move bits, so the grip follows
            // the lower right corner.
            m_records.push_back({kResizeGripId, 0x401C, ChildRect(dialog, grip.get())});
            m_grip = std::move(grip);
        }
    }
    if (minimumFromCurrent) {
        // Track sizes apply to the whole window with its frame, so the client size would be too
        // small here.
        CRect window;
        dialog->GetWindowRect(&window);
        m_minTrack = CSize(window.Width(), window.Height());
    }

    int groupStart = -1;
    bool groupEmpty = false;
    for (const AfxResizeMap& entry : m_runtimeMap)
        AddEntry(entry, groupStart, groupEmpty);
    for (const AfxResizeMap* entry = staticMap; entry; ++entry) {
        if (entry->nCtlID == -1 && entry->dwResizeFlags == 0)
            break;
        AddEntry(*entry, groupStart, groupEmpty);
    }
}

BOOL CDialogResizeEngine::PositionControl(int width, int height, const RECT& group, const AfxResizeData& data,
                                          bool inGroup, int nextStart)
{
    CWnd* control = m_pDialog ? m_pDialog->GetDlgItem(data.nCtlID) : nullptr;
    if (!control)
        return TRUE;
    const int dW = width - m_initialClient.cx;
    const int dH = height - m_initialClient.cy;
    const DWORD flags = data.dwResizeFlags;
    const RECT& r = data.rect;
    CRect R = ChildRect(m_pDialog, control);

    if (!inGroup) {
        // For a client area 50 wider, a control recorded at 10..110 goes to 60..160 when it moves;
        // with the size flag alone its right edge goes to 160 and its left edge stays.
        if (flags & kSizeOrMoveX) {
            R.right = r.right + dW;
            if (flags & kResizeMoveX)
                R.left = r.left + dW;
        }
        if (flags & kSizeOrMoveY) {
            R.bottom = r.bottom + dH;
            if (flags & kResizeMoveY)
                R.top = r.top + dH;
        }
    } else {
        if (flags & kSizeOrMoveX)
            PlaceInGroup(group.left, group.right - group.left, dW, r.left, r.right, nextStart,
                         (flags & kResizeSizeX) != 0, R.left, R.right);
        if (flags & kSizeOrMoveY)
            PlaceInGroup(group.top, group.bottom - group.top, dH, r.top, r.bottom, nextStart,
                         (flags & kResizeSizeY) != 0, R.top, R.bottom);
    }
    if (flags & kResizeRepaint)
        control->Invalidate(TRUE);
    // SWP_NOZORDER matters because the z-order of a dialog's controls is also their tab order.
    if (flags & kControlFlags)
        control->SetWindowPos(nullptr, R.left, R.top, R.Width(), R.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}

void CDialogResizeEngine::UpdateLayout(int width, int height, BOOL lessToolbar, BOOL lessStatusBar)
{
    if (!m_pDialog)
        return;
    const auto barHeight = [this](int id) {
        CWnd* bar = m_pDialog->GetDlgItem(id);
        if (!bar)
            return 0;
        CRect rect;
        bar->GetClientRect(&rect);
        return static_cast<int>(rect.Height());
    };
    if (lessToolbar)
        height -= barHeight(kResizeToolbarId);
    if (lessStatusBar)
        height -= barHeight(kResizeGripId);

    const size_t count = m_records.size();
    for (size_t i = 0; i < count;) {
        const AfxResizeData& head = m_records[i];
        const size_t n = (head.dwResizeFlags & kResizeGroupStart) ? static_cast<size_t>(GroupCount(head.dwResizeFlags)) : 0;
        // A group that was never closed has the start bit but a count of 0, so its controls are
        // placed one by one.
        if (n == 0 || i + n > count) {
            PositionControl(width, height, RECT{0, 0, 0, 0}, head, false, -1);
            ++i;
            continue;
        }
        CRect group(m_records[i].rect);
        for (size_t j = i; j < i + n; ++j) {
            const RECT& r = m_records[j].rect;
            group.left = std::min(group.left, r.left);
            group.top = std::min(group.top, r.top);
            group.right = std::max(group.right, r.right);
            group.bottom = std::max(group.bottom, r.bottom);
        }
        for (size_t j = i; j < i + n; ++j)
            PositionControl(width, height, group, m_records[j], true, NextStart(j, i + n));
        i += n;
    }
    if (count > 0)
        m_pDialog->RedrawWindow(nullptr, nullptr, 0);
}

// Returns the recorded near edge of the next control in the group, or -1 when the far edge should
// simply scale. Both controls must size along the same axis, and their present rectangles must not
// overlap there; the x axis is tried first.
int CDialogResizeEngine::NextStart(size_t j, size_t groupEnd) const
{
    if (j + 1 >= groupEnd)
        return -1;
    const AfxResizeData& a = m_records[j];
    const AfxResizeData& b = m_records[j + 1];
    constexpr DWORD kSizes = kResizeSizeX | kResizeSizeY;
    if (!(a.dwResizeFlags & kSizes) || !(b.dwResizeFlags & kSizes))
        return -1;
    CWnd* ca = m_pDialog->GetDlgItem(a.nCtlID);
    CWnd* cb = m_pDialog->GetDlgItem(b.nCtlID);
    if (!ca || !cb)
        return -1;
    const CRect ra = ChildRect(m_pDialog, ca);
    const CRect rb = ChildRect(m_pDialog, cb);
    if ((a.dwResizeFlags & kResizeSizeX) && (b.dwResizeFlags & kResizeSizeX))
        return rb.left >= ra.right ? b.rect.left : -1;
    if ((a.dwResizeFlags & kResizeSizeY) && (b.dwResizeFlags & kResizeSizeY))
        return rb.top >= ra.bottom ? b.rect.top : -1;
    return -1;
}

void CDialogResizeEngine::OnSize(UINT type, int cx, int cy)
{
    if (!m_pDialog)
        return;
    if (m_bGrip) {
        if (CWnd* grip = m_pDialog->GetDlgItem(kResizeGripId)) {
            if (type == SIZE_MAXIMIZED)
                grip->ShowWindow(SW_HIDE);
            else if (type == SIZE_RESTORED)
                grip->ShowWindow(SW_SHOW);
        }
    }
    if (type == SIZE_MINIMIZED || m_bNoLayout)
        return;
    UpdateLayout(cx, cy, FALSE, FALSE);
}

void CDialogResizeEngine::OnGetMinMaxInfo(MINMAXINFO* info) const
{
    if (!info)
        return;
    // A -1 in either direction means that no minimum was set, and the system's own values stay in
    // place.
    if (m_minTrack.cx != -1 && m_minTrack.cy != -1) {
        info->ptMinTrackSize.x = m_minTrack.cx;
        info->ptMinTrackSize.y = m_minTrack.cy;
    }
    if (m_bMaxTrack) {
        info->ptMaxTrackSize.x = m_maxTrack.cx;
        info->ptMaxTrackSize.y = m_maxTrack.cy;
    }
}
