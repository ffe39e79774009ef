// The grid editors of the editable list: the choice, text and lookup editors, the search-key
// panel, and the editors that sit directly on a list.
#include "tools/gallery/Gallery.h"

#include "tvframelib/lists/GLListCtrl.h"
#include "tvframelib/params/GrdInPlaceMdi.h"
#include "tvframelib/params/GrdInPlacePPrm.h"

namespace {

// The whole cell, as GetSubItemRect measures it.
constexpr int kCellBounds = 0;

// Creates `editor` modeless from its library template over a cell at (40, 40), renders it and
// destroys it; `fill` runs once the window is up.
template <class Editor, class Fill>
bool RenderEditor(Editor& editor, UINT templateId, int width, const QString& pngPath, QString* error, Fill fill)
{
    // The cell is given before the window is created and is 12 units high; a width of 140 makes it
    // (40, 40, 180, 52).
    editor.m_rcCell = CRect(40, 40, 40 + width, 52);
    if (!editor.CreateIndirect(CGrdInPlaceCommon::EditorTemplate(templateId), nullptr)) {
        *error = QStringLiteral("editor %1 cannot be created").arg(templateId);
        return false;
    }
    // `fill` has to wait for CreateIndirect, because it writes to child controls that have no
    // windows before that. The editor is shown afterwards, already filled.
    fill();
    editor.ShowWindow(SW_SHOW);
    const bool ok = tv::gallery::Render(&editor, pngPath);
    editor.DestroyWindow();
    return ok;
}

} // namespace

TV_GALLERY_PAGE("lists-grid-combo")
{
    CGrdInPlaceCombo combo;
    // The cell's value is given before creation, while the choices are added in the callback, when
    // the combo box exists.
    combo.SetCtrlData(CString("Καλλυντικό"));
    return RenderEditor(combo, IDD_GRD_COMBO, 140, pngPath, error, [&combo] {
        combo.m_cbCombo.AddString("Φάρμακο");
        combo.m_cbCombo.AddString("Καλλυντικό");
        // A start index of -1 searches the whole list from its first entry. The second entry
        // matches, so the combo shows the same text as the cell.
        combo.m_cbCombo.SelectString(-1, CString("Καλλυντικό").GetString());
    });
}

TV_GALLERY_PAGE("lists-grid-edit")
{
    CGrdInPlaceEdit edit;
    edit.SetCtrlData(CString("Ασπιρίνη 500mg δισκία"));
    // The editor needs nothing beyond its data, but RenderEditor calls `fill` unconditionally,
    // hence the empty lambda.
    return RenderEditor(edit, IDD_GRD_EDIT, 180, pngPath, error, [] {});
}

TV_GALLERY_PAGE("lists-grid-lookup")
{
    CGrdInPlacePrm lookup;
    lookup.SetCtrlData(CString("Α1020"));
    return RenderEditor(lookup, IDD_GRD_PRM, 90, pngPath, error,
                        [&lookup] { lookup.m_ctlPerigr.SetWindowText(CString("Παρακεταμόλη 500mg")); });
}

TV_GALLERY_PAGE("lists-grid-search-keys")
{
    CGrdInPlacePPrm panel;
    panel.SetGroup(CString("ΕΙΔΗ"));
    // The last two arguments are parallel comma-separated lists: the fields KOD and PER go with
    // the widths 60 and 170. The next key has a single field and a single width, and the counts
    // must stay equal when a field is added.
    panel.AddKeyInfo(CString("KOD"), CString("Α100"), TRUE, TRUE, CString("KOD,PER"), CString("60,170"));
    panel.AddKeyInfo(CString("HMER"), CString("15/12/2026"), TRUE, TRUE, CString("HMER"), CString("90"));
    return RenderEditor(panel, IDD_GRD_PPRM, 500, pngPath, error,
                        [&panel] { panel.m_ctl[1].SetWindowText(CString("Αναλγητικά")); });
}

TV_GALLERY_PAGE("lists-grid-on-list")
{
    CWnd parent;
    if (!tv::gallery::ShowPageWindow(parent, u"Παραγγελία", 520, 220, error))
        return false;
    CGLListCtrl list;
    list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(8, 8, 504, 204), &parent, 1001);
    list.OnInit(TRUE, FALSE, FALSE);
    const char* titles[] = {"Κωδικός", "Περιγραφή", "Ποσότητα"};
    const int widths[] = {90, 250, 90};
    for (int i = 0; i < 3; ++i) {
        // Each column is entered twice, in the list's own column descriptions and in the control,
        // at the same position and width. The two must stay in step.
        list.m_Columns.AddColumn(CString(titles[i]), CString(), widths[i], 20, 0, CString(), 1, 1, CString(), 0, CString(), 0, CString(), CString());
        list.InsertColumnEx(i, CString(titles[i]), LVCFMT_LEFT, widths[i]);
    }
    const char* rows[][3] = {{"Α1020", "Παρακεταμόλη 500mg", "12"}, {"Β2040", "Ιβουπροφαίνη 400mg", "5"}, {"", "", ""}};
    for (int r = 0; r < 3; ++r) {
        // InsertItem supplies the text of column 0, so the inner loop starts at 1. The last row is
        // left empty for the lookup editor opened below.
        list.InsertItem(r, CString(rows[r][0]).GetString());
        for (int c = 1; c < 3; ++c)
            list.SetItemText(r, c, CString(rows[r][c]).GetString());
    }
    CRect second;
    // Measured from the control after the rows are in, so the editor follows the real row
    // position. Row 1, column 2 is the quantity 5, which the editor covers with 8.
    list.GetSubItemRect(1, 2, kCellBounds, &second);
    CGrdInPlaceEditMdi quantity;
    // The rectangle, style and text are all set before ShowCtrl opens the editor on the list. The
    // bottom is extended by 2 pixels beyond the cell.
    quantity.m_rcCell = CRect(second.left, second.top, second.right, second.bottom + 2);
    quantity.m_dwStyle = ES_RIGHT;
    quantity.SetCtrlData(CString("8"));
    quantity.ShowCtrl(&list);
    CRect third;
    list.GetSubItemRect(2, 0, kCellBounds, &third);
    CGrdInPlacePrmMdi code;
    // The right edge comes from the column's width of 90, not from the measured rectangle: in
    // Win32 a list view's bounds for subitem 0 span the whole row. The box also grows 2 pixels up
    // and 1 down.
    code.m_rcCell = CRect(third.left, third.top - 2, third.left + 90, third.bottom + 1);
    code.SetCtrlData(CString("Γ3060"));
    code.ShowCtrl(&list);
    // The description is a control of the editor, so its text can be set only after ShowCtrl has
    // created the window.
    code.m_ctlPerigr.SetWindowText(CString("Αμοξικιλλίνη 1g"));
    const bool ok = tv::gallery::Render(&parent, pngPath);
    // Both editors sit on the list, so they are destroyed before it, and the list before its
    // parent.
    quantity.DestroyWindow();
    code.DestroyWindow();
    list.DestroyWindow();
    parent.DestroyWindow();
    return ok;
}
