// CDlgEleDiath: the availability dialog ("ΕΛΕΓΧΟΣ ΔΙΑΘΕΣΙΜΟΤΗΤΑΣ"): the availability file
// received for an order, one row per ordered item with its status image, and the user's
// decision to execute the order or not.
//
// The availability file: Windows-1253 text, one item per line, nine TAB-separated fields:
// requested item's mark and description, linked item's mark and description, a mark, ordered
// and available quantities, comments, status flag ('0' whole quantity, '1' not identified,
// '2' part of it, '3' none).
//
// Invariants:
//  1. Every line gives one row, read as ParseLine says (missing fields empty, quantities 0
//     when they do not parse), so the user sees the whole file; a line that does not hold the
//     nine fields, or whose quantities or flag are not what the format gives, is also named in
//     the trace ("availability file line N: ...").
//  2. m_nResult is 9 until a button is pressed: 1 "Εκτέλεση", 0 "Άκυρο"; Esc, the close box and
//     Enter leave it at 9, which the caller treats as "Άκυρο".
#pragma once

#include "orderdialer/DialogResize.h"
#include "orderdialer/OrderDialerIds.h"

#include "tvframelib/lists/GLListCtrl.h"

#include "platform/mfc/Controls.h"

#include <array>
#include <functional>
#include <memory>

// One line of the availability file as shown.
struct CAvailabilityRow {
    std::array<CString, 9> fields;  // fields 1-9 in their shown form (quantities "@9999")
    int image = 0;                  // status image 0-3
    CString problem;                // why the line is not well-formed; empty when it is
};

class CDlgEleDiath : public CDialogResize {
public:
    enum { IDD = IDD_AVAILABILITY };

    CDlgEleDiath();
    ~CDlgEleDiath() override;
    const AfxResizeMap* GetDlgResizeMap() const override;

    // One line (without its line end) as a row.
    static CAvailabilityRow ParseLine(const CString& line);
    // The status image of a flag character.
    static int ImageOfFlag(const CString& flag);

    CGLListCtrl m_list;
    std::unique_ptr<CImageList> m_pImageList;
    CString m_strFileName;
    int m_nResult = 9;
    // Where malformed lines are reported (the trace page); none: not reported.
    std::function<void(const CString&)> m_trace;

protected:
    BOOL OnInitDialog() override;
    void OnExecute();
    void OnAbort();
    DECLARE_MESSAGE_MAP()

private:
    void AddRow(const std::array<CString, 9>& fields, int image);
};
