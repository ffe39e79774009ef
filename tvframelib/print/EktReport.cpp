// The print preview and its find dialog.
#include "tvframelib/print/EktReport.h"
#include "tvframelib/print/EktReportMdi.h"

#include "platform/ado/Ado.h"
#include "platform/mfc/Exception.h"
#include "platform/mfc/KeyInput.h"
#include "platform/mfc/Menu.h"
#include "platform/mfc/MsgBox.h"
#include "platform/rc/Resources.h"
#include "platform/win32/Clock.h"
#include "platform/win32/Sync.h"
#include "tvframelib/controls/CatalogueText.h"
#include "tvframelib/controls/ControlMessages.h"
#include "platform/win32/FileSystem.h"
#include "tvframelib/data/TVSession.h"
#include "tvframelib/frame/FrameResource.h"
#include "tvframelib/lists/ListsIds.h"
#include "tvframelib/print/PrintResource.h"

#include <algorithm>
#include <vector>

namespace {

// Font output precision and quality of the list's font (wingdi values).
constexpr BYTE kOutDevicePrecis = 5;
constexpr BYTE kProofQuality = 2;

// The record commands of the dialog base, disabled for the whole life of the preview.
constexpr UINT kRecordCommands[] = {60684, 60679, 60680, 60672, 60673, 60691, 60675};
// The page commands: disabled until a page is first shown.
constexpr UINT kPageCommands[] = {ID_EKT_PREVPAGE, ID_EKT_NEXTPAGE, ID_EKT_BEGIN, ID_EKT_END, ID_EKT_ZOOMIN,
                                  ID_EKT_ZOOMOUT, ID_EKT_FIND, ID_EKT_FINDNEXT, ID_EKT_PRINT};

// A bare pointer that is not owned here: whoever sets it must keep the object alive or set null
// again. While it is null, OnPrint still offers its menu but starts no print-out.
IPrintOutDispatcher* g_dispatcher = nullptr;

CString Catalogue(UINT number, const char* defaultText)
{
    return tv::controls::CatalogueMessage(number, CString(defaultText)).strPrompt;
}

// At most 31 characters go into the zeroed array of 32, so a terminating zero remains after a name
// of any length.
void SetFace(LOGFONT& lf, const char* face)
{
    std::fill(std::begin(lf.lfFaceName), std::end(lf.lfFaceName), TCHAR(0));
    const QString name = QString::fromLatin1(face);
    for (int i = 0; i < name.size() && i < 31; ++i)
        lf.lfFaceName[i] = name[i].unicode();
}

} // namespace

namespace tv::print {
IPrintOutDispatcher* PrintOutDispatcher()
{
    return g_dispatcher;
}
void SetPrintOutDispatcher(IPrintOutDispatcher* dispatcher)
{
    g_dispatcher = dispatcher;
}
} // namespace tv::print

// The template in the TVFrameLibPrint module wins; the general search by id runs only when that
// module is not found or has no such dialog.
const tv::rc::DialogTemplate* PrintTemplate(UINT id)
{
    if (const tv::rc::Module* module = tv::rc::ModuleOf(tv::rc::FindModule(QStringLiteral("TVFrameLibPrint")))) {
        auto it = module->dialogs.find(tv::rc::Key(id));
        if (it != module->dialogs.end())
            return &it->second;
    }
    return tv::rc::FindDialog(tv::rc::Key(id));
}

// ---- where the twins differ ----

template <>
void CEktPreview<CMDIDialog>::InitDialogBars()
{
    SetAutoMenu(FALSE);
    CreateStatusBar(2);
    // A report with a nonzero view state gets the second toolbar. The same state decides in
    // EnablePageCommands whether the line-info command follows the page commands.
    CreateToolBar(m_pReport && m_pReport->GetViewState() != 0 ? IDR_EKTREPORT_TOOLBAR2 : IDR_EKTREPORT_TOOLBAR);
    CreateAccelerators(IDR_TV_ACCEL_PRINT);
    SetIdleMessage(UINT(0));
    RepositionsCtrls();
    SetResizable(&m_List);
}

template <>
void CEktPreview<CTVFormView>::InitDialogBars()
{
    SetAutoMenu(FALSE);
    CreateStatusBar(2);
    CreateToolBar(IDR_EKTREPORT_TOOLBAR);
    CreateAccelerators(IDR_TV_ACCEL_PRINT);
    SetIdleMessage(UINT(0));
    // The frame places the bars it has just been given.
    if (CFrameWnd* frame = GetParentFrame())
        frame->RecalcLayout();
}

