// CColorDialog: the standard colour dialog.
//
//  1. DoModal answers IDOK with the chosen colour (GetColor) or IDCANCEL; the dialog opens on
//     the colour given to the constructor.
//  2. Tests answer it through SetColorDialogResponder; on the offscreen platform without one it
//     answers IDCANCEL, so nothing waits for a user who is not there.
#pragma once

#include "platform/mfc/Dialog.h"

#include <functional>
#include <optional>

constexpr DWORD CC_RGBINIT = 0x1;
constexpr DWORD CC_FULLOPEN = 0x2;
constexpr DWORD CC_ANYCOLOR = 0x100;

class CColorDialog {
public:
    // The CC_ flags choose the Windows dialog's layout; the one dialog here has a single layout
    // and opens on `initial` whatever they say.
    explicit CColorDialog(COLORREF initial = 0, DWORD flags = 0, CWnd* parent = nullptr);
    virtual ~CColorDialog() = default;
    virtual INT_PTR DoModal();
    // The chosen colour after IDOK, else the initial one.
    COLORREF GetColor() const { return m_color; }
    COLORREF InitialColor() const { return m_initial; }

private:
    COLORREF m_initial;
    COLORREF m_color;
    CWnd* m_parent;
};

namespace tv {
// Answers a colour dialog: the chosen colour, or nothing for Cancel. Empty function to remove.
using ColorDialogResponder = std::function<std::optional<COLORREF>(const CColorDialog&)>;
void SetColorDialogResponder(ColorDialogResponder responder);
} // namespace tv
