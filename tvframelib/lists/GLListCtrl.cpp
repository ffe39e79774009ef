// The report list: set-up, columns, rows and display (see GLListCtrl.h).
#include "tvframelib/lists/GLListCtrl.h"

#include "tvframelib/core/StringEx.h"
#include "tvframelib/data/TVSession.h"

#include "platform/mfc/ListView.h"
#include "platform/win32/Clock.h"

#include <QtCore/QPointer>
#include <QtWidgets/QScrollBar>

// Runs a report list on top of a Qt view: m_Columns holds the column definitions, and the window's
// columns, header and cell colours are derived from it. Creation leads through OnInit, which sets
// the styles, connects the scroll bars and takes over the header; columns can then be inserted and
// rows appended to the view's model. Methods that take a field name look up its column number in
// m_Columns first. Notifications about the list come back to it in OnChildNotify, which passes
// them to handlers that may consult or inform the parent window by message.
IMPLEMENT_DYNCREATE(CGLListCtrl, CListCtrl)

BEGIN_MESSAGE_MAP(CGLListCtrl, CListCtrl)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_KEYDOWN()
    ON_WM_CHAR()
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
    ON_MESSAGE(WM_GLL_LOADPAGE, OnLoadPage)
END_MESSAGE_MAP()

namespace {

int FormatOf(int align)
{
    // Values other than 1 and 2, negative ones included, mean left.
    return align == 1 ? LVCFMT_CENTER : align == 2 ? LVCFMT_RIGHT : LVCFMT_LEFT;
}

// A clearly different shade of a background colour (lighter when dark, darker when light).
COLORREF ShadeOf(COLORREF c)
{
    const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
    // The limit is a channel sum of 384. RGB(220, 230, 244) sums to 694, counts as light and
    // becomes (182, 190, 202); a black channel rises from 0 to 43.
    const bool light = r + g + b > 3 * 128;
    auto shade = [light](int v) { return static_cast<unsigned>(light ? v * 83 / 100 : v + (255 - v) * 17 / 100); };
    return RGB(shade(r), shade(g), shade(b));
}

} // namespace

CGLListCtrl::CGLListCtrl() : m_dwCreated(GetTickCount())
{
    m_Columns.m_nDefOrderCol = 0;
}

CGLListCtrl::~CGLListCtrl()
{
    // Companion links are cut in both directions: this list drops the one it follows, then its
    // followers forget this list, so that they keep no pointer to a destroyed object.
    SetSynchroCtrl(nullptr);
    for (CGLListCtrl* follower : m_synchroFollowers)
        follower->m_pSynchroCtrl = nullptr;
    m_synchroFollowers.clear();
    m_pEditWnd = nullptr;
    // The scroll callbacks capture this object, and the view may outlive it.
    for (auto& c : m_scrolls)
        QObject::disconnect(c);
    m_HeaderCtrl.UnsubclassWindow();   // the header window lives on with the list's window
}