template <>
void CEktPreview<CMDIDialog>::ShowTitle(const CString& title)
{
    SetWindowText(title);
}

template <>
void CEktPreview<CTVFormView>::ShowTitle(const CString& title)
{
    // The cast requires that the object really is a CEktReportMdi, so no other class may be built
    // on this instantiation. With a title "Preview" and the id "R7" the caption becomes "Preview -
    // R7"; without an id the title stands alone.
    const CString name = static_cast<CEktReportMdi*>(this)->m_strReportId;
    if (name.IsEmpty()) {
        SetWindowTextA(title);
        return;
    }
    CString text;
    text.Format(CString("%s - %s"), title.GetString(), name.GetString());
    SetWindowTextA(text);
}

template <>
void CEktPreview<CMDIDialog>::Maximize()
{
    SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE);
}

// The form view's frame is fitted to the template after the set-up; CEktReportMdi maximises it
// then (InitialUpdate).
template <>
void CEktPreview<CTVFormView>::Maximize()
{
}

template <>
CWnd* CEktPreview<CMDIDialog>::PrintAgainOwner()
{
    return this;
}

template <>
CWnd* CEktPreview<CTVFormView>::PrintAgainOwner()
{
    return nullptr;
}

template <>
BOOL CEktPreview<CMDIDialog>::IsPreviewCommandDisabled(UINT id)
{
    return IsCommandDisabled(id);
}

// The two bases keep their disabled commands in different places; this pair of specialisations
// lets OnCommand ask one question for both.
template <>
BOOL CEktPreview<CTVFormView>::IsPreviewCommandDisabled(UINT id)
{
    return Commands().IsDisabled(id) ? TRUE : FALSE;
}

template <>
void CEktPreview<CMDIDialog>::OnFind()
{
    if (m_bWaiting)
        return;
    CEktReportFind find(static_cast<CEktReport*>(this));
    find.DoModal();
}

template <>
void CEktPreview<CTVFormView>::OnFind()
{
    if (m_bWaiting)
        return;
    CEktReportFindMdi find(static_cast<CEktReportMdi*>(this));
    find.DoModal();
}

// A static member, so there is one lock for each base class and not for each preview: all previews
// on the same base share it.
template <class Base>
CCriticalSection CEktPreview<Base>::m_cs;

// The worker holds a bare pointer to this object, so it must have ended before the members are
// destroyed.
template <class Base>
CEktPreview<Base>::~CEktPreview()
{
    EndWorker();
}

// Asks a running report to stop, waits until its thread has ended and frees the thread object,
// which is ours because StartWorker turned m_bAutoDelete off. The pointer is cleared at the end,
// so a second call does nothing.
template <class Base>
void CEktPreview<Base>::EndWorker()
{
    if (!m_pThread)
        return;
    DWORD code = 0;
    if (GetExitCodeThread(m_pThread->m_hThread, &code) && code == STILL_ACTIVE) {
        {
            // The inner scope gives the lock back before the endless wait; held through it, the
            // lock would block any other thread that needs it.
            CSingleLock lock(&m_cs, TRUE);
            if (m_pReport)
                m_pReport->RequestStop();
        }
        // The MDI twin's worker sends its end message: it is served while we wait.
        tv::WaitWithMessageLoop(m_pThread->m_hThread, INFINITE);
    }
    delete m_pThread;
    m_pThread = nullptr;
}

template <class Base>
void CEktPreview<Base>::DisableInitialCommands()
{
    for (UINT id : kRecordCommands)
        SetCommand(id, FALSE);
    EnablePageCommands(FALSE);
    // EnablePageCommands touches the line-info command only for a report with a nonzero view
    // state, so it is switched off separately here.
    if (m_bLineInfo)
        SetCommand(ID_EKT_LINEINFO, FALSE);
}

template <class Base>
void CEktPreview<Base>::DoDataExchange(CDataExchange* dx)
{
    Base::DoDataExchange(dx);
    if (!m_List.GetSafeHwnd())
        m_List.SubclassDlgItem(IDC_EKT_LIST, this);
}

// ---- set-up ----

