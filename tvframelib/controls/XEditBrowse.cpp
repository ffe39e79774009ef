// CXEdit: the browse button and its modes (folder, file, data link, calendar, custom).
#include "tvframelib/controls/XEdit.h"

#include "tvframelib/core/StringEx.h"

#include "tvframelib/data/ADODatabase.h"
#include "tvframelib/data/TVSession.h"

#include "platform/win32/FileSystem.h"

#include <QtGui/QIcon>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtGui/QAction>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>

namespace {

// Null means the Qt dialogs are used; a responder set here answers in AskPath instead of them, and
// setting null brings the dialogs back.
XEditBrowseResponder g_browseResponder = nullptr;
const char* const kBrowseAction = "tvBrowseAction";

QIcon BrowseIcon()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    for (int x : {3, 7, 11})
        painter.drawRect(x, 11, 1, 1);
    return QIcon(pixmap);
}

// The file dialog's filter from the "Text|*.txt|All|*.*|" form the browse edits are given.
QString QtFilter(const CString& filter)
{
    // Names and patterns come in pairs, and an odd part at the end is dropped.
    // "Text|*.txt;*.log|All|*.*|" splits into four parts and becomes "Text (*.txt *.log);;All
    // (*.*)".
    const QStringList parts = filter.qt().split(QLatin1Char('|'), Qt::SkipEmptyParts);
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        out << parts[i] + QStringLiteral(" (") + QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')) +
                   QLatin1Char(')');
    return out.join(QStringLiteral(";;"));
}

// Kind 0 asks for a folder, other kinds for an existing file. The path goes in as the dialog's
// starting point and is left untouched when the dialog is cancelled.
BOOL AskPath(int kind, const CString& filter, CString& path)
{
    if (g_browseResponder)
        return g_browseResponder(kind, filter, path);
    QString chosen;
    if (kind == 0)
        chosen = QFileDialog::getExistingDirectory(nullptr, QString(), path.qt());
    else
        chosen = QFileDialog::getOpenFileName(nullptr, QString(), path.qt(), QtFilter(filter));
    if (chosen.isEmpty())
        return FALSE;
    path = CString(chosen);
    return TRUE;
}

} // namespace

void SetXEditBrowseResponder(XEditBrowseResponder responder)
{
    g_browseResponder = responder;
}

void CXEdit::ShowBrowseButton(BOOL show)
{
    m_bBrowseButton = show;
    auto* e = qobject_cast<QLineEdit*>(GetWidget());
    if (!e)
        return;
    // The action is kept as a property of the line edit, so it is made once and then only shown or
    // hidden; repeated calls do not add a second button.
    auto* action = e->property(kBrowseAction).value<QAction*>();
    if (!show) {
        if (action)
            action->setVisible(false);
        return;
    }
    if (!action) {
        action = e->addAction(BrowseIcon(), QLineEdit::TrailingPosition);
        action->setText(QStringLiteral("..."));
        e->setProperty(kBrowseAction, QVariant::fromValue(action));
        // The handler keeps the window handle, not the object: each click looks the edit up again
        // and does nothing when the handle no longer leads to a CXEdit.
        const HWND h = m_hWnd;
        QObject::connect(action, &QAction::triggered, e, [h] {
            if (auto* edit = dynamic_cast<CXEdit*>(CWnd::FromHandle(h)))
                edit->OnBrowse();
        });
    }
    action->setVisible(true);
}

CRect CXEdit::GetBrowseButtonRect() const
{
    auto* e = qobject_cast<QLineEdit*>(GetWidget());
    auto* action = e ? e->property(kBrowseAction).value<QAction*>() : nullptr;
    if (!action || !action->isVisible())
        return CRect();
    for (QToolButton* button : e->findChildren<QToolButton*>()) {
        if (button->defaultAction() == action) {
            const QRect r = button->geometry();
            // QRect::right() is left + width - 1, while a CRect's right edge lies one past the
            // last pixel: left 80 and width 16 must give 96, not 95.
            return CRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
        }
    }
    return CRect();
}