CGLListCtrl& CGLListCtrl::operator=(const CGLListCtrl& other)
{
    if (this == &other)
        return *this;
    CADOInitList::operator=(other);
    m_nAux2 = other.m_nAux2;
    m_strAux2 = other.m_strAux2;
    m_dwCreated = other.m_dwCreated;
    m_nAux3 = other.m_nAux3;
    m_nPrnCharWidth = other.m_nPrnCharWidth;
    m_nPrnCharHeight = other.m_nPrnCharHeight;
    m_nPrnBodyHeight = other.m_nPrnBodyHeight;
    m_nPrnWidth = other.m_nPrnWidth;
    m_nPrnHeight = other.m_nPrnHeight;
    m_nPrnHorzRes = other.m_nPrnHorzRes;
    m_nPrnVertRes = other.m_nPrnVertRes;
    m_HeaderCtrl = other.m_HeaderCtrl;
    m_nClientWidth = other.m_nClientWidth;
    m_bColumnsDrag = other.m_bColumnsDrag;
    m_bOwnKeys = other.m_bOwnKeys;
    m_bSortEnabled = other.m_bSortEnabled;
    m_bNextCol2Edit = other.m_bNextCol2Edit;
    m_nPage = other.m_nPage;
    m_nPageSize = other.m_nPageSize;
    m_bAllRows = other.m_bAllRows;
    m_nPageCount = other.m_nPageCount;
    m_bEditing = other.m_bEditing;
    m_bNoSort = other.m_bNoSort;
    m_bEditorOpen = other.m_bEditorOpen;
    m_nHeaderLines = other.m_nHeaderLines;
    // The companion is set through its method instead of by copying the pointer, because the
    // destructor depends on m_synchroFollowers agreeing with the pointers held by the followers.
    SetSynchroCtrl(other.m_pSynchroCtrl);
    m_bEditorInsert = other.m_bEditorInsert;
    m_nFocusedCol = other.m_nFocusedCol;
    m_nCellCol = other.m_nCellCol;
    m_dwExStyleExtra = other.m_dwExStyleExtra;
    m_bOneCellEdit = other.m_bOneCellEdit;
    m_nCurPage = other.m_nCurPage;
    m_bAskRowColor = other.m_bAskRowColor;
    return *this;
}

tv::ListView* CGLListCtrl::View() const
{
    // A fill asks for the view once a row: the last list asked on this thread keeps its answer
    // while its window lives (a handle is never given twice, and a destroyed window's handle is
    // cleared) and its view has not gone.
    struct Last {
        const CGLListCtrl* list = nullptr;
        HWND hwnd = nullptr;
        QPointer<tv::ListView> view;
    };
    // One entry serves the whole thread, so calls that alternate between two lists replace it each
    // time and fall back to the full lookup.
    thread_local Last last;
    if (m_hWnd && last.list == this && last.hwnd == m_hWnd && last.view)
        return last.view.data();
    auto* view = qobject_cast<tv::ListView*>(GetWidget());
    // If the widget is not a list view, a null handle is stored; the test above then fails and the
    // next call looks again.
    last = {this, view ? m_hWnd : nullptr, view};
    return view;
}

// ---- set-up -------------------------------------------------------------------------------------------

BOOL CGLListCtrl::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.style |= m_dwStyleExtra | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_EDITLABELS;
    cs.dwExStyle |= m_dwExStyleExtra | 0x451;
    return CListCtrl::PreCreateWindow(cs);
}

void CGLListCtrl::PreSubclassWindow()
{
    CListCtrl::PreSubclassWindow();
    if (tv::ListView* v = View())
        v->setMouseTracking(true);   // tool tips of the cells
}

void CGLListCtrl::OnAttach()
{
    // A window that is attached rather than created by this class gets its scroll connections
    // here.
    ConnectScrolls();
}

void CGLListCtrl::ConnectScrolls()
{
    // Scrolls of this list's bars are passed to a companion list.
    tv::ListView* v = View();
    // OnInit comes here as well as OnAttach; without this test a second call would connect the
    // bars again and pass each scroll on twice.
    if (!v || m_scrolls[0])
        return;
    // The view is the context object, so Qt drops the connection if the view goes first; the
    // destructor covers the opposite order.
    m_scrolls[0] = QObject::connect(v->verticalScrollBar(), &QScrollBar::valueChanged, v,
                                    [this](int value) { FollowScroll(true, value); });
    m_scrolls[1] = QObject::connect(v->horizontalScrollBar(), &QScrollBar::valueChanged, v,
                                    [this](int value) { FollowScroll(false, value); });
}

int CGLListCtrl::OnCreate(LPCREATESTRUCT cs)
{
    if (CListCtrl::OnCreate(cs) == -1)
        return -1;
    // A header that already has a window means the list was set up before, and the default choices
    // here would be applied on top of that set-up.
    if (!m_HeaderCtrl.GetSafeHwnd())
        OnInit(FALSE, FALSE, FALSE);
    return 0;
}