template <class Base>
BOOL CEktPreview<Base>::OnInitDialog()
{
    Base::OnInitDialog();
    // The set-up must run once: a second pass would add another column and start another worker.
    if (m_bInitialised)
        return TRUE;
    if (!m_List.GetSafeHwnd())
        m_List.SubclassDlgItem(IDC_EKT_LIST, this);
    m_bInitialised = TRUE;
    InitDialogBars();
    InitGrid();
    InitMessages();
    if (m_strFileName.IsEmpty()) {
        AfxMessageBox(CString("Internal error.\nFailed to open file."), MB_OK);
        // The close is posted, so this set-up returns before the window starts to go away.
        this->PostMessage(WM_CLOSE);
        return TRUE;
    }
    for (UINT id : kRecordCommands)
        SetCommand(id, FALSE);
    SetCommand(ID_EKT_PRINT, FALSE);
    // Without a report to run there is nothing to wait for.
    if (!HasRunningReport())
        m_bWaiting = FALSE;
    SyncReader();
    // While a report runs, the list shows only the wait text, and the first page comes with
    // OnTarvoPrnViewOpen. Otherwise the file can be read at once and the page commands are enabled
    // straight away.
    if (m_bWaiting) {
        m_List.InsertItem(0, m_strWaitText1);
        EnablePageCommands(FALSE);
    } else {
        m_File.InitRead();
        // Keeps the starting page inside the file: with 12 pages, 0 becomes 1 and 40 becomes 12.
        // This needs a page count of at least 1, because clamp requires its upper bound not to lie
        // below the lower one.
        m_nFirstPage = std::clamp(m_nFirstPage, 1, m_File.GetPageCount());
        m_nCurPage = m_nFirstPage;
        ShowPage(m_nCurPage);
        EnablePageCommands(TRUE);
    }
    Maximize();
    // The worker starts last, when the list, the texts and the command states that its messages
    // will change are in place.
    if (HasRunningReport())
        StartWorker();
    return TRUE;
}


template <class Base>
void CEktPreview<Base>::InitGrid()
{
    SetGridFontHeight(-13);
    // The width is only a starting value; ShowPage fits the column to each page it shows.
    m_List.InsertColumn(0, CString(), LVCFMT_LEFT, 10000);
}


// Copies the file settings of the preview into the reader. ShowPage, Search and SendLineInfo call
// this before they read, so a setting changed on the preview takes effect at their next read.
template <class Base>
void CEktPreview<Base>::SyncReader()
{
    m_File.m_strFileName = m_strFileName;
    m_File.m_strXnfFileName = m_strXnfFileName;
    m_File.m_strPrinterCode = m_strPrinterCode;
    m_File.m_bOEM = m_bOEM;
}

template <class Base>
void CEktPreview<Base>::EnablePageCommands(BOOL enable)
{
    for (UINT id : kPageCommands) {
        // Printing again needs a report to print.
        if (enable && id == ID_EKT_PRINT && !m_pReport)
            continue;
        SetCommand(id, enable);
    }
    if (m_bLineInfo && m_pReport && m_pReport->GetViewState() != 0)
        SetCommand(ID_EKT_LINEINFO, enable);
}

// Starts from the control's current font, so weight and character set carry over and only face,
// precision, quality and height are replaced; without a window or font it starts from zeros. The
// caller owns the result and must keep it as long as a window uses it, since WM_SETFONT does not
// copy a font.
std::unique_ptr<CFont> CreateDeviceFont(CWnd* control, const char* face, int height)
{
    LOGFONT lf = {};
    if (CFont* current = control && control->GetSafeHwnd() ? control->GetFont() : nullptr)
        current->GetLogFont(&lf);
    SetFace(lf, face);
    lf.lfOutPrecision = kOutDevicePrecis;
    lf.lfQuality = kProofQuality;
    lf.lfHeight = height;
    auto font = std::make_unique<CFont>();
    font->CreateFontIndirect(&lf);
    return font;
}

template <class Base>
void CEktPreview<Base>::SetGridFontHeight(int height)
{
    // Courier is used only at the starting height -13. The other heights take Courier New, a
    // TrueType face that scales: the first zoom step, to -15, already does so.
    auto font = CreateDeviceFont(&m_List, height == -13 ? "Courier" : "Courier New", height);
    m_nFontHeight = height;
    if (m_List.GetSafeHwnd()) {
        m_List.SetFont(font.get(), TRUE);
        m_List.Invalidate();
    }
    // The previous font is released only here, after the list has received the new one. In the
    // reverse order the list would for a moment hold a deleted font.
    m_pFont = std::move(font);
}

// ---- pages ----

template <class Base>
void CEktPreview<Base>::ShowStatus(const CString& text)
{
    // The modal twin shows it on its own bar, the MDI twin on its frame's.
    if (this->GetSafeHwnd())
        this->SendMessage(WM_SETSTATUSMSG, 0, reinterpret_cast<LPARAM>(&text));
}

