// The lists: the report list with its painted header, its in-place editors and the print dialogs.
#include "tools/gallery/Gallery.h"

#include "tvframelib/lists/GLListCtrl.h"
#include "tvframelib/lists/GLPrintDialog.h"

#include "platform/mfc/ListView.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QMouseEvent>

namespace {

// A parent that colours the rows of items out of stock.
class StockParent : public CWnd {
public:
    // Stays null until the page has created its list. The list needs this parent's window first,
    // so the pointer cannot be given at construction; until then the colour question goes to the
    // base class like other messages.
    CGLListCtrl* list = nullptr;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The list asks per row, with the row's index in wParam. Column 3 holds the available
        // quantity and is compared as text, so just the exact string "0" counts as out of stock:
        // of the page's rows, indexes 1 and 4 answer 1 and the others 0.
        if (message == WM_GLL_ROWCOLOR && list) {
            const bool out = list->GetItemText(static_cast<int>(wParam), 3) == CString("0");
            // The colour is set on each question, whatever the answer; the return value tells the
            // rows apart.
            list->m_clrRowText = RGB(200, 0, 0);
            return out ? 1 : 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Creates the dialog modeless, so control comes back here for rendering instead of staying in a
// modal loop. The object belongs to the caller; just its window is made and destroyed here.
bool RenderDialog(CDialog& dialog, UINT id, const QString& pngPath, QString* error)
{
    if (!dialog.Create(id)) {
        *error = QStringLiteral("dialog %1 cannot be created").arg(id);
        return false;
    }
    dialog.ShowWindow(SW_SHOW);
    const bool ok = tv::gallery::Render(&dialog, pngPath);
    dialog.DestroyWindow();
    return ok;
}

} // namespace

// Fills the parent's client area less a margin of 8 pixels on each side, so the parent must
// already have its final size. Columns are left to the caller, who adds them after OnInit.
void tv::gallery::ShowListIn(CGLListCtrl& list, CWnd& parent, bool editable, bool checkBoxes)
{
    CRect client;
    parent.GetClientRect(&client);
    client.DeflateRect(8, 8);
    list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | (editable ? LVS_EDITLABELS : 0), client, &parent, 1001);
    list.OnInit(TRUE, checkBoxes ? TRUE : FALSE, FALSE);
}

TV_GALLERY_PAGE("lists-report")
{
    // The parent is declared before the list, so the list object is destroyed first. The pages
    // also destroy the two windows explicitly in that order, child before parent.
    StockParent parent;
    if (!tv::gallery::ShowPageWindow(parent, u"Διαθεσιμότητα ειδών", 560, 300, error))
        return false;
    CGLListCtrl list;
    tv::gallery::ShowListIn(list, parent, false, false);
    parent.list = &list;
    // Both flags go with StockParent's answer: one has the list ask about the row, the other has
    // it use the text colour set there.
    list.m_bAskRowColor = 1;
    list.m_bUseRowTextColor = 1;
    const struct {
        const char* title;
        int width;
        int align;
        int bold;
    } columns[] = {{"Κωδικός\nΕΟΦ", 90, 0, 1}, {"Περιγραφή είδους", 220, 0, 0}, {"Τιμή\nλιανικής", 80, 2, 0}, {"Διαθέσιμα", 80, 2, 0}};
    for (const auto& c : columns)
        list.m_Columns.AddColumn(CString(c.title), c.width, 20, c.align, CString(), 0, 0, 0, CString());
    list.m_Columns.SetColBold(1, 0);
    // Called once the column descriptions are complete, and before the rows are added.
    list.DrawCols(FALSE);
    list.AddRow("2804501", "ΑΣΠΙΡΙΝΗ TAB 500MG/TAB BTx20", "2,85", "12");
    list.AddRow("2807702", "ΠΑΝΑΔΟΛ TAB 500MG/TAB BTx16", "2,42", "0");
    list.AddRow("2810013", "ΝΟΥΡΟΦΕΝ ΓΙΑ ΠΑΙΔΙΑ ΠΟΣΙΜΟ ΕΝΑΙΩΡΗΜΑ 100MG/5ML", "4,90", "7");
    list.AddRow("2812205", "DEPON TAB 500MG/TAB BTx20", "1,96", "31");
    list.AddRow("2815518", "ΒΙΤΑΜΙΝΗ C ΑΝΑΒΡΑΖΟΝΤΑ 1000MG", "5,10", "0");
    list.SetSortImage(1, 1);
    list.SetFocusedItem(2);
    const bool ok = tv::gallery::Render(&parent, pngPath);
    list.DestroyWindow();
    parent.DestroyWindow();
    return ok;
}

TV_GALLERY_PAGE("lists-print")
{
    // The flag and the template belong together: FALSE goes with IDD_GLPRINT, TRUE with
    // IDD_GLPRINTSETUP in the setup page below.
    CGLPrintDialog dialog(FALSE);
    return RenderDialog(dialog, IDD_GLPRINT, pngPath, error);
}

// The print dialog of a print-out that has no page range or selection (a graphic report).
TV_GALLERY_PAGE("lists-print-whole-document")
{
    CGLPrintDialog dialog(FALSE, PD_NOSELECTION | PD_NOPAGENUMS | PD_USEDEVMODECOPIES);
    return RenderDialog(dialog, IDD_GLPRINT, pngPath, error);
}

TV_GALLERY_PAGE("lists-printsetup")
{
    CGLPrintDialog dialog(TRUE);
    return RenderDialog(dialog, IDD_GLPRINTSETUP, pngPath, error);
}

TV_GALLERY_PAGE("lists-pagesetup")
{
    CGLPageSetupDialog dialog;
    return RenderDialog(dialog, IDD_GLPAGESETUP, pngPath, error);
}

TV_GALLERY_PAGE("lists-editors")
{
    // A row being edited: the code's lookup editor is open with its browse button, and the
    // mouse rests on the header's "Ποσότητα" (its hot face).
    CWnd parent;
    if (!tv::gallery::ShowPageWindow(parent, u"Παραγγελία", 520, 200, error))
        return false;
    CGLListCtrl list;
    tv::gallery::ShowListIn(list, parent, true, false);
    const struct {
        const char* title;
        int width;
        int type;
    } columns[] = {{"Κωδικός", 110, 4}, {"Περιγραφή είδους", 220, 0}, {"Ποσότητα", 80, 0}, {"Μονάδα", 80, 1}};
    for (const auto& c : columns)
        list.m_Columns.AddColumn(CString(c.title), CString(), c.width, 20, 0, CString(), 1, 1, CString(), c.type, CString(),
                                 0, CString(), CString());
    list.DrawCols(FALSE);
    list.AddRow("2804501", "ΑΣΠΙΡΙΝΗ TAB 500MG/TAB BTx20", "2", "ΤΕΜ");
    list.AddRow("2807702", "ΠΑΝΑΔΟΛ TAB 500MG/TAB BTx16", "1", "ΚΟΥΤΙ");
    // The row and the column must both be set before ItemEdit, which takes no arguments and edits
    // the focused cell, here row 1, column 0. That column has type 4, unlike the others.
    list.SetFocusedItem(1);
    list.m_nFocusedCol = 0;
    list.ItemEdit();
    // When the widget is not a tv::ListView the cast gives null; the hover is then skipped and the
    // page is still rendered.
    if (auto* view = qobject_cast<tv::ListView*>(list.GetWidget())) {
        QWidget* header = view->Header()->viewport();
        // Aims at the middle of section 2. With the widths above and no scrolling it starts at 110
        // + 220 = 330, so x is 370, half way across its 80 pixels.
        const QPoint at(view->Header()->sectionViewportPosition(2) + 40, view->Header()->height() / 2);
        QMouseEvent move(QEvent::MouseMove, at, header->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        // Delivered directly to the header's viewport, so the hover is handled before rendering
        // and does not depend on where the real pointer is.
        QCoreApplication::sendEvent(header, &move);
    }
    const bool ok = tv::gallery::Render(&parent, pngPath);
    list.DestroyWindow();
    parent.DestroyWindow();
    return ok;
}