void CGLListCtrl::OnInit(BOOL singleSel, BOOL checkBoxes, BOOL headerDragDrop)
{
    // A list that does not hold all rows and allows multiple selection gets check boxes whatever
    // the caller passed, since OnItemChanged records the choices of such a list from its check
    // marks.
    if (!m_bAllRows && !singleSel)
        checkBoxes = TRUE;
    m_bSingleSel = singleSel;
    m_bCheckMarks = checkBoxes;
    // The style steps here add bits and remove none, so a later call with FALSE does not take back
    // single selection, check boxes or header dragging.
    ModifyStyle(0, m_dwStyleExtra | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_EDITLABELS | (singleSel ? LVS_SINGLESEL : 0));
    DWORD ex = GetExtendedStyle() | m_dwExStyleExtra | LVS_EX_GRIDLINES | LVS_EX_ONECLICKACTIVATE | LVS_EX_INFOTIP |
               LVS_EX_UNDERLINEHOT;
    if (checkBoxes)
        ex |= LVS_EX_CHECKBOXES;
    m_bColumnsDrag = headerDragDrop ? 1 : 0;
    if (headerDragDrop)
        ex |= LVS_EX_HEADERDRAGDROP;
    SetExtendedStyle(ex);
    // This reads the window style back, so it has to follow ModifyStyle.
    ApplyStyles();
    ConnectScrolls();
    // The type is compared under its mask because the types are numbers, not separate flags: small
    // icon (2) combined with report (1) gives 3, which is the list type.
    if ((GetStyle() & LVS_TYPEMASK) == LVS_REPORT)
        AttachHeader();
}