// Replaces the lines of the list with page n, fits the column to them and reports the position.
// The horizontal scroll position is carried over, so the reader of a wide report stays at the same
// columns while paging.
template <class Base>
void CEktPreview<Base>::ShowPage(int n)
{
    // Both values are taken before the list is emptied, because clearing it loses them.
    const bool hadLines = m_List.GetItemCount() > 0;
    const int scrolled = m_List.GetScrollPos(SB_HORZ);
    m_nCurPage = n;
    SyncReader();
    std::vector<CString> lines;
    if (!m_File.ReadPage(n, lines))
        return;
    int longest = 0;
    for (const CString& line : lines)
        longest = std::max(longest, line.GetLength());
    m_List.SetRedraw(FALSE);
    m_List.DeleteAllItems();
    CString padded;
    for (size_t i = 0; i < lines.size(); ++i) {
        // Lines are padded to the longest one: with a longest line of 132 characters, one of 100
        // gets 32 blanks. In a fixed-pitch face all padded lines are equally wide, so the last one
        // can stand for the page when the width is measured.
        padded = lines[i] + CString(u' ', longest - lines[i].GetLength());
        m_List.InsertItem(static_cast<int>(i), padded);
    }
    CClientDC dc(&m_List);
    // The extent depends on the font selected into the device context, so the list's font goes in
    // for the measurement; the old one goes back before the context is released.
    CFont* old = dc.SelectObject(m_pFont.get());
    const int width = dc.GetTextExtent(padded).cx;
    dc.SelectObject(old);
    // Adds 3 per cent and 20 pixels of slack: a text 800 pixels wide gives a column of 844.
    m_List.SetColumnWidth(0, width * 103 / 100 + 20);
    m_List.SetRedraw(TRUE);
    // Scroll takes a distance, not a position: with 120 saved and the list now at 0, it moves by
    // 120.
    if (hadLines)
        m_List.Scroll(CSize(scrolled - m_List.GetScrollPos(SB_HORZ), 0));
    CString status;
    if (m_bWaiting)
        status.Format(CString("%s : (%d / %d)\n%s"), m_strWaitText2, m_nCurPage, GetPageCount(), m_strTitle);
    else
        status.Format(CString("%s %d / %d\n%s"), m_strPageLabel, m_nCurPage, GetPageCount(), m_strTitle);
    ShowStatus(status);
}

template <class Base>
void CEktPreview<Base>::OnNextPage()
{
    if (m_bWaiting)
        return;
    // On the last known page the end of the file is checked again and the count asked for anew, so
    // pages found by that check can be reached with the same key press.
    if (m_nCurPage >= GetPageCount())
        m_File.CheckFileEnd();
    if (GetPageCount() == 1 || m_nCurPage >= GetPageCount())
        return;
    ShowPage(m_nCurPage + 1);
}

template <class Base>
void CEktPreview<Base>::OnPrevPage()
{
    if (m_bWaiting || GetPageCount() == 1 || m_nCurPage <= 1)
        return;
    ShowPage(m_nCurPage - 1);
}

template <class Base>
void CEktPreview<Base>::OnBegin()
{
    if (!m_bWaiting)
        ShowPage(1);
}

template <class Base>
void CEktPreview<Base>::OnEnd()
{
    if (!m_bWaiting)
        ShowPage(GetPageCount());
}

template <class Base>
void CEktPreview<Base>::OnZoomin()
{
    if (m_bWaiting)
        return;
    // Heights are negative, so zooming in subtracts. From -13 the steps are -15, -17 and so on to
    // -25, where the test stops them and the command is switched off.
    if (m_nFontHeight >= -24)
        SetGridFontHeight(m_nFontHeight - 2);
    // The page is shown again because the column width was measured with the previous font.
    ShowPage(m_nCurPage);
    if (m_nFontHeight <= -25)
        SetCommand(ID_EKT_ZOOMIN, FALSE);
    SetCommand(ID_EKT_ZOOMOUT, TRUE);
}

template <class Base>
void CEktPreview<Base>::OnZoomout()
{
    if (m_bWaiting)
        return;
    // The way back ends at -9: from -13 the steps are -11 and -9. Each zoom enables the opposite
    // command again, since a step away from a limit makes it useful.
    if (m_nFontHeight < -9)
        SetGridFontHeight(m_nFontHeight + 2);
    ShowPage(m_nCurPage);
    if (m_nFontHeight >= -9)
        SetCommand(ID_EKT_ZOOMOUT, FALSE);
    SetCommand(ID_EKT_ZOOMIN, TRUE);
}

