// CRadioHelpers and CRadioGroup (see RadioGroup.h).
#include "tvframelib/controls/RadioGroup.h"

#include <vector>

namespace {
// Classifies buttons by style or dialog code, and checks, reads and announces radio buttons
// through window messages. CRadioHelpers works on a dialog group, found by walking back to its
// first radio and then forward over its members. CRadioGroup works by geometry instead: its three
// public calls all go through DoRadioGroup, which numbers the automatic radios overlapping the
// box. Neither keeps any state; the checks live in the buttons.
DWORD StyleOf(CWnd* wnd)
{
    return wnd ? wnd->GetStyle() : 0;
}
} // namespace

BOOL CRadioHelpers::IsRadioStyle(DWORD style)
{
    // Nothing is masked out, so another button flag in the low word, such as BS_MULTILINE, makes
    // the test fail. IsAutoRadio differs: it compares only the type bits.
    const WORD low = static_cast<WORD>(style & 0xFFFF);
    return low == BS_AUTORADIOBUTTON || low == BS_RADIOBUTTON;
}

BOOL CRadioHelpers::Is3StateStyle(DWORD style)
{
    const WORD low = static_cast<WORD>(style & 0xFFFF);
    return low == BS_3STATE || low == BS_AUTO3STATE;
}

BOOL CRadioHelpers::IsAutoStyle(DWORD style)
{
    const WORD low = static_cast<WORD>(style & 0xFFFF);
    return low == BS_AUTOCHECKBOX || low == BS_AUTO3STATE || low == BS_AUTORADIOBUTTON;
}

BOOL CRadioHelpers::IsRadio(CWnd* wnd)
{
    return wnd && (wnd->SendMessage(WM_GETDLGCODE) & DLGC_RADIOBUTTON) != 0;
}

BOOL CRadioHelpers::IsAutoRadio(CWnd* wnd)
{
    // The button type as a whole: a bit test would take group boxes, check boxes and default
    // push buttons (whose types share bits with it) for radios.
    return (StyleOf(wnd) & BS_TYPEMASK) == BS_AUTORADIOBUTTON;
}

BOOL CRadioHelpers::IsRadioGroup(CWnd* wnd)
{
    return IsRadio(wnd) && (StyleOf(wnd) & WS_GROUP) != 0;
}

BOOL CRadioHelpers::IsGroupBox(CWnd* wnd)
{
    return (StyleOf(wnd) & BS_TYPEMASK) == BS_GROUPBOX;
}

void CRadioHelpers::SetAutoRadio(CWnd* wnd, int check)
{
    if (IsAutoRadio(wnd))
        wnd->SendMessage(BM_SETCHECK, static_cast<WPARAM>(check));
}

int CRadioHelpers::GetAutoRadio(CWnd* wnd)
{
    return IsAutoRadio(wnd) ? static_cast<int>(wnd->SendMessage(BM_GETCHECK)) : 0;
}

CWnd* CRadioHelpers::FindStartOfRadioGroup(CWnd* wnd)
{
    CWnd* parent = wnd ? wnd->GetParent() : nullptr;
    if (!parent)
        return nullptr;
    CWnd* current = wnd;
    CWnd* lastRadio = wnd;
    for (;;) {
        if (IsRadioGroup(current))
            return current;
        CWnd* previous = parent->GetNextDlgGroupItem(current, TRUE);
        if (!previous || previous == current)
            return nullptr;   // stalled
        // Dialog group items wrap round, so in a group of radios without WS_GROUP the walk would
        // otherwise circle for ever.
        if (previous == wnd)
            return nullptr;   // came back
        if (!IsRadio(previous))
            return lastRadio;
        lastRadio = previous;
        current = previous;
    }
}

void CRadioHelpers::HitRadioItem(CWnd* wnd)
{
    CWnd* start = FindStartOfRadioGroup(wnd);
    CWnd* parent = wnd ? wnd->GetParent() : nullptr;
    if (!start || !parent)
        return;
    CWnd* item = start;
    do {
        // Members other than the hit one get 0, and so does the hit one if it is not automatic.
        // The walk ends at the first item that is not a radio, or back at the start.
        item->SendMessage(BM_SETCHECK, (item == wnd && IsAutoRadio(item)) ? 1 : 0);
        item = parent->GetNextDlgGroupItem(item, FALSE);
    } while (item && item != start && IsRadio(item));
}

void CRadioHelpers::TellParentClicked(CWnd* wnd)
{
    if (CWnd* parent = wnd ? wnd->GetParent() : nullptr)
        parent->SendMessage(WM_COMMAND, MAKELONG(wnd->GetDlgCtrlID(), BN_CLICKED), reinterpret_cast<LPARAM>(wnd->m_hWnd));
}

void CRadioHelpers::TellGroupClicked(CWnd* wnd)
{
    if (!wnd)
        return;
    CRect own;
    wnd->GetWindowRect(&own);
    for (CWnd* sibling = wnd->GetWindow(GW_HWNDFIRST); sibling; sibling = sibling->GetWindow(GW_HWNDNEXT)) {
        if (!IsGroupBox(sibling))
            continue;
        CRect box;
        sibling->GetWindowRect(&box);
        CRect overlap;
        // The parent's handler runs inside this loop, and the sibling is used again for the next
        // step, so the handler must not destroy it.
        if (overlap.IntersectRect(&own, &box))
            TellParentClicked(sibling);
    }
}

IMPLEMENT_DYNAMIC(CRadioGroup, CButton)

int CRadioGroup::DoRadioGroup(CWnd* parent, const CRect& rect, BOOL get, int n)
{
    if (!parent)
        return 0;
    int count = 0;
    // Numbers follow the order of the child windows, not their place on the screen. With three
    // radios, n = 2 sends 0, 1, 0 and returns 3; get mode then returns 2.
    for (CWnd* child = parent->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
        CRect r;
        child->GetWindowRect(&r);
        CRect overlap;
        if (!overlap.IntersectRect(&r, &rect) || !CRadioHelpers::IsAutoRadio(child))
            continue;
        ++count;
        if (get) {
            if (child->SendMessage(BM_GETCHECK) != 0)
                return count;
        } else {
            child->SendMessage(BM_SETCHECK, count == n ? 1 : 0);
        }
    }
    return get ? 0 : count;
}

CRect CRadioGroup::GroupRect() const
{
    // Screen coordinates, to match the child rectangles that DoRadioGroup compares with.
    CRect r;
    GetWindowRect(&r);
    return r;
}

void CRadioGroup::SetRadio(int n)
{
    DoRadioGroup(GetParent(), GroupRect(), FALSE, n);
}

int CRadioGroup::GetRadio()
{
    return DoRadioGroup(GetParent(), GroupRect(), TRUE, 0);
}

void CRadioGroup::UnselectAll()
{
    // Counting starts at 1, so 0 matches no radio and each one is unchecked.
    DoRadioGroup(GetParent(), GroupRect(), FALSE, 0);
}