void CGLListCtrl::ApplyStyles()
{
    tv::ListView* v = View();
    if (!v)
        return;
    // The Qt view has its own selection mode and header visibility, so the window style bits are
    // carried over to it here.
    v->setSelectionMode((GetStyle() & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                                     : QAbstractItemView::ExtendedSelection);
    v->horizontalHeader()->setVisible(!(GetStyle() & LVS_NOCOLUMNHEADER));
}

void CGLListCtrl::AttachHeader()
{
    CHeaderCtrl* header = GetHeaderCtrl();
    // Once the header is taken over, the list returns m_HeaderCtrl itself, which makes a repeated
    // call do nothing.
    if (!header || header == &m_HeaderCtrl)
        return;
    // The line count is handed over before the window is taken, so it is already there when the
    // header is set up.
    m_HeaderCtrl.m_nHeaderLines = m_nHeaderLines;
    if (!m_HeaderCtrl.SubclassWindow(header->GetSafeHwnd()))
        return;
    m_HeaderCtrl.ModifyStyle(0, HDS_BUTTONS);
    tv::ListView* v = View();
    if (!v)
        return;
    // This catches columns inserted before the header was taken over; later ones are marked by
    // InsertColumnEx. Both counts limit the loop because definitions and inserted columns may
    // differ in number.
    for (int i = 0; i < m_Columns.GetCount() && i < GetColumnCount(); ++i)
        v->Header()->SetFixedSection(i, m_Columns.GetColWidth(i) == 0);
    v->RefreshGeometry();   // the header lays itself out now
}

// ---- columns ------------------------------------------------------------------------------------------

int CGLListCtrl::InsertColumnEx(int column, const CString& caption, int format, int width, int subItem)
{
    const int at = CListCtrl::InsertColumn(column, caption.GetString(), format, width, subItem);
    if (at < 0)
        return at;
    // The index returned by the insert is used from here on, as it can differ from the one
    // requested. A new column starts out ascending.
    m_HeaderCtrl.SetSortOrder(at, TRUE);
    // "Unit\nprice" contains one line break and asks for 2 lines.
    SetHeaderLines(1 + caption.qt().count(u'\n'));
    if (m_bNoSort)
        m_HeaderCtrl.SetDontShowSortArrow(at, TRUE);
    if (tv::ListView* v = View())
        v->Header()->SetFixedSection(at, width == 0 || m_Columns.GetColWidth(at) == 0);
    return at;
}

int CGLListCtrl::InsertColumnEx(int column, const LVCOLUMN* info)
{
    if (!info)
        return -1;
    const CString caption = (info->mask & LVCF_TEXT) && info->pszText ? CString(info->pszText) : CString();
    // Members of the structure count only if their mask bit is set; otherwise the column is
    // left-aligned, gets width -1 and has an empty caption.
    return InsertColumnEx(column, caption, (info->mask & LVCF_FMT) ? info->fmt : LVCFMT_LEFT,
                          (info->mask & LVCF_WIDTH) ? info->cx : -1);
}

void CGLListCtrl::SetHeaderLines(int lines)
{
    // The header grows to its tallest caption and does not shrink: after a column with 3 lines,
    // one with a single line changes nothing. The number is kept for AttachHeader if the header
    // comes later.
    if (lines <= m_nHeaderLines)
        return;
    m_nHeaderLines = lines;
    m_HeaderCtrl.SetHeaderLines(lines);
    if (tv::ListView* v = View())
        v->RefreshGeometry();   // the rows move below the taller header
}

void CGLListCtrl::SetAtColumnTitle(unsigned column, const CString& title)
{
    const int col = static_cast<int>(column);
    // This inserts a column instead of renaming one, so a call for an existing index adds another.
    // A negative defined width becomes 0, which also makes the column fixed.
    InsertColumnEx(col, title, FormatOf(m_Columns.GetColAlign(col)), std::max(0, m_Columns.GetColWidth(col)));
}

void CGLListCtrl::SetAtColumnAlignStyle(unsigned column, unsigned align)
{
    const int col = static_cast<int>(column);
    // The definition is changed along with the window's column, so later reads of m_Columns agree
    // with what is shown.
    m_Columns.SetColAlign(static_cast<int>(align), col);
    LVCOLUMN info{};
    info.mask = LVCF_FMT;
    info.fmt = FormatOf(static_cast<int>(align));
    SetColumn(col, &info);
}

void CGLListCtrl::SetColumnAlignStyleV(const std::vector<unsigned>& aligns)
{
    // The shorter of the two lists decides: surplus alignments are ignored, and columns without
    // one keep theirs.
    for (int i = 0; i < m_Columns.GetCount() && static_cast<size_t>(i) < aligns.size(); ++i)
        m_Columns.SetColAlign(static_cast<int>(aligns[static_cast<size_t>(i)]), i);
    // Without a window the alignments stay in the definitions, where DrawCols finds them when it
    // inserts the columns.
    if (!GetSafeHwnd())
        return;
    for (int i = 0; i < GetColumnCount(); ++i) {
        LVCOLUMN info{};
        info.mask = LVCF_FMT;
        info.fmt = FormatOf(m_Columns.GetColAlign(i));
        SetColumn(i, &info);
    }
}

void CGLListCtrl::DrawCols(BOOL defaultWidths)
{
    // Widths are computed first because the inserts below read them.
    if (defaultWidths)
        DefColWidth();
    for (int i = 0; i < m_Columns.GetCount(); ++i) {
        SetAtColumnTitle(static_cast<unsigned>(i), m_Columns.GetColTitle(i));
        // The column must exist before its alignment can be set, hence title first. A negative
        // alignment is raised to 0, which is left.
        SetAtColumnAlignStyle(static_cast<unsigned>(i), static_cast<unsigned>(std::max(0, m_Columns.GetColAlign(i))));
    }
}

void CGLListCtrl::DefColWidth()
{
    CRect r;
    GetWindowRect(&r);
    const int n = m_Columns.GetCount();
    // Column 1 gets a double share less 20 pixels. At a width of 800 with three columns the result
    // is 200, 380 and 200, which leaves 20 free.
    for (int i = 0; i < n; ++i)
        m_Columns.SetColWidth(i == 1 ? (2 * r.Width()) / (n + 1) - 20 : r.Width() / (n + 1), i);
}

int CGLListCtrl::GetMaxGridSize() const
{
    CWnd* main = CTVSession::m_pTVMainWnd ? CTVSession::m_pTVMainWnd : GetTopLevelParent();
    if (!main)
        return 0;
    CRect r;
    main->GetWindowRect(&r);
    return r.Width() - 20;
}

void CGLListCtrl::CalcTotalColWidth()
{
    // Without the session's main window the list's own top-level window is measured.
    CWnd* main = CTVSession::m_pTVMainWnd ? CTVSession::m_pTVMainWnd : GetTopLevelParent();
    CRect client;
    if (main)
        main->GetClientRect(&client);
    const int m = client.Width();
    // Main window widths of 1280, 900 and 700 give limits of 975, 900 and 750.
    const int cap = m >= 1024 ? 975 : m <= 800 ? 750 : m;
    int sum = 0;
    const int n = m_Columns.GetCount();
    for (int i = 0; i < n; ++i)
        sum += m_Columns.GetColWidth(i);
    CRect r;
    GetWindowRect(&r);
    const int l = r.Width();
    CWnd* parent = GetParent();
    if (!parent)
        return;
    // Columns wider than the list make the parent hear the width they want, up to the limit: a sum
    // of 1100 in a list of 900 with limit 975 sends 975. Otherwise it hears the list's width and
    // the spare pixels per column: 600 with three columns totalling 540 sends 600 and 20.
    if (sum > l)
        parent->SendMessage(WM_GLL_WIDTHCHNG, static_cast<WPARAM>(std::min(sum, cap)), 0);
    else
        parent->SendMessage(WM_GLL_WIDTHCHNG, static_cast<WPARAM>(l), n > 0 ? (l - sum) / n : 0);
}

void CGLListCtrl::Resize(int dx, int dy)
{
    CWnd* parent = GetParent();
    if (!parent)
        return;
    // The parent's window rectangle in its own client coordinates: the list fills its parent.
    CRect r;
    parent->GetWindowRect(&r);
    parent->ScreenToClient(&r);
    // A parent at most 20 pixels high or wide can count as a strip, which keeps its size and
    // changes place: one of 300 by 16 at top 100 moves to 140 for a dy of 40.
    if (((r.top < 7 || dy <= 0) && r.Height() <= 20) || ((r.left < 7 || dx <= 0) && r.Width() <= 20)) {
        // A strip of a parent moves by (dx, dy) from where it stands in its own container.
        CRect at;
        parent->GetWindowRect(&at);
        // A child window is placed in its container's client coordinates, while a parent without a
        // container keeps screen coordinates.
        if (CWnd* container = parent->GetParent())
            container->ScreenToClient(&at);
        parent->MoveWindow(at.left + dx, at.top + dy, at.Width(), at.Height(), FALSE);
        return;
    }
    MoveWindow(r.left, r.top, r.Width() + dx, r.Height() + dy, FALSE);
    const int last = GetColumnCount() - 1;
    // Dragging may have put another column at the right edge, so the last position is translated
    // to a column first. What is stored is the autosize constant, not a width in pixels.
    if (last >= 0)
        m_Columns.SetColWidth(LVSCW_AUTOSIZE_USEHEADER, GetOriginColumn(last));
}

int CGLListCtrl::GetColNumber(const CString& field) const
{
    const int column = m_Columns.GetColNumber(field);
    // The number from the definitions is taken as a display position and translated, so after
    // dragging the result can differ from the column used by GetItemFieldText.
    return column < 0 ? -1 : GetOriginColumn(column);
}

int CGLListCtrl::GetOriginColumn(int position) const
{
    const int count = GetColumnCount();
    if (position < 0 || position >= count)
        return -1;
    std::vector<int> order(static_cast<size_t>(count));
    GetColumnOrderArray(order.data(), count);
    // The array lists column indexes from left to right: with the order 2, 0, 1, position 0 yields
    // column 2.
    return order[static_cast<size_t>(position)];
}

int CGLListCtrl::GetColumnWidth(int column) const
{
    if (column < 0 || column >= GetColumnCount())
        return -1;
    return CListCtrl::GetColumnWidth(column);
}

int CGLListCtrl::GetVirtualWidth() const
{
    int sum = 0;
    // The base method is called directly because the loop already keeps the index in range.
    for (int i = 0; i < GetColumnCount(); ++i)
        sum += CListCtrl::GetColumnWidth(i);
    return sum;
}

int CGLListCtrl::GetRowHeight(int row) const
{
    CRect r;
    if (!GetItemRect(row, &r, 0))
        return -1;
    return r.Height();
}

int CGLListCtrl::GetVirtualHeight() const
{
    // Rows are of one height.
    const int rows = GetItemCount();
    // Row 0 is measured only if it exists, which keeps the -1 of GetRowHeight out of the product
    // for an empty list. With 100 rows of 18 pixels the result is 1800.
    return rows > 0 ? rows * GetRowHeight(0) : 0;
}

int CGLListCtrl::GetItemHeight() const
{
    CRect r;
    // The first cell is measured, so the answer is -1 if that cell has no rectangle.
    if (!GetSubItemRect(0, 0, 0, &r))
        return -1;
    return r.Height();
}

// ---- rows ---------------------------------------------------------------------------------------------

int CGLListCtrl::AddRowV(int image, bool withImage, std::initializer_list<CellArg> cells)
{
    auto it = cells.begin();
    if (it == cells.end())
        return -1;
    tv::ListView* view = View();
    if (!view || view->Model()->Columns() == 0) {
        // No column yet: the list's own insert makes the first, and only the first text has a
        // column to go to.
        const CString first = it->end ? CString() : it->text.Left(1023);
        return withImage ? InsertItem(GetItemCount(), first.GetString(), image) : InsertItem(GetItemCount(), first.GetString());
    }
    // The texts go to the row as they are (shared, not copied), the first cut at 1,023 characters;
    // the texts stop at a null pointer or at the last column.
    const int limit = withImage ? m_Columns.GetCount() : view->Model()->Columns();
    tv::RowTexts texts;
    // The first text is added even if the limit is 0, hence room for at least one.
    texts.reserve(static_cast<qsizetype>(std::min(cells.size(), static_cast<size_t>(std::max(1, limit)))));
    texts.push_back(it->end ? QString() : it->text.Left(1023).qt());
    if (!it->end) {
        int column = 1;
        for (++it; it != cells.end() && !it->end && column < limit; ++it, ++column)
            texts.push_back(it->text.qt());
    }
    // The append is bracketed by this pair of calls, so no return may be put between them.
    view->BeginSilent();
    const int row = view->Model()->AppendRow(std::move(texts), withImage ? image : -1);
    view->EndSilent();
    return row;
}

BOOL CGLListCtrl::SetImage(int row, int image, int subItem)
{
    LVITEM item{};
    item.mask = LVIF_IMAGE | LVIF_STATE;
    item.iItem = row;
    item.iSubItem = subItem;
    item.stateMask = 0xFFFF;
    // Reading the item first makes a missing row or column fail before anything is written.
    if (!GetItem(&item))
        return FALSE;
    // The mask is narrowed to the image so that the state just read is not written back.
    item.mask = LVIF_IMAGE;
    item.iImage = image;
    return SetItem(&item);
}

CString CGLListCtrl::GetItemFieldText(int row, const CString& field) const
{
    const int column = m_Columns.GetColNumber(field);
    // An unknown field and an empty cell both give an empty string, so the caller cannot tell them
    // apart.
    return column < 0 ? CString() : GetItemText(row, column);
}

BOOL CGLListCtrl::SetItemFieldText(int row, const CString& field, const CString& text)
{
    const int column = m_Columns.GetColNumber(field);
    return column >= 0 && SetItemText(row, column, text.GetString());
}

BOOL CGLListCtrl::SetItemFieldNumber(int row, const CString& field, double value, const CString& picture)
{
    const int column = m_Columns.GetColNumber(field);
    if (column < 0)
        return FALSE;
    // A picture passed by the caller takes precedence over the column's own.
    const CString pic = picture.IsEmpty() ? m_Columns.GetColPicture(column) : picture;
    return SetItemText(row, column, CStringEx::Transform(value, pic, 1, 1).GetString());
}

double CGLListCtrl::GetItemFieldNumber(int row, const CString& field, const CString& picture) const
{
    const int column = m_Columns.GetColNumber(field);
    // An unknown field reads as 0, the same as a cell that holds zero.
    if (column < 0)
        return 0;
    CString pic = picture;
    if (pic.IsEmpty())
        pic = m_Columns.GetColPicture(column);
    // The mask is the last resort, after the caller's picture and the column's. Text written with
    // a special picture should be read with that same picture, since it tells the conversion how
    // the number was laid out.
    if (pic.IsEmpty())
        pic = m_Columns.GetColMask(column);
    return CStringEx::UnTransform(GetItemText(row, column), pic, 1, 1);
}

// ---- display ------------------------------------------------------------------------------------------

CGLListCtrl::CellColours CGLListCtrl::GetCellColours(int row, int column, BOOL selected) const
{
    CellColours c{};
    const bool odd = row % 2 != 0;
    const bool ordered = column == m_HeaderCtrl.GetOrderColumn();
    // Even and odd rows alternate, and the ordered column is 10 darker per channel: an odd row has
    // RGB(230, 240, 254), but RGB(220, 230, 244) in that column.
    c.back = ordered ? (odd ? RGB(220, 230, 244) : RGB(244, 232, 229)) : (odd ? RGB(230, 240, 254) : RGB(254, 242, 239));
    // If the ordered column would match the list's own background it could not be told apart, so
    // it takes a stronger shade.
    if (ordered && c.back == GetBkColor())
        c.back = ShadeOf(c.back);
    c.text = m_bGreyText ? RGB(127, 127, 127) : RGB(0, 0, 0);
    c.bold = m_Columns.GetColBold(column) != 0;
    c.selectedShown = selected;
    if (!m_bAskRowColor)
        return c;
    CWnd* parent = GetParent();
    // The message is answered before the call returns, so the parent can set the row colour
    // members while handling it; they are read below. A zero answer keeps the default colours.
    if (!parent || !parent->SendMessage(WM_GLL_ROWCOLOR, static_cast<WPARAM>(row), column))
        return c;
    bool applied = false;
    if (m_bUseRowBkColor) {
        c.back = m_clrRowBk;
        applied = true;
    }
    // White stands for "no text colour given" and leaves the default text colour in place.
    if (m_bUseRowTextColor && m_clrRowText != RGB(255, 255, 255)) {
        c.text = m_clrRowText;
        applied = true;
    }
    // The selection gives way only if a row colour was really applied; otherwise a selected row
    // would have nothing to mark it.
    if (applied && m_bRowColorOnSelected && selected)
        c.selectedShown = FALSE;
    return c;
}

void CGLListCtrl::OnCustomDraw(NMLVCUSTOMDRAW* draw, LRESULT* result)
{
    *result = CDRF_DODEFAULT;
    if (CWnd* parent = GetParent()) {
        // The parent goes first: a nonzero answer means that it has dealt with this stage, and the
        // result it wrote is kept.
        if (parent->SendMessage(NM_CUSTOMDRAW, reinterpret_cast<WPARAM>(draw), reinterpret_cast<LPARAM>(result)))
            return;
    }
    const DWORD stage = draw->nmcd.dwDrawStage;
    // The flags for item and sub-item notifications have the same value, so one answer serves both
    // stages and leads on to the single cells.
    if (stage == CDDS_PREPAINT || stage == CDDS_ITEMPREPAINT) {
        *result = CDRF_NOTIFYSUBITEMDRAW;
        return;
    }
    CDC* dc = CDC::FromHandle(draw->nmcd.hdc);
    if (stage == (CDDS_ITEMPREPAINT | CDDS_SUBITEM)) {
        const int row = static_cast<int>(draw->nmcd.dwItemSpec);
        const CellColours c = GetCellColours(row, draw->iSubItem, (draw->nmcd.uItemState & CDIS_SELECTED) != 0);
        draw->clrTextBk = c.back;
        draw->clrText = c.text;
        // With the selected state left on, the highlight would cover the row's own colours.
        if (!c.selectedShown)
            draw->nmcd.uItemState &= ~CDIS_SELECTED;
        *result = CDRF_DODEFAULT;
        if (c.bold && dc) {
            // The font in use is remembered so that the post-paint stage can put it back.
            m_pCellFont = dc->GetCurrentFont();
            LOGFONT lf{};
            if (m_pCellFont)
                m_pCellFont->GetLogFont(&lf);
            else if (CFont* own = GetFont())
                own->GetLogFont(&lf);
            lf.lfWeight = FW_BOLD;
            // The bold font must outlive this call because the cell is drawn after it returns, so
            // it is created on the heap and deleted in the post-paint stage.
            auto* bold = new CFont;
            bold->CreateFontIndirect(&lf);
            dc->SelectObject(bold);
            *result = CDRF_NEWFONT | CDRF_NOTIFYPOSTPAINT;
        }
        return;
    }
    if (stage == (CDDS_ITEMPOSTPAINT | CDDS_SUBITEM) && dc) {
        // Bold cells are the ones that ask for this stage, so the font selected now is the one
        // created for the cell. It is replaced before it is deleted, since a font must not be
        // destroyed while it is selected.
        CFont* bold = dc->GetCurrentFont();
        if (m_pCellFont)
            dc->SelectObject(m_pCellFont);
        else
            dc->SelectStockObject(DEFAULT_GUI_FONT);
        delete bold;
        m_pCellFont = nullptr;
        *result = CDRF_DODEFAULT;
    }
}

BOOL CGLListCtrl::OnItemChanged(NMLISTVIEW* change, LRESULT* result)
{
    // An index of -1 announces a change to all items at once, so there is no single row to report.
    if (change->iItem == -1)
        return FALSE;
    // State image 2 is the ticked box. Where the list does not hold all rows, the tick is recorded
    // by page and row, because a row number alone does not identify the record.
    if (change->uNewState == INDEXTOSTATEIMAGEMASK(2) && !m_bAllRows)
        SelectVirtItem(m_nPage, change->iItem);
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_GLL_ITEMCHANGED, reinterpret_cast<WPARAM>(change), reinterpret_cast<LPARAM>(result));
    // FALSE leaves the notification unhandled here, so it can still travel on.
    return FALSE;
}