// ---- search ----

template <class Base>
BOOL CEktPreview<Base>::Search(CString text)
{
    // Lines and text are compared in upper case. The prepared text stays in m_strSearch, so
    // OnFindNext can pass it in again unchanged; an empty one returns FALSE without a message.
    text.MakeUpper();
    text.TrimRight();
    m_strSearch = text;
    if (text.IsEmpty())
        return FALSE;
    // The shown page first, never its last line (the text before the next page's form feed).
    const int last = m_List.GetItemCount() - 1;
    // The search starts below the selection mark: a mark on row 4 gives row 5, and -1, for no
    // mark, gives row 0.
    for (int row = std::max(m_List.GetSelectionMark() + 1, 0); row < last; ++row) {
        CString line = m_List.GetItemText(row, 0);
        if (line.MakeUpper().Find(text) >= 0) {
            m_List.SetFocusedItem(row);
            return TRUE;
        }
    }
    SyncReader();
    int page = 0;
    int row = 0;
    // A positive result is a hit, with page and row filled in. Zero brings the not-found message,
    // and a negative result returns FALSE without one.
    const int found = m_File.FindInPages(m_nCurPage, text, page, row);
    if (found > 0) {
        ShowPage(page);
        m_List.SetFocusedItem(row);
        return TRUE;
    }
    if (found == 0)
        AfxMessageBox(Catalogue(42, "Δε βρέθηκε το δοσμένο κείμενο."), MB_OK);
    return FALSE;
}


template <class Base>
void CEktPreview<Base>::OnFindNext()
{
    Search(m_strSearch);
}

// ---- line messages ----

template <class Base>
void CEktPreview<Base>::SendLineInfo(UINT message)
{
    const int line = m_List.GetFocusedItem();
    SyncReader();
    // The text is kept in a member because the message carries only a pointer to its characters.
    // SendMessage returns after the owner has handled it, and the next line message replaces the
    // text, so an owner that needs it longer must copy it. Nothing is sent without an owner or for
    // a line without extra text.
    m_strXtraInfo = line < 0 ? CString() : m_File.GetXtraInfo(m_nCurPage, line);
    if (m_pOwner && !m_strXtraInfo.IsEmpty())
        m_pOwner->SendMessage(message, reinterpret_cast<WPARAM>(this->GetSafeHwnd()), reinterpret_cast<LPARAM>(m_strXtraInfo.GetString()));
}

template <class Base>
void CEktPreview<Base>::OnRepEnter()
{
    SendLineInfo(WM_TARVO_REPENTER);
}

template <class Base>
void CEktPreview<Base>::OnRepCtrlEnter()
{
    SendLineInfo(WM_TARVO_REPCTRLENTER);
}

template <class Base>
void CEktPreview<Base>::OnOpenNewWindow()
{
    SendLineInfo(WM_TARVO_REPLINEINFO);
}

// ---- printing again ----

template <class Base>
UINT CEktPreview<Base>::GetPrintOutMode()
{
    // Returns the id of the chosen entry, or 0 when the menu cannot be created or is dismissed;
    // OnPrint takes 0 as a cancel.
    CMenu menu;
    if (!menu.CreatePopupMenu())
        return 0;
    const struct {
        UINT id;
        const char* prefix;
        const char* label;
    } modes[] = {{ID_EKT_MODE_DOTMATRIX, "&1 ", "Εκτύπωση σε DOT-MATRIX"},
                 {ID_EKT_MODE_GRAPHICS, "&2 ", "Γραφική εκτύπωση/Αποστολή Fax"},
                 {ID_EKT_MODE_CRYSTAL, "&3 ", "Εκτύπωση με Crystal Report"}};
    for (const auto& mode : modes)
        menu.AppendMenu(MF_STRING, mode.id, CString(mode.prefix) + tv::controls::CatalogueMessage(mode.id, CString(mode.label)).strLabel);
    menu.SetDefaultItem(ID_EKT_MODE_DOTMATRIX);
    // Below the print button, the twelfth item of the toolbar.
    CPoint at(0, 0);
    // Without a toolbar window the menu opens at the screen's origin.
    if (CXToolBar* bar = this->GetToolBar(); bar && bar->GetSafeHwnd()) {
        CRect button;
        bar->GetItemRect(11, &button);
        bar->ClientToScreen(&button);
        at = CPoint(button.right, button.bottom);
    }
    // A Down press and release waiting for the menu open it with its default item highlighted.
    constexpr BYTE kDownScanCode = 0x50;
    // Both key events are queued before TrackPopupMenu, because that call does not return until
    // the menu has closed.
    keybd_event(VK_DOWN, kDownScanCode, 0, 0);
    keybd_event(VK_DOWN, kDownScanCode, KEYEVENTF_KEYUP, 0);
    CTVSession::m_nPopupMenuID = 0;
    CWnd* owner = CTVSession::m_pTVMainWnd ? CTVSession::m_pTVMainWnd : this;
    // TPM_RETURNCMD makes the call return the chosen id instead of sending it to the owner as a
    // command.
    CTVSession::m_nPopupMenuID = static_cast<int>(menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, at.x, at.y, owner));
    return static_cast<UINT>(CTVSession::m_nPopupMenuID);
}