BOOL CXEdit::SetFlags(DWORD value)
{
    // Only the first call decides the first-call bit, even a call with 0, so this has to stand
    // before the early return.
    if (m_bFirstCall) {
        m_bFirstCall = FALSE;
        m_bFirstCallBit = (value & XBV_FIRST_CALL) ? TRUE : FALSE;
    }
    if (value == 0)
        return TRUE;
    // The folder bit shuts out the other mode bits of the same value, and the file bits shut out
    // those after them. Modes are only switched on here, so those set by earlier calls remain.
    if (value & XBV_FOLDER) {
        m_bBrowseFolder = TRUE;
        m_bBrowseFolderExtra = (value & XBV_FOLDER_EXTRA) ? TRUE : FALSE;
        ShowBrowseButton(TRUE);
        return TRUE;
    }
    if (value & (XBV_FILE | XBV_FILE2)) {
        if (value & XBV_FILE)
            m_bBrowseFile = TRUE;
        if (value & XBV_FILE2)
            m_bBrowseFile2 = TRUE;
        m_strButtonFilter = m_strFileFilter;
        ShowBrowseButton(TRUE);
        return TRUE;
    }
    bool mode = false;
    if (value & XBV_DATALINK) {
        m_bBrowseDataLink = TRUE;
        mode = true;
    }
    if ((value & XBV_CALENDAR) && m_bCalendar) {
        m_bDatePicker = TRUE;
        mode = true;
    }
    if (value & XBV_CUSTOM) {
        m_bCustomDialog = TRUE;
        mode = true;
    }
    if (mode)
        ShowBrowseButton(TRUE);
    return TRUE;
}

DWORD CXEdit::GetFlags() const
{
    // Several modes can be set at once, but one is reported, in the order in which ButtonClicked
    // tries them: with file and calendar both set, the answer is XBV_FILE.
    DWORD value = 0;
    if (m_bBrowseFolder)
        value = XBV_FOLDER;
    else if (m_bBrowseFile)
        value = XBV_FILE;
    else if (m_bBrowseFile2)
        value = XBV_FILE2;
    else if (m_bBrowseDataLink)
        value = XBV_DATALINK;
    else if (m_bDatePicker)
        value = XBV_CALENDAR;
    else if (m_bCustomDialog)
        value = XBV_CUSTOM;
    if (m_bBrowseFolderExtra)
        value |= XBV_FOLDER_EXTRA;
    if (m_bFirstCallBit)
        value |= XBV_FIRST_CALL;
    return value;
}

BOOL CXEdit::SetInitialPath(const CString& path)
{
    // The current directory belongs to the whole process, so this affects relative paths
    // everywhere in it.
    CString folder = CStringEx::RTrim(path);
    if (folder.IsEmpty())
        folder = CTVSession::m_strAppPath;
    return SetCurrentDirectory(folder);
}

int CXEdit::BrowseCustomDialog()
{
    return m_pfnParameter ? m_pfnParameter(this) : 0;
}

int CXEdit::ButtonClicked()
{
    int result = 0;
    if (m_bBrowseFolder || m_bBrowseFile || m_bBrowseFile2) {
        CString path;
        GetWindowText(path);
        const int kind = m_bBrowseFolder ? 0 : (m_bBrowseFile ? 1 : 2);
        if (AskPath(kind, m_strButtonFilter, path))
            SetWindowText(path);
        // A dialog runs its own event loop, in which the window may have gone, so the handle is
        // tested again before the focus is set.
        if (GetSafeHwnd())
            SetFocus();
        result = TRUE;
    } else if (m_bBrowseDataLink) {
        result = BrowseDataLink();
    } else if (m_bDatePicker) {
        // The result is 0 here, so the notices below are skipped; the calendar sends its own to
        // the parent.
        result = BrowseDatePicker();
    } else if (m_bCustomDialog) {
        result = BrowseCustomDialog();
    } else {
        return 0;
    }
    if (result && GetSafeHwnd() && GetParent()) {
        CommandToParent(0);
        SendToOwnerDlg(WM_SETMODIFIED, 1, reinterpret_cast<LPARAM>(m_hWnd));
    }
    return result;
}

int CXEdit::BrowseDataLink()
{
    CString text;
    GetWindowText(text);
    COLEDBDataLink link;
    BOOL result = FALSE;
    try {
        // Blank text asks for a new link, other text is edited in place. An exception leaves
        // through the handler below, so neither the text nor the owner is touched.
        if (CStringEx::LTrim(text).IsEmpty()) {
            text = link.New(m_hWnd);
            result = TRUE;
        } else {
            result = link.Edit(text, m_hWnd);
        }
    } catch (const COLEDBException&) {
        return FALSE;   // cancelled: the text stays as it was
    }
    if (result) {
        SetWindowTextA(text);
        CommandToOwner(EN_CHANGE);
    }
    return result;
}