void CGLListCtrl::OnSize(UINT type, int cx, int cy)
{
    m_nClientWidth = cx;
    CListCtrl::OnSize(type, cx, cy);
    if (m_HeaderCtrl.GetSafeHwnd())
        m_HeaderCtrl.Invalidate();
}

BOOL CGLListCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message != WM_NOTIFY)
        return CListCtrl::OnChildNotify(message, wParam, lParam, result);
    LRESULT local = 0;
    // Callers may pass no result pointer; the local variable then takes what the handlers write.
    LRESULT* out = result ? result : &local;
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    // The code tells which larger structure the header belongs to, so each cast holds only under
    // its own case. TRUE ends the handling, while item changes and column clicks return their
    // handler's own answer.
    switch (header->code) {
    case NM_CUSTOMDRAW:
        OnCustomDraw(reinterpret_cast<NMLVCUSTOMDRAW*>(header), out);
        return TRUE;
    case LVN_ITEMCHANGED:
        return OnItemChanged(reinterpret_cast<NMLISTVIEW*>(header), out);
    case LVN_COLUMNCLICK:
        return OnColumnClick(reinterpret_cast<NMLISTVIEW*>(header), out);
    case LVN_KEYDOWN:
        OnKeydown(reinterpret_cast<NMLVKEYDOWN*>(header), out);
        return TRUE;
    case NM_CLICK:
        OnClick(out);
        return TRUE;
    case NM_DBLCLK:
        OnDblclk(out);
        return TRUE;
    case LVN_ENDLABELEDIT:
        OnEndLabelEdit(reinterpret_cast<NMLVDISPINFO*>(header), out);
        return TRUE;
    default:
        return CListCtrl::OnChildNotify(message, wParam, lParam, result);
    }
}