template <class Base>
void CEktPreview<Base>::OnPrint()
{
    // The same report object is used for printing again, so this must wait until its first run is
    // over.
    if (m_bWaiting || !m_pReport)
        return;
    m_strPageLabel = Catalogue(161, "Σελίδα");
    m_strWaitText1 = CString("Εκτύπωση.");
    m_strWaitText2 = CString("Εκτύπωση...");
    const UINT mode = GetPrintOutMode();
    if (mode == 0)
        return;
    if (IPrintOutDispatcher* dispatcher = tv::print::PrintOutDispatcher())
        dispatcher->PrintOut(m_pReport, 5000, TRUE, PrintAgainOwner(), FALSE, mode, FALSE, FALSE, CString(), CString());
}

// ---- the running report ----

template <class Base>
UINT CEktPreview<Base>::RunReport(LPVOID param)
{
    // Runs on the worker thread. The preview behind param stays valid because its destructor waits
    // for this thread.
    auto* preview = static_cast<CEktPreview*>(param);
    IPreviewReport* report = preview->m_pReport;
    // An error the report does not handle ends its run, not the program; the preview still
    // gets its end message and shows what was written.
    try {
        report->DoPreparePrint();
    } catch (const _com_error&) {
    } catch (CException* e) {
        // MFC exceptions are thrown as pointers, so the handler that ends one must delete it.
        e->Delete();
    }
    CWnd* view = report->GetViewWnd();
    // A sent message holds the worker until the view has handled it, so the thread still counts as
    // active during the handler; EndWorker therefore serves messages while it waits. A posted one
    // lets the thread finish at once.
    if (view && preview->m_bSendEndMessage)
        view->SendMessage(WM_TARVO_PRNVIEWENDPRINT);
    else if (view)
        view->PostMessage(WM_TARVO_PRNVIEWENDPRINT);
    return 0;
}

template <class Base>
void CEktPreview<Base>::StartWorker()
{
    // The view is set before the thread runs, since RunReport reads it back to find where the end
    // message goes.
    m_pReport->SetViewWnd(this);
    // Created suspended so that m_bAutoDelete can be cleared first. A short run could otherwise
    // delete the thread object while m_pThread still points to it.
    m_pThread = AfxBeginThread(RunReport, this, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    if (!m_pThread)
        return;
    m_pThread->m_bAutoDelete = FALSE;
    m_pThread->m_pMainWnd = CTVSession::m_pTVMainWnd;
    m_pThread->ResumeThread();
}

// Takes the news that pages can be read. wParam is the page count shown in the status; a nonzero
// lParam is an event handle on which the sender can wait until the view is done.
template <class Base>
LRESULT CEktPreview<Base>::OnTarvoPrnViewOpen(WPARAM wParam, LPARAM lParam)
{
    {
        CSingleLock lock(&m_cs, TRUE);
        CString status;
        // The first message opens the reader and shows page 1. The later ones only check the
        // file's new end and renew the status, so the page on display stays.
        if (m_bFirstPage) {
            EnablePageCommands(TRUE);
            SyncReader();
            m_File.InitRead();
            m_nCurPage = 1;
            ShowPage(1);
            m_bFirstPage = FALSE;
            status.Format(CString("%s : (1/%d)\n%s"), m_strWaitText2, static_cast<int>(wParam), m_strTitle);
        } else {
            m_File.CheckFileEnd();
            status.Format(CString("%s : (%d/%d)\n%s"), m_strWaitText2, m_nCurPage, static_cast<int>(wParam), m_strTitle);
        }
        ShowStatus(status);
    }
    // Set after the lock has been released, so a thread that waits on the event does not wake up
    // to a lock still held here.
    if (lParam)
        SetEvent(reinterpret_cast<HANDLE>(lParam));
    return 1;
}

template <class Base>
LRESULT CEktPreview<Base>::OnTarvoPrnViewEndPrint(WPARAM, LPARAM)
{
    {
        CSingleLock lock(&m_cs, TRUE);
        SyncReader();
        // A run that ended without any page message has not opened the reader or enabled the
        // commands, so both are done here.
        if (m_bFirstPage) {
            EnablePageCommands(TRUE);
            m_File.InitRead();
        }
        // Cleared before ShowPage, which then writes the plain page status instead of the wait
        // text and leaves the navigation commands free to act.
        m_bWaiting = FALSE;
        m_bFirstPage = FALSE;
        m_File.CheckFileEnd();
        ShowPage(m_nCurPage);
    }
    // Posted, not called: a worker that sent its end message is blocked until this handler
    // returns, and OnCancel waits for that thread without serving messages. A direct call would
    // leave each waiting for the other.
    if (m_bCloseWhenComplete)
        this->PostMessage(WM_COMMAND, IDCANCEL);
    return 1;
}

// Turns Page Up and Page Down into the page commands. They go through WM_COMMAND, so the disabled
// check in OnCommand applies to them too. The result is 1 for a key handled here and 0 for other
// keys or a nonzero lParam.
template <class Base>
LRESULT CEktPreview<Base>::OnChangeSQL(WPARAM wParam, LPARAM lParam)
{
    if (lParam != 0)
        return 0;
    if (wParam == VK_PRIOR) {
        this->SendMessage(WM_COMMAND, ID_EKT_PREVPAGE);
        return 1;
    }
    if (wParam == VK_NEXT) {
        this->SendMessage(WM_COMMAND, ID_EKT_NEXTPAGE);
        return 1;
    }
    return 0;
}

template <class Base>
void CEktPreview<Base>::OnCancel()
{
    // Before the first page has been shown, a request to close is ignored.
    if (m_bFirstPage && m_bWaiting)
        return;
    // Without a running report the preview just closes and leaves its files; only the way below
    // deletes them.
    if (!HasRunningReport()) {
        Base::OnCancel();
        return;
    }
    // The thread's state is read after this pause, so a run that ends during it can take the
    // direct way out below.
    Sleep(static_cast<DWORD>(m_nCancelWaitMs));
    DWORD code = 0;
    if (m_pThread && m_bWaiting && GetExitCodeThread(m_pThread->m_hThread, &code) && code == STILL_ACTIVE) {
        // The report is still at work: it is asked to stop, and the closing is left to
        // OnTarvoPrnViewEndPrint, which finds the flag and posts IDCANCEL. The files must stay
        // until then, as the report may still be writing them.
        CSingleLock lock(&m_cs, TRUE);
        m_pReport->RequestStop();
        m_bCloseWhenComplete = TRUE;
        return;
    }
    // Once its end has been shown the worker only returns: no further end message would come
    // to close the view, so its return is waited for here.
    if (m_pThread)
        WaitForSingleObject(m_pThread->m_hThread, INFINITE);
    // Exactly these two files: their names are never read as patterns.
    DeleteFile(m_strFileName);
    if (!m_strXnfFileName.IsEmpty())
        DeleteFile(m_strXnfFileName);
    Base::OnCancel();
}

template <class Base>
BOOL CEktPreview<Base>::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    // A disabled command is swallowed here whether it comes from the toolbar, an accelerator or
    // the page keys, so the handlers below need not ask.
    if (IsPreviewCommandDisabled(id))
        return TRUE;
    switch (id) {
    case IDCANCEL: OnCancel(); return TRUE;
    case ID_EKT_NEXTPAGE: OnNextPage(); return TRUE;
    case ID_EKT_PREVPAGE: OnPrevPage(); return TRUE;
    case ID_EKT_BEGIN: OnBegin(); return TRUE;
    case ID_EKT_END: OnEnd(); return TRUE;
    case ID_EKT_ZOOMIN: OnZoomin(); return TRUE;
    case ID_EKT_ZOOMOUT: OnZoomout(); return TRUE;
    case ID_EKT_FIND: OnFind(); return TRUE;
    case ID_EKT_FINDNEXT: OnFindNext(); return TRUE;
    case ID_EKT_PRINT: OnPrint(); return TRUE;
    case ID_EKT_ENTER: OnRepEnter(); return TRUE;
    case ID_EKT_CTRLENTER: OnRepCtrlEnter(); return TRUE;
    case ID_EKT_LINEINFO: OnOpenNewWindow(); return TRUE;
    default: break;
    }
    return Base::OnCommand(wParam, lParam);
}

template <class Base>
LRESULT CEktPreview<Base>::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_TARVO_PRNVIEWOPEN: return OnTarvoPrnViewOpen(wParam, lParam);
    case WM_TARVO_PRNVIEWENDPRINT: return OnTarvoPrnViewEndPrint(wParam, lParam);
    case WM_GLL_KEYFIRST: return OnChangeSQL(wParam, lParam);
    default: return Base::WindowProc(message, wParam, lParam);
    }
}

template <class Base>
void CEktPreview<Base>::InitMessages()
{
    ShowTitle(Catalogue(160, "Προεπισκόπηση Εκτύπωσης"));
    m_strPageLabel = Catalogue(161, "Σελίδα");
    m_strWaitText1 = Catalogue(53, "Παρακαλώ περιμένετε . . . δημιουργία αρχείου.");
    m_strWaitText2 = Catalogue(73, "Παρακαλώ περιμένετε . . . επεξεργασία στοιχείων.");
}

template <class Base>
void CEktPreview<Base>::SetCommand(UINT id, BOOL enable)
{
    enable ? this->EnableCommand(id) : this->DisableCommand(id);
}

// The bodies of the template are in this source, so another base class needs its own line here,
// together with its own versions of the specialised members such as InitDialogBars.
template class CEktPreview<CMDIDialog>;
template class CEktPreview<CTVFormView>;

CEktReport::CEktReport(CWnd* parent) : CEktPreview<CMDIDialog>(IDD_EKTREPORT, parent)
{
    InitModalIndirect(PrintTemplate(IDD_EKTREPORT), parent);
    // Done in the constructor, so the commands are already marked as disabled when OnInitDialog
    // creates the toolbar.
    DisableInitialCommands();
}

CEktReport::~CEktReport() = default;


// ---- find dialogs ----

CEktFindDialog::CEktFindDialog(CWnd* preview, std::function<BOOL(const CString&)> search)
    : CMDIDialog(IDD_EKTREPORT_FIND, preview), m_search(std::move(search))
{
    InitModalIndirect(PrintTemplate(IDD_EKTREPORT_FIND), preview);
}

CEktFindDialog::~CEktFindDialog() = default;

void CEktFindDialog::DoDataExchange(CDataExchange* dx)
{
    CMDIDialog::DoDataExchange(dx);
    if (!m_edText.GetSafeHwnd())
        m_edText.SubclassDlgItem(IDC_EKT_FIND_TEXT, this);
}

BOOL CEktFindDialog::OnInitDialog()
{
    CMDIDialog::OnInitDialog();
    if (!m_edText.GetSafeHwnd())
        m_edText.SubclassDlgItem(IDC_EKT_FIND_TEXT, this);
    SetWindowText(Catalogue(60703, "Αναζήτηση"));
    m_edText.m_bEnterNext = FALSE;
    m_strSearch.Empty();
    m_edText.SetWindowText(m_strSearch);
    m_edText.SetFocus();
    // FALSE tells the dialog manager that the focus has been set here; with TRUE it would set the
    // focus itself.
    return FALSE;
}

void CEktFindDialog::OnOK()
{
    m_edText.GetWindowText(m_strSearch);
    // The search runs while the dialog is still open, so a not-found message appears before it
    // closes. The result is not used: the dialog ends either way.
    if (m_search)
        m_search(m_strSearch);
    EndDialog(IDOK);
}

namespace {
// The function keeps a bare pointer, so the preview must outlive the dialog; in OnFind the dialog
// is a local object run modally by that preview. A null preview gives an empty function, which
// OnOK tests for before calling.
template <class Preview>
std::function<BOOL(const CString&)> SearchOf(Preview* preview)
{
    if (!preview)
        return {};
    return [preview](const CString& text) { return preview->Search(text); };
}
} // namespace

// Each twin passes its own type to SearchOf, so the shared dialog base needs to know neither of
// them.
CEktReportFind::CEktReportFind(CEktReport* preview) : CEktFindDialog(preview, SearchOf(preview)), m_pPreview(preview) {}

CEktReportFindMdi::CEktReportFindMdi(CEktReportMdi* preview) : CEktFindDialog(preview, SearchOf(preview)), m_pPreview(preview) {}
