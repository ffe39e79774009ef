// Window classes: the widget made for each class name, the controls' default processing and
// notifications, and the standard controls (see Controls.h).
#include "platform/mfc/Controls.h"

#include "platform/mfc/Gdi.h"
#include "platform/mfc/AnimateCtrl.h"
#include "platform/mfc/IPAddressCtrl.h"
#include "platform/mfc/TreeCtrl.h"
#include "platform/mfc/WndPrivate.h"
#include "platform/rc/Resources.h"

#include <QtCore/QHash>
#include <QtGui/QRegularExpressionValidator>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDateTimeEdit>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTreeWidget>

#include <mutex>

namespace tv {
namespace {

// Turns Windows class names and styles into Qt widgets and CWnd wrapper objects, and carries
// traffic between the two worlds. MakeWidgetForClass stores a kind string in the window's data
// before it builds the widget, and that string later steers the builders and ControlDefProc. User
// actions travel outwards: a Qt signal reaches notifyParent, which sends WM_COMMAND to the parent.
// Requests travel inwards, either as messages that ControlDefProc answers or through wrapper
// methods that act straight on the Qt widget. Registered classes live in one table shared by
// creation, lookup and registration, and guarded by one mutex.
struct ClassInfo {
    WindowFactory factory = nullptr;
    // One of the strings kindOfClass can return, or empty when the class was registered without a
    // kind; an empty kind chooses none of the builders in this file.
    QString kind;
};

// Must be held around each use of classes(). It is not recursive, so code that runs under it must
// not come back to kindOfClass, NewObjectForClass or RegisterWindowClass.
std::mutex g_classMutex;
QHash<QString, ClassInfo>& classes()
{
    // Made on first use, so a registration from a static initialiser finds it ready whatever the
    // order of initialisation. It is not deleted, so it also outlives static destructors.
    static auto* h = new QHash<QString, ClassInfo>;
    return *h;
}

// The built-in names are compared before the table is read, so registering one of them cannot
// change its kind. NewObjectForClass works the other way round and lets a registered factory win.
QString kindOfClass(const QString& className, DWORD style)
{
    const QString c = className.toLower();
    if (c == QLatin1String("edit"))
        return (style & ES_MULTILINE) ? QStringLiteral("memo") : QStringLiteral("edit");
    if (c == QLatin1String("button")) {
        // The button type is a number in the low bits, not a set of flags, so it must be masked
        // out and compared as a whole. BS_AUTORADIOBUTTON, for example, is 9 and shares its lowest
        // bit with BS_DEFPUSHBUTTON, which is 1.
        switch (style & BS_TYPEMASK) {
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_3STATE:
        case BS_AUTO3STATE: return QStringLiteral("check");
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON: return QStringLiteral("radio");
        case BS_GROUPBOX: return QStringLiteral("group");
        default: return QStringLiteral("push");
        }
    }
    if (c == QLatin1String("static"))
        return QStringLiteral("static");
    if (c == QLatin1String("combobox"))
        return QStringLiteral("combo");
    if (c == QLatin1String("listbox"))
        return QStringLiteral("list");
    if (c == QLatin1String("scrollbar"))
        return QStringLiteral("scroll");
    if (c == QLatin1String("syslistview32"))
        return QStringLiteral("listview");
    if (c == QLatin1String("systabcontrol32"))
        return QStringLiteral("tab");
    if (c == QLatin1String("systreeview32"))
        return QStringLiteral("tree");
    if (c == QLatin1String("msctls_progress32"))
        return QStringLiteral("progress");
    if (c == QLatin1String("sysdatetimepick32"))
        return QStringLiteral("datetime");
    if (c == QLatin1String("sysipaddress32"))
        return QStringLiteral("ipaddress");
    if (c == QLatin1String("sysanimate32"))
        return QStringLiteral("animate");
    if (c == QLatin1String("toolbarwindow32"))
        return QStringLiteral("toolbar");
    if (c == QLatin1String("msctls_statusbar32"))
        return QStringLiteral("statusbar");
    std::lock_guard<std::mutex> lock(g_classMutex);
    auto it = classes().constFind(c);
    // The string is copied into the result while the lock is still held, because a later insert
    // may move or replace the entry the iterator points to.
    return it != classes().constEnd() ? it->kind : QString();
}

// Packs the control's id into the low word and the notification code into the high word: id 1001
// with EN_CHANGE (0x0300) gives 0x030003E9. The signal handlers keep only the handle, so the
// window is looked up afresh for each notification and nothing is sent once it is gone, no longer
// alive or without a parent.
void notifyParent(HWND hwnd, UINT code)
{
    auto data = FindWindowData(hwnd);
    if (!data || !data->alive || !data->parent)
        return;
    ::SendMessage(data->parent, WM_COMMAND, MAKELONG(static_cast<WORD>(data->id), static_cast<WORD>(code)),
                  reinterpret_cast<LPARAM>(hwnd));
}

// Fills in the sender's handle and id; the code field is left as the caller set it. Without a
// living window and a parent the header stays untouched and nothing is sent.
void notifyParentNm(HWND hwnd, NMHDR* header)
{
    auto data = FindWindowData(hwnd);
    if (!data || !data->alive || !data->parent)
        return;
    header->hwndFrom = hwnd;
    header->idFrom = static_cast<UINT_PTR>(data->id);
    ::SendMessage(data->parent, WM_NOTIFY, static_cast<WPARAM>(data->id), reinterpret_cast<LPARAM>(header));
}

void setLabelText(QLabel* l, const QString& text, DWORD style)
{
    // The full text, mnemonic marks included, is kept beside the label because the label may show
    // a stripped form. WM_GETTEXT reads this property, so callers get back exactly what they set.
    l->setProperty("tvText", text);
    l->setText((style & SS_NOPREFIX) ? text : StripMnemonic(text));
}

Qt::Alignment staticAlignment(DWORD style)
{
    switch (style & SS_TYPEMASK) {
    case SS_CENTER: return Qt::AlignHCenter | Qt::AlignTop;
    case SS_RIGHT: return Qt::AlignRight | Qt::AlignTop;
    default: return Qt::AlignLeft | Qt::AlignTop;
    }
}

// The buttons of the radio group of `hwnd` (between WS_GROUP marks).
std::vector<HWND> radioGroup(HWND hwnd)
{
    // The result depends on the order ChildWindows returns. With siblings R1 (WS_GROUP), R2, R3
    // and a push button (WS_GROUP), asking for R3 walks back to R1, then forward, and gives R1, R2
    // and R3.
    auto data = FindWindowData(hwnd);
    if (!data)
        return {};
    const auto siblings = ChildWindows(data->parent);
    auto pos = std::find(siblings.begin(), siblings.end(), hwnd);
    if (pos == siblings.end())
        return {};
    auto first = pos;
    // The mark is tested before stepping back, so a button that carries WS_GROUP itself starts its
    // own group. With no mark at all the walk ends at the first sibling.
    while (first != siblings.begin()) {
        auto d = FindWindowData(*first);
        if (d && (d->style & WS_GROUP))
            break;
        --first;
    }
    std::vector<HWND> out;
    for (auto it = first; it != siblings.end(); ++it) {
        auto d = FindWindowData(*it);
        if (!d)
            continue;
        // The first window normally carries WS_GROUP itself, so the mark ends the group only on a
        // later one.
        if (it != first && (d->style & WS_GROUP))
            break;
        // Other kinds of control between the radio buttons are passed over without ending the
        // group.
        if (d->kind == QLatin1String("radio"))
            out.push_back(*it);
    }
    return out;
}

// The initial text is set before textChanged is connected, so creating the control sends no
// EN_CHANGE. The parent widget owns the result.
QWidget* makeEdit(WindowData& data, QWidget* parent, const QString& text)
{
    const HWND h = data.handle;
    if (data.kind == QLatin1String("memo")) {
        auto* e = new QPlainTextEdit(parent);
        e->setPlainText(text);
        e->setReadOnly(data.style & ES_READONLY);
        // Either horizontal scrolling style means long lines run on to the right; without both,
        // text wraps at the widget's width.
        e->setLineWrapMode((data.style & WS_HSCROLL) || (data.style & ES_AUTOHSCROLL) ? QPlainTextEdit::NoWrap
                                                                                     : QPlainTextEdit::WidgetWidth);
        QObject::connect(e, &QPlainTextEdit::textChanged, e, [h] { notifyParent(h, EN_CHANGE); });
        return e;
    }
    auto* e = new QLineEdit(parent);
    e->setText(text);
    e->setFrame(data.style & WS_BORDER || data.exStyle & WS_EX_CLIENTEDGE);
    e->setReadOnly(data.style & ES_READONLY);
    if (data.style & ES_PASSWORD)
        e->setEchoMode(QLineEdit::Password);
    // The pattern also matches the empty string, so the user can clear the field. The edit is
    // passed as parent and so deletes the validator.
    if (data.style & ES_NUMBER)
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
    if (data.style & ES_RIGHT)
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    else if (data.style & ES_CENTER)
        e->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    // When both case styles are set, upper case wins.
    if (data.style & (ES_UPPERCASE | ES_LOWERCASE)) {
        const bool upper = data.style & ES_UPPERCASE;
        // textEdited comes from the user's edits and not from setText, so the setText below does
        // not call this handler again.
        QObject::connect(e, &QLineEdit::textEdited, e, [e, upper](const QString& t) {
            const QString c = upper ? CString(t).MakeUpper().qt() : CString(t).MakeLower().qt();
            if (c != t) {
                // setText moves the cursor to the end, so its place is saved first. Typing "b"
                // after the A of "ABC" gives "AbBC" with the cursor at 2; the text becomes "ABBC"
                // and the cursor goes back to 2.
                const int pos = e->cursorPosition();
                e->setText(c);
                e->setCursorPosition(pos);
            }
        });
    }
    // textChanged also fires for changes made by the program, so WM_SETTEXT with a different text
    // sends EN_CHANGE too.
    QObject::connect(e, &QLineEdit::textChanged, e, [h] { notifyParent(h, EN_CHANGE); });
    return e;
}

QWidget* makeButton(WindowData& data, QWidget* parent, const QString& text)
{
    const HWND h = data.handle;
    QAbstractButton* b = nullptr;
    // A group box returns before the click connection below, since QGroupBox is not a
    // QAbstractButton and so cannot be held in b.
    if (data.kind == QLatin1String("group")) {
        auto* g = new QGroupBox(text, parent);
        return g;
    }
    if (data.kind == QLatin1String("check")) {
        auto* c = new QCheckBox(text, parent);
        const DWORD type = data.style & BS_TYPEMASK;
        c->setTristate(type == BS_3STATE || type == BS_AUTO3STATE);
        b = c;
        if (type == BS_CHECKBOX || type == BS_3STATE) {
            // Non-automatic check boxes keep their state; the owner sets it.
            QObject::connect(c, &QCheckBox::clicked, c, [c](bool checked) {
                // Qt has already changed the box when clicked arrives. A two-state box that was
                // off reports checked as true here, and is set back to off. The blocker keeps that
                // step from emitting further signals.
                const QSignalBlocker block(c);
                c->setChecked(!checked);
            });
        }
    } else if (data.kind == QLatin1String("radio")) {
        auto* r = new QRadioButton(text, parent);
        // Qt would otherwise make all radio buttons under the same parent exclude one another,
        // whereas here the groups are bounded by WS_GROUP marks. With this off, the handler below
        // has to clear the other buttons.
        r->setAutoExclusive(false);
        b = r;
        const bool automatic = (data.style & BS_TYPEMASK) == BS_AUTORADIOBUTTON;
        QObject::connect(r, &QRadioButton::clicked, r, [h, r, automatic](bool) {
            // A plain BS_RADIOBUTTON leaves its state to the owner, so Qt's toggle is undone and
            // the rest of its group is not touched.
            if (!automatic) {
                const QSignalBlocker block(r);
                r->setChecked(!r->isChecked());
                return;
            }
            // Without Qt's exclusivity a click on a button that is already on turns it off, so it
            // is switched on again here.
            r->setChecked(true);
            for (HWND other : radioGroup(h)) {
                auto d = FindWindowData(other);
                // The cast to QAbstractButton holds because radioGroup returns only windows of
                // kind "radio", and those are built as QRadioButton in this function.
                if (other != h && d && d->widget)
                    static_cast<QAbstractButton*>(d->widget.data())->setChecked(false);
            }
        });
    } else {
        auto* p = new QPushButton(text, parent);
        // Inside a QDialog a push button is auto-default unless told otherwise, and could then
        // take over Enter when focused. Here the default button is chosen by its style alone.
        p->setAutoDefault(false);
        p->setDefault((data.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
        b = p;
    }
    // Must stay after the handlers connected above: Qt runs slots in the order they were
    // connected, so the parent receives BN_CLICKED when the button's state and its group are
    // already settled.
    QObject::connect(b, &QAbstractButton::clicked, b, [h] { notifyParent(h, BN_CLICKED); });
    return b;
}

QWidget* makeStatic(WindowData& data, QWidget* parent, const QString& text)
{
    const DWORD type = data.style & SS_TYPEMASK;
    auto* l = new QLabel(parent);
    // For the picture types the text names a resource. The picture, rectangle and frame types
    // return from the switch, so they show no caption and get no "tvText" property.
    switch (type) {
    case SS_ICON: {
        const QIcon icon = rc::LoadIconResource(text);
        if (!icon.isNull())
            l->setPixmap(icon.pixmap(32, 32));
        return l;
    }
    case SS_BITMAP: {
        bool numeric = false;
        const UINT id = text.toUInt(&numeric);
        // A bitmap is found by its decimal number: "128" loads bitmap 128, while text that is not
        // a number leaves the label empty.
        if (numeric)
            l->setPixmap(rc::LoadBitmapPixmap(id));
        return l;
    }
    case SS_BLACKRECT: l->setStyleSheet(QStringLiteral("background: black")); return l;
    case SS_GRAYRECT: l->setStyleSheet(QStringLiteral("background: gray")); return l;
    case SS_WHITERECT: l->setStyleSheet(QStringLiteral("background: white")); return l;
    case SS_BLACKFRAME: l->setFrameStyle(QFrame::Box | QFrame::Plain); return l;
    case SS_GRAYFRAME:
    case SS_WHITEFRAME:
    case SS_ETCHEDFRAME: l->setFrameStyle(QFrame::Box | QFrame::Sunken); return l;
    case SS_ETCHEDHORZ: l->setFrameStyle(QFrame::HLine | QFrame::Sunken); return l;
    case SS_ETCHEDVERT: l->setFrameStyle(QFrame::VLine | QFrame::Sunken); return l;
    default: break;
    }
    // QLabel by default guesses whether text is rich text, so a caption with tags in it would be
    // rendered as markup. Plain text shows it literally.
    l->setTextFormat(Qt::PlainText);
    setLabelText(l, text, data.style);
    l->setAlignment(staticAlignment(data.style) | ((data.style & SS_CENTERIMAGE) ? Qt::AlignVCenter : Qt::Alignment()));
    l->setWordWrap(type != SS_LEFTNOWORDWRAP && type != SS_SIMPLE);
    if (data.style & SS_SUNKEN || data.exStyle & WS_EX_STATICEDGE)
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    return l;
}

QWidget* makeCombo(WindowData& data, QWidget* parent, const QString&)
{
    const HWND h = data.handle;
    auto* c = new QComboBox(parent);
    // The two low bits hold the combo type as a number: CBS_SIMPLE is 1, CBS_DROPDOWN 2 and
    // CBS_DROPDOWNLIST 3. Just the last has no edit field, hence the test below.
    const DWORD type = data.style & 0x3;
    c->setEditable(type != CBS_DROPDOWNLIST);
    // Qt's default would add the typed text to the list when Enter is pressed.
    c->setInsertPolicy(QComboBox::NoInsert);
    // activated is emitted for a choice by the user and not for setCurrentIndex, so SetCurSel does
    // not send CBN_SELCHANGE.
    QObject::connect(c, &QComboBox::activated, c, [h] { notifyParent(h, CBN_SELCHANGE); });
    QObject::connect(c, &QComboBox::editTextChanged, c, [h, c] {
        // The line edit counts as modified after typing, and setText clears that mark. This lets
        // typing through and holds back text that comes from picking an item or from the program.
        // CBN_EDITUPDATE goes out before CBN_EDITCHANGE, as on Windows.
        if (c->lineEdit() && c->lineEdit()->isModified()) {
            notifyParent(h, CBN_EDITUPDATE);
            notifyParent(h, CBN_EDITCHANGE);
        }
    });
    return c;
}

QWidget* makeList(WindowData& data, QWidget* parent, const QString&)
{
    const HWND h = data.handle;
    auto* l = new QListWidget(parent);
    // Both multiple-selection styles share Qt's extended mode, in which Ctrl and Shift add to the
    // selection.
    l->setSelectionMode((data.style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) ? QAbstractItemView::ExtendedSelection
                                                                          : QAbstractItemView::SingleSelection);
    l->setSortingEnabled(data.style & LBS_SORT);
    // As on Windows, a list with a horizontal scroll bar scrolls sideways only as far as the
    // extent its owner sets (LB_SETHORIZONTALEXTENT); without one it does not.
    if (data.style & WS_HSCROLL)
        l->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without LBS_NOTIFY the parent hears of neither selection changes nor double clicks;
    // ControlDefProc applies the same condition to the focus notifications.
    if (data.style & LBS_NOTIFY) {
        QObject::connect(l, &QListWidget::itemSelectionChanged, l, [h, l] {
            // Setting the "tvSilent" property on the widget holds back the selection notification.
            // A property that was not set reads as false, so notifying is the normal case.
            if (!l->property("tvSilent").toBool())
                notifyParent(h, LBN_SELCHANGE);
        });
        QObject::connect(l, &QListWidget::itemDoubleClicked, l, [h] { notifyParent(h, LBN_DBLCLK); });
    }
    return l;
}

} // namespace

// Implemented in CommonControls.cpp.
QWidget* MakeCommonControl(WindowData& data, QWidget* parent, const QString& text);
// Implemented in IPAddressCtrl.cpp.
QWidget* MakeIpAddressWidget(WindowData& data, QWidget* parent, const QString& text);
// TRUE means the message was dealt with and ControlDefProc returns at once; FALSE passes it on to
// the common handling. The animate and list view procedures follow the same rule.
BOOL IpAddressDefProc(WindowData& data, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
// Implemented in TreeCtrl.cpp.
QWidget* MakeTreeWidget(WindowData& data, QWidget* parent);
// Implemented in AnimateCtrl.cpp.
QWidget* MakeAnimateWidget(WindowData& data, QWidget* parent);
BOOL AnimateDefProc(WindowData& data, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
// Implemented in HeaderCtrl.cpp and CommonControls.cpp.
BOOL HeaderDefProc(WindowData& data, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
BOOL ListViewDefProc(WindowData& data, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

QWidget* MakeWidgetForClass(WindowData& data, QWidget* parent, const QString& text)
{
    // Must come first: the builders take the kind from data, for instance to tell a memo from an
    // edit or a check box from a radio button.
    data.kind = kindOfClass(data.className, data.style);
    const QString& k = data.kind;
    if (k == QLatin1String("edit") || k == QLatin1String("memo"))
        return makeEdit(data, parent, text);
    if (k == QLatin1String("push") || k == QLatin1String("check") || k == QLatin1String("radio") ||
        k == QLatin1String("group"))
        return makeButton(data, parent, text);
    if (k == QLatin1String("static"))
        return makeStatic(data, parent, text);
    if (k == QLatin1String("combo"))
        return makeCombo(data, parent, text);
    if (k == QLatin1String("list"))
        return makeList(data, parent, text);
    if (k == QLatin1String("ipaddress"))
        return MakeIpAddressWidget(data, parent, text);
    if (k == QLatin1String("animate"))
        return MakeAnimateWidget(data, parent);
    if (k == QLatin1String("tree"))
        return MakeTreeWidget(data, parent);
    // Tried after the kinds above; a null result means the kind is not one it builds, and the
    // window becomes a plain QWidget.
    if (QWidget* w = MakeCommonControl(data, parent, text))
        return w;
    auto* w = new QWidget(parent);
    if (!(data.style & WS_CHILD))
        w->setWindowTitle(text);
    // A plain QWidget has no text that ControlDefProc could read, as its WM_GETTEXT branch gives
    // up on such a widget, so the text is kept in the window's data.
    data.text = text;
    return w;
}

// Looks in the registered classes first, then among the built-in names, ignoring case. A class
// registered with a null factory falls through to the names, and an unknown name gives a plain
// CWnd.
CWnd* NewObjectForClass(const QString& className)
{
    {
        std::lock_guard<std::mutex> lock(g_classMutex);
        auto it = classes().constFind(className.toLower());
        // The factory runs with the mutex held, so it must not register or look up classes itself.
        if (it != classes().constEnd() && it->factory)
            return it->factory();
    }
    const QString c = className.toLower();
    if (c == QLatin1String("edit"))
        return new CEdit;
    if (c == QLatin1String("button"))
        return new CButton;
    if (c == QLatin1String("static"))
        return new CStatic;
    if (c == QLatin1String("combobox"))
        return new CComboBox;
    if (c == QLatin1String("listbox"))
        return new CListBox;
    if (c == QLatin1String("scrollbar"))
        return new CScrollBar;
    if (c == QLatin1String("syslistview32"))
        return new CListCtrl;
    if (c == QLatin1String("sysheader32"))
        return new CHeaderCtrl;
    if (c == QLatin1String("systabcontrol32"))
        return new CTabCtrl;
    if (c == QLatin1String("systreeview32"))
        return new CTreeCtrl;
    if (c == QLatin1String("msctls_progress32"))
        return new CProgressCtrl;
    if (c == QLatin1String("sysdatetimepick32"))
        return new CDateTimeCtrl;
    if (c == QLatin1String("sysipaddress32"))
        return new CIPAddressCtrl;
    if (c == QLatin1String("sysanimate32"))
        return new CAnimateCtrl;
    return new CWnd;
}

// The name is stored in lower case because both lookups convert theirs in the same way.
// Registering a name again replaces the earlier entry. A qtKind such as "edit" gives the class a
// standard widget while the factory supplies its own wrapper object.
void RegisterWindowClass(const QString& className, WindowFactory factory, const char* qtKind)
{
    std::lock_guard<std::mutex> lock(g_classMutex);
    classes().insert(className.toLower(), ClassInfo{factory, qtKind ? QString::fromLatin1(qtKind) : QString()});
}

// Returns TRUE when the message was handled and *result holds the answer, and FALSE to leave it to
// the caller, so result must not be null. Most branches go by the widget's Qt class, the focus and
// dialog-code ones by its kind.
BOOL ControlDefProc(WindowData& data, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    QWidget* w = data.widget.data();
    if (!w)
        return FALSE;
    const QString& k = data.kind;
    if (k == QLatin1String("ipaddress") && IpAddressDefProc(data, message, wParam, lParam, result))
        return TRUE;
    if (k == QLatin1String("animate") && AnimateDefProc(data, message, wParam, lParam, result))
        return TRUE;
    // Headers return here whatever the outcome, while the kinds around this test go on to the
    // switch when their own procedure declines.
    if (k == QLatin1String("header"))
        return HeaderDefProc(data, message, wParam, lParam, result);
    if (k == QLatin1String("listview") && ListViewDefProc(data, message, wParam, lParam, result))
        return TRUE;
    switch (message) {
    case WM_SETTEXT: {
        // A null pointer clears the text. Edits report the change through their textChanged
        // signal, so EN_CHANGE follows from there.
        const QString text = lParam ? QString::fromUtf16(reinterpret_cast<LPCTSTR>(lParam)) : QString();
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->setText(text);
        else if (auto* m = qobject_cast<QPlainTextEdit*>(w))
            m->setPlainText(text);
        else if (auto* b = qobject_cast<QAbstractButton*>(w))
            b->setText(text);
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            g->setTitle(text);
        else if (auto* l = qobject_cast<QLabel*>(w))
            setLabelText(l, text, data.style);
        else if (auto* c = qobject_cast<QComboBox*>(w); c && c->isEditable())
            c->setEditText(text);
        else
            return FALSE;
        *result = TRUE;
        return TRUE;
    }
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: {
        QString text;
        // Qt separates the lines of a memo with a single line feed, while Windows callers expect a
        // carriage return and a line feed. "a" and "b" on two lines therefore have length 4.
        if (auto* e = qobject_cast<QLineEdit*>(w))
            text = e->text();
        else if (auto* m = qobject_cast<QPlainTextEdit*>(w))
            text = m->toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n"));
        else if (auto* b = qobject_cast<QAbstractButton*>(w))
            text = b->text();
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            text = g->title();
        else if (auto* l = qobject_cast<QLabel*>(w))
            text = l->property("tvText").isValid() ? l->property("tvText").toString() : l->text();
        else if (auto* c = qobject_cast<QComboBox*>(w))
            text = c->currentText();
        else
            return FALSE;
        // Measured on the same converted string that is copied below, so a buffer of this length
        // plus one holds the whole text.
        if (message == WM_GETTEXTLENGTH) {
            *result = text.size();
            return TRUE;
        }
        auto* buffer = reinterpret_cast<char16_t*>(lParam);
        const int max = static_cast<int>(wParam);
        if (!buffer || max <= 0) {
            *result = 0;
            return TRUE;
        }
        // wParam counts the terminating null, so one place is kept for it. "Hello" into a buffer
        // of 4 copies "Hel", writes the null at index 3 and returns 3.
        const int n = std::min<int>(max - 1, static_cast<int>(text.size()));
        std::copy_n(reinterpret_cast<const char16_t*>(text.utf16()), n, buffer);
        buffer[n] = 0;
        *result = n;
        return TRUE;
    }
    case LB_SETHORIZONTALEXTENT:
        if (auto* l = qobject_cast<QListWidget*>(w)) {
            // The extent is remembered so that LB_GETHORIZONTALEXTENT can return it. For the
            // widget it matters only whether it is above zero, which lets the scroll bar appear
            // when needed.
            l->setProperty("tvHorzExtent", static_cast<int>(wParam));
            if (data.style & WS_HSCROLL)
                l->setHorizontalScrollBarPolicy(wParam > 0 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
            *result = 0;
            return TRUE;
        }
        return FALSE;
    case LB_GETHORIZONTALEXTENT:
        if (auto* l = qobject_cast<QListWidget*>(w)) {
            *result = l->property("tvHorzExtent").toInt();
            return TRUE;
        }
        return FALSE;
    case BM_GETCHECK:
        // Check boxes must be tested before the general button branch, since QCheckBox is itself a
        // QAbstractButton and isChecked cannot tell the mixed state apart.
        if (auto* b = qobject_cast<QCheckBox*>(w)) {
            *result = b->checkState() == Qt::Checked ? BST_CHECKED
                      : b->checkState() == Qt::PartiallyChecked ? BST_INDETERMINATE
                                                                 : BST_UNCHECKED;
            return TRUE;
        }
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            *result = b->isChecked() ? BST_CHECKED : BST_UNCHECKED;
            return TRUE;
        }
        return FALSE;
    case BM_SETCHECK:
        if (auto* b = qobject_cast<QCheckBox*>(w)) {
            // A state set by the program is not to look like a user's action, so no signal leaves
            // the button. BM_GETCHECK reads the same state back.
            const QSignalBlocker block(b);
            b->setCheckState(wParam == BST_CHECKED ? Qt::Checked : wParam == BST_INDETERMINATE ? Qt::PartiallyChecked : Qt::Unchecked);
            *result = 0;
            return TRUE;
        }
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            const QSignalBlocker block(b);
            // setChecked has no effect on a button that is not checkable, and a push button is not
            // checkable until told so.
            b->setCheckable(true);
            b->setChecked(wParam == BST_CHECKED);
            *result = 0;
            return TRUE;
        }
        return FALSE;
    case BM_CLICK:
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            // click emits the same signals as the mouse, so the handlers from makeButton run and
            // the parent gets BN_CLICKED. A disabled button ignores it.
            b->click();
            *result = 0;
            return TRUE;
        }
        return FALSE;
    case WM_SETFOCUS:
        // The parent is told, but the FALSE below still leaves the message itself to the caller.
        // The same holds for WM_KILLFOCUS.
        if (k == QLatin1String("edit") || k == QLatin1String("memo"))
            notifyParent(data.handle, EN_SETFOCUS);
        else if (k == QLatin1String("combo"))
            notifyParent(data.handle, CBN_SETFOCUS);
        else if (k == QLatin1String("list") && (data.style & LBS_NOTIFY))
            notifyParent(data.handle, LBN_SETFOCUS);
        return FALSE;
    case WM_KILLFOCUS:
        if (k == QLatin1String("edit") || k == QLatin1String("memo"))
            notifyParent(data.handle, EN_KILLFOCUS);
        else if (k == QLatin1String("combo"))
            notifyParent(data.handle, CBN_KILLFOCUS);
        else if (k == QLatin1String("list") && (data.style & LBS_NOTIFY))
            notifyParent(data.handle, LBN_KILLFOCUS);
        return FALSE;
    case WM_GETDLGCODE:
        // The answer tells the dialog's keyboard handling which keys the control wants for itself
        // and what sort of control it is. A kind not listed here returns FALSE.
        if (k == QLatin1String("edit")) {
            *result = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
            return TRUE;
        }
        if (k == QLatin1String("memo")) {
            *result = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS | ((data.style & ES_WANTRETURN) ? DLGC_WANTMESSAGE : 0);
            return TRUE;
        }
        if (k == QLatin1String("push")) {
            *result = DLGC_BUTTON | (((data.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
            return TRUE;
        }
        if (k == QLatin1String("check") || k == QLatin1String("radio")) {
            *result = DLGC_BUTTON | (k == QLatin1String("radio") ? DLGC_RADIOBUTTON : 0);
            return TRUE;
        }
        if (k == QLatin1String("static") || k == QLatin1String("group")) {
            *result = DLGC_STATIC;
            return TRUE;
        }
        if (k == QLatin1String("combo") || k == QLatin1String("list") || k == QLatin1String("listview") ||
            k == QLatin1String("datetime") || k == QLatin1String("tree")) {
            *result = DLGC_WANTARROWS | DLGC_WANTCHARS;
            return TRUE;
        }
        return FALSE;
    case EM_SETSEL:
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            // wParam is unsigned, so it goes through the signed LONG_PTR for a -1 to arrive as
            // negative. A negative start removes the selection and a negative end means the end of
            // the text. Qt wants a length, so 2 to 5 becomes setSelection(2, 3).
            const int start = static_cast<int>(static_cast<LONG_PTR>(wParam));
            const int end = static_cast<int>(lParam);
            if (start < 0)
                e->deselect();
            else if (end < 0)
                e->setSelection(start, static_cast<int>(e->text().size()) - start);
            else
                e->setSelection(start, end - start);
            *result = 0;
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

// Opens notifyParent to other source files, which cannot reach a function in an unnamed namespace.
void NotifyParent(HWND hwnd, UINT code)
{
    notifyParent(hwnd, code);
}

void NotifyParentNm(HWND hwnd, NMHDR* header)
{
    notifyParentNm(hwnd, header);
}

} // namespace tv

using namespace tv;

namespace {

template <class W>
W* widgetAs(const CWnd* wnd)
{
    // Gives null both when there is no widget and when it is of another Qt class, so the one null
    // check in the callers covers a window not yet created as well as a wrong type.
    return qobject_cast<W*>(wnd->GetWidget());
}

} // namespace

IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)
IMPLEMENT_DYNAMIC(CListBox, CWnd)
IMPLEMENT_DYNAMIC(CScrollBar, CWnd)

// ---- CStatic ----------------------------------------------------------------------------------------

BOOL CStatic::Create(LPCTSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(u"Static", text, style, rect, parent, id);
}

HICON CStatic::SetIcon(HICON icon)
{
    WindowData* d = Data();
    if (!d)
        return nullptr;
    // Slot 1 is the one GetIcon reads. The previous handle is returned without being destroyed
    // here, so it remains the caller's concern.
    HICON old = d->icons[1];
    d->icons[1] = icon;
    if (auto* l = widgetAs<QLabel>(this)) {
        // The icon is drawn at the label's size, or at 32 by 32 while the label has no area. A
        // null icon clears the picture.
        const QIcon i = IconFromHandle(icon);
        l->setPixmap(i.isNull() ? QPixmap() : i.pixmap(l->size().isEmpty() ? QSize(32, 32) : l->size()));
    }
    return old;
}

HICON CStatic::GetIcon() const
{
    WindowData* d = Data();
    return d ? d->icons[1] : nullptr;
}

// The handle is turned into a pixmap and not remembered, so the result is null and tells nothing
// about an earlier bitmap.
HBITMAP CStatic::SetBitmap(HBITMAP bitmap)
{
    if (auto* l = widgetAs<QLabel>(this))
        l->setPixmap(PixmapFromHandle(bitmap));
    return nullptr;
}

// ---- CButton ----------------------------------------------------------------------------------------

BOOL CButton::Create(LPCTSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(u"Button", text, style, rect, parent, id);
}

int CButton::GetCheck() const
{
    // Asked by message, so ControlDefProc gives the answer: 0 for off, 1 for on and 2 for the
    // mixed state.
    return static_cast<int>(SendMessage(BM_GETCHECK, 0, 0));
}

void CButton::SetCheck(int check)
{
    SendMessage(BM_SETCHECK, static_cast<WPARAM>(check), 0);
}

UINT CButton::GetButtonStyle() const
{
    // The low word of a style belongs to the control's class, while the high word holds the
    // general WS_ bits.
    return GetStyle() & 0xFFFF;
}

void CButton::SetButtonStyle(UINT style, BOOL)
{
    WindowData* d = Data();
    if (!d)
        return;
    // The high word with the WS_ bits is kept and the low word replaced. The widget was chosen at
    // creation and is not rebuilt, so the visible effect is limited to the default mark of a push
    // button.
    d->style = (d->style & 0xFFFF0000) | (style & 0xFFFF);
    if (auto* p = widgetAs<QPushButton>(this))
        p->setDefault((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
}

HICON CButton::SetIcon(HICON icon)
{
    if (auto* b = widgetAs<QAbstractButton>(this))
        b->setIcon(IconFromHandle(icon));
    return nullptr;
}

UINT CButton::GetState() const
{
    auto* b = widgetAs<QAbstractButton>(this);
    if (!b)
        return 0;
    // The check state of 0 to 2 takes the two lowest bits, so 0x4 for pressed and 0x8 for focus
    // can be added: a checked box with focus gives 9.
    UINT state = static_cast<UINT>(GetCheck());
    if (b->isDown())
        state |= 0x4;
    if (b->hasFocus())
        state |= 0x8;
    return state;
}

void CButton::SetState(BOOL highlight)
{
    // This changes how the button looks and does not click it, so the parent receives no
    // BN_CLICKED.
    if (auto* b = widgetAs<QAbstractButton>(this))
        b->setDown(highlight);
}

// ---- CEdit ------------------------------------------------------------------------------------------

BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(u"Edit", nullptr, style, rect, parent, id);
}

void CEdit::SetSel(int start, int end, BOOL)
{
    if (auto* e = widgetAs<QLineEdit>(this)) {
        const int len = static_cast<int>(e->text().size());
        if (start < 0) {
            e->deselect();
            return;
        }
        // With "Hello", SetSel(0, -1) selects all five characters, and SetSel(2, 99) is cut to the
        // end and becomes setSelection(2, 3). An end before the start gives a negative length,
        // which Qt takes as selecting to the left.
        if (end < 0 || end > len)
            end = len;
        start = std::min(start, len);
        e->setSelection(start, end - start);
        return;
    }
    if (auto* m = widgetAs<QPlainTextEdit>(this)) {
        QTextCursor c = m->textCursor();
        const int len = static_cast<int>(m->toPlainText().size());
        // The first call places both the anchor and the cursor, and the second moves the cursor
        // alone, which makes the selection. Unlike in a single-line edit, a negative start counts
        // as 0 here.
        c.setPosition(std::clamp(start, 0, len));
        c.setPosition(end < 0 ? len : std::clamp(end, 0, len), QTextCursor::KeepAnchor);
        // textCursor returns a copy, so the selection does not show until it is handed back.
        m->setTextCursor(c);
    }
}

void CEdit::SetSel(DWORD selection, BOOL noScroll)
{
    // The words are read as signed so that 0xFFFF becomes -1: 0xFFFF0000 means SetSel(0, -1), the
    // whole text.
    SetSel(static_cast<SHORT>(LOWORD(selection)), static_cast<SHORT>(HIWORD(selection)), noScroll);
}

void CEdit::GetSel(int& start, int& end) const
{
    // With no selection both values are the cursor position; with no edit widget both remain 0.
    start = end = 0;
    if (auto* e = widgetAs<QLineEdit>(this)) {
        if (e->hasSelectedText()) {
            start = e->selectionStart();
            end = e->selectionEnd();
        } else {
            start = end = e->cursorPosition();
        }
    } else if (auto* m = widgetAs<QPlainTextEdit>(this)) {
        start = m->textCursor().selectionStart();
        end = m->textCursor().selectionEnd();
    }
}

DWORD CEdit::GetSel() const
{
    int s = 0, e = 0;
    GetSel(s, e);
    // The start goes into the low word and the end into the high word: 2 to 5 gives 0x00050002.
    // Each keeps 16 bits, so the version with two references is the one for longer texts.
    return static_cast<DWORD>(MAKELONG(s, e));
}

void CEdit::ReplaceSel(LPCTSTR text, BOOL)
{
    // A null text counts as empty, which simply deletes the selection. Without a selection the
    // text goes in at the cursor.
    const QString t = text ? QString::fromUtf16(text) : QString();
    if (auto* e = widgetAs<QLineEdit>(this))
        e->insert(t);
    else if (auto* m = widgetAs<QPlainTextEdit>(this))
        m->insertPlainText(t);
}

void CEdit::SetLimitText(UINT max)
{
    // Zero asks for the largest limit, 32767, and higher values are cut to it. Qt shortens a text
    // that is already longer. A multi-line edit is left without a limit.
    if (auto* e = widgetAs<QLineEdit>(this))
        e->setMaxLength(max == 0 ? 32767 : static_cast<int>(std::min<UINT>(max, 32767)));
}

UINT CEdit::GetLimitText() const
{
    auto* e = widgetAs<QLineEdit>(this);
    return e ? static_cast<UINT>(e->maxLength()) : 0;
}

BOOL CEdit::SetReadOnly(BOOL readOnly)
{
    WindowData* d = Data();
    if (!d)
        return FALSE;
    // The stored style changes along with the widget, so code that looks at ES_READONLY sees the
    // current state.
    d->style = readOnly ? d->style | ES_READONLY : d->style & ~ES_READONLY;
    if (auto* e = widgetAs<QLineEdit>(this))
        e->setReadOnly(readOnly);
    else if (auto* m = widgetAs<QPlainTextEdit>(this))
        m->setReadOnly(readOnly);
    return TRUE;
}

BOOL CEdit::GetModify() const
{
    if (auto* e = widgetAs<QLineEdit>(this))
        return e->isModified();
    if (auto* m = widgetAs<QPlainTextEdit>(this))
        return m->document()->isModified();
    return FALSE;
}

void CEdit::SetModify(BOOL modified)
{
    if (auto* e = widgetAs<QLineEdit>(this))
        e->setModified(modified);
    else if (auto* m = widgetAs<QPlainTextEdit>(this))
        m->document()->setModified(modified);
}

int CEdit::GetLineCount() const
{
    // Counts paragraphs, not the rows that word wrap makes of them. An empty memo has one, which
    // matches the 1 returned for a single-line edit.
    if (auto* m = widgetAs<QPlainTextEdit>(this))
        return m->document()->blockCount();
    return 1;
}

void CEdit::Clear()
{
    if (auto* e = widgetAs<QLineEdit>(this))
        e->del();
    else if (auto* m = widgetAs<QPlainTextEdit>(this))
        m->textCursor().removeSelectedText();
}

void CEdit::Copy()
{
    if (auto* e = widgetAs<QLineEdit>(this))
        e->copy();
    else if (auto* m = widgetAs<QPlainTextEdit>(this))
        m->copy();
}

void CEdit::Cut()
{
    if (auto* e = widgetAs<QLineEdit>(this))
        e->cut();
    else if (auto* m = widgetAs<QPlainTextEdit>(this))
        m->cut();
}

void CEdit::Paste()
{
    if (auto* e = widgetAs<QLineEdit>(this))
        e->paste();
    else if (auto* m = widgetAs<QPlainTextEdit>(this))
        m->paste();
}

BOOL CEdit::Undo()
{
    if (auto* e = widgetAs<QLineEdit>(this)) {
        // Read before the undo, because undoing may use up the last step and change the answer.
        const bool can = e->isUndoAvailable();
        e->undo();
        return can;
    }
    if (auto* m = widgetAs<QPlainTextEdit>(this)) {
        m->undo();
        return TRUE;
    }
    return FALSE;
}

void CEdit::SetPasswordChar(TCHAR ch)
{
    // Which character is passed makes no difference: a non-zero one hides the text in Qt's own
    // style and zero shows it again.
    if (auto* e = widgetAs<QLineEdit>(this))
        e->setEchoMode(ch ? QLineEdit::Password : QLineEdit::Normal);
}

// ---- CComboBox -----------------------------------------------------------------------------------

BOOL CComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    if (!CWnd::Create(u"ComboBox", nullptr, style, rect, parent, id))
        return FALSE;
    // The rectangle's height is the dropped list's; the box itself is as high as its field.
    if ((style & 0x3) != CBS_SIMPLE) {
        if (QWidget* w = GetWidget())
            w->resize(w->width(), w->sizeHint().height());
    }
    return TRUE;
}

int CComboBox::AddString(LPCTSTR text)
{
    auto* c = widgetAs<QComboBox>(this);
    if (!c)
        return CB_ERR;
    const QString t = text ? QString::fromUtf16(text) : QString();
    // Qt selects the first item added to an empty combo and changes the field's text. The blocker
    // hides these passing changes, and the code below reverses them.
    const QSignalBlocker block(c);
    // Has to be read before the insertion and the index change, since both can overwrite what the
    // user typed.
    const QString edit = c->isEditable() ? c->currentText() : QString();
    int index = c->count();
    // Skips the items that sort before or equal to the new text, ignoring case, so equal strings
    // keep the order in which they were added. "beta" goes to index 1 between "alpha" and "Delta".
    if (GetStyle() & CBS_SORT) {
        index = 0;
        while (index < c->count() && CString(c->itemText(index)).CompareNoCase(CString(t)) <= 0)
            ++index;
    }
    // An item put at or before the selected one pushes it down by one: with 2 selected, inserting
    // at 1 makes it 3, while inserting at 3 leaves it at 2. With nothing selected, -1 is set
    // again.
    const int cur = c->currentIndex();
    c->insertItem(index, t);
    // Adding items never selects one, as on Windows.
    c->setCurrentIndex(cur >= index && cur >= 0 ? cur + 1 : cur);
    if (c->isEditable())
        c->setEditText(edit);
    return index;
}

// A negative index appends, and one past the count is an error. The place is taken as given, even
// in a combo with CBS_SORT. Selection and typed text are preserved as in AddString.
int CComboBox::InsertString(int index, LPCTSTR text)
{
    auto* c = widgetAs<QComboBox>(this);
    if (!c || index > c->count())
        return CB_ERR;
    const QSignalBlocker block(c);
    if (index < 0)
        index = c->count();
    const int cur = c->currentIndex();
    const QString edit = c->isEditable() ? c->currentText() : QString();
    c->insertItem(index, text ? QString::fromUtf16(text) : QString());
    c->setCurrentIndex(cur >= index && cur >= 0 ? cur + 1 : cur);
    if (c->isEditable())
        c->setEditText(edit);
    return index;
}

int CComboBox::DeleteString(UINT index)
{
    auto* c = widgetAs<QComboBox>(this);
    if (!c || static_cast<int>(index) >= c->count())
        return CB_ERR;
    const QSignalBlocker block(c);
    c->removeItem(static_cast<int>(index));
    // The result is the number of items left, not the index removed.
    return c->count();
}

void CComboBox::ResetContent()
{
    if (auto* c = widgetAs<QComboBox>(this)) {
        const QSignalBlocker block(c);
        c->clear();
    }
}

int CComboBox::GetCount() const
{
    auto* c = widgetAs<QComboBox>(this);
    return c ? c->count() : CB_ERR;
}

int CComboBox::GetCurSel() const
{
    auto* c = widgetAs<QComboBox>(this);
    if (!c)
        return CB_ERR;
    const int i = c->currentIndex();
    if (i < 0)
        return CB_ERR;
    // In an edit combo the selection goes when the text no longer matches the item.
    if (c->isEditable() && c->currentText() != c->itemText(i))
        return CB_ERR;
    return i;
}

int CComboBox::SetCurSel(int index)
{
    auto* c = widgetAs<QComboBox>(this);
    if (!c)
        return CB_ERR;
    const QSignalBlocker block(c);
    // An index outside the list clears the selection and the field but still returns CB_ERR, so
    // passing -1 on purpose gives CB_ERR as well.
    if (index < 0 || index >= c->count()) {
        c->setCurrentIndex(-1);
        if (c->isEditable())
            c->setEditText(QString());
        return CB_ERR;
    }
    c->setCurrentIndex(index);
    return index;
}

int CComboBox::GetLBText(int index, CString& text) const
{
    auto* c = widgetAs<QComboBox>(this);
    if (!c || index < 0 || index >= c->count())
        return CB_ERR;
    // The length returned equals GetLBTextLen for the same item. On an error the caller's string
    // is left as it was.
    text = CString(c->itemText(index));
    return text.GetLength();
}

int CComboBox::GetLBTextLen(int index) const
{
    auto* c = widgetAs<QComboBox>(this);
    if (!c || index < 0 || index >= c->count())
        return CB_ERR;
    return static_cast<int>(c->itemText(index).size());
}

DWORD_PTR CComboBox::GetItemData(int index) const
{
    auto* c = widgetAs<QComboBox>(this);
    if (!c || index < 0 || index >= c->count())
        return static_cast<DWORD_PTR>(CB_ERR);
    // An item that was given no data reads as 0. SetItemData stores the same type, quintptr, which
    // value needs to find the number again.
    return c->itemData(index).value<quintptr>();
}

int CComboBox::SetItemData(int index, DWORD_PTR data)
{
    auto* c = widgetAs<QComboBox>(this);
    if (!c || index < 0 || index >= c->count())
        return CB_ERR;
    c->setItemData(index, QVariant::fromValue(static_cast<quintptr>(data)));
    return 0;
}

namespace {

// Windows' search: from the item after `startAfter`, wrapping, case-insensitive; a prefix
// match unless `exact`.
int findItem(int count, int startAfter, const QString& text, bool exact, const std::function<QString(int)>& item)
{
    if (count <= 0)
        return -1;
    const CString wanted(text);
    // After the last item the start runs past the end and the remainder below wraps it: 3 items
    // with startAfter 2 begin at 3 % 3 = 0. The starting item itself is tried last, so startAfter
    // 1 visits 2, 0, 1.
    const int first = (startAfter < 0 || startAfter >= count) ? 0 : startAfter + 1;
    for (int n = 0; n < count; ++n) {
        const int i = (first + n) % count;
        const CString s(item(i));
        // An item shorter than the wanted text is compared whole and so does not match as a
        // prefix. An empty text matches the first item visited unless exact is set.
        if (exact ? s.CompareNoCase(wanted) == 0 : s.Left(wanted.GetLength()).CompareNoCase(wanted) == 0)
            return i;
    }
    // CB_ERR and LB_ERR are also -1, so the callers can pass this on unchanged.
    return -1;
}

} // namespace

int CComboBox::FindString(int startAfter, LPCTSTR text) const
{
    auto* c = widgetAs<QComboBox>(this);
    if (!c || !text)
        return CB_ERR;
    return findItem(c->count(), startAfter, QString::fromUtf16(text), false, [c](int i) { return c->itemText(i); });
}

int CComboBox::FindStringExact(int startAfter, LPCTSTR text) const
{
    auto* c = widgetAs<QComboBox>(this);
    if (!c || !text)
        return CB_ERR;
    return findItem(c->count(), startAfter, QString::fromUtf16(text), true, [c](int i) { return c->itemText(i); });
}

int CComboBox::SelectString(int startAfter, LPCTSTR text)
{
    // A prefix is enough for a match. When nothing is found the current selection stays as it is.
    const int i = FindString(startAfter, text);
    if (i < 0)
        return CB_ERR;
    return SetCurSel(i);
}

void CComboBox::ShowDropDown(BOOL show)
{
    if (auto* c = widgetAs<QComboBox>(this)) {
        if (show)
            c->showPopup();
        else
            c->hidePopup();
    }
}

BOOL CComboBox::GetDroppedState() const
{
    auto* c = widgetAs<QComboBox>(this);
    return c && c->view() && c->view()->isVisible();
}

BOOL CComboBox::LimitText(int max)
{
    auto* c = widgetAs<QComboBox>(this);
    // A CBS_DROPDOWNLIST combo has no line edit, so it reports failure here and in the two edit
    // selection methods below.
    if (!c || !c->lineEdit())
        return FALSE;
    c->lineEdit()->setMaxLength(max <= 0 ? 32767 : max);
    return TRUE;
}

DWORD CComboBox::GetEditSel() const
{
    auto* c = widgetAs<QComboBox>(this);
    if (!c || !c->lineEdit())
        return static_cast<DWORD>(CB_ERR);
    QLineEdit* e = c->lineEdit();
    const int s = e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
    const int en = e->hasSelectedText() ? e->selectionEnd() : e->cursorPosition();
    // Packed like CEdit::GetSel, with the start in the low word. Without a selection both halves
    // hold the cursor position.
    return static_cast<DWORD>(MAKELONG(s, en));
}

BOOL CComboBox::SetEditSel(int start, int end)
{
    auto* c = widgetAs<QComboBox>(this);
    if (!c || !c->lineEdit())
        return FALSE;
    QLineEdit* e = c->lineEdit();
    if (start < 0) {
        e->deselect();
        return TRUE;
    }
    const int len = static_cast<int>(e->text().size());
    // Both ends are cut to the text before the length is taken: with five characters, 2 to -1
    // becomes setSelection(2, 3).
    e->setSelection(std::min(start, len), (end < 0 ? len : std::min(end, len)) - std::min(start, len));
    return TRUE;
}

// ---- CListBox ------------------------------------------------------------------------------------

BOOL CListBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(u"ListBox", nullptr, style, rect, parent, id);
}

int CListBox::AddString(LPCTSTR text)
{
    auto* l = widgetAs<QListWidget>(this);
    if (!l)
        return LB_ERR;
    const QString t = text ? QString::fromUtf16(text) : QString();
    int index = l->count();
    if (GetStyle() & LBS_SORT) {
        index = 0;
        while (index < l->count() && CString(l->item(index)->text()).CompareNoCase(CString(t)) <= 0)
            ++index;
    }
    // Blocks the list's own signals, so a changed selection does not reach the parent as
    // LBN_SELCHANGE. The model is a separate object and still tells the view to redraw.
    const QSignalBlocker block(l);
    l->insertItem(index, t);
    return index;
}

int CListBox::InsertString(int index, LPCTSTR text)
{
    auto* l = widgetAs<QListWidget>(this);
    if (!l || index > l->count())
        return LB_ERR;
    if (index < 0)
        index = l->count();
    const QSignalBlocker block(l);
    l->insertItem(index, text ? QString::fromUtf16(text) : QString());
    return index;
}

int CListBox::DeleteString(UINT index)
{
    auto* l = widgetAs<QListWidget>(this);
    if (!l || static_cast<int>(index) >= l->count())
        return LB_ERR;
    const QSignalBlocker block(l);
    // takeItem removes the item from the list and hands over ownership, so it has to be deleted
    // here.
    delete l->takeItem(static_cast<int>(index));
    return l->count();
}

void CListBox::ResetContent()
{
    if (auto* l = widgetAs<QListWidget>(this)) {
        const QSignalBlocker block(l);
        l->clear();
    }
}

int CListBox::GetCount() const
{
    auto* l = widgetAs<QListWidget>(this);
    return l ? l->count() : LB_ERR;
}

int CListBox::GetCurSel() const
{
    auto* l = widgetAs<QListWidget>(this);
    if (!l)
        return LB_ERR;
    // With multiple selection this is the row that has the focus, whether selected or not; it is
    // -1, the same as LB_ERR, when there is none.
    if (l->selectionMode() != QAbstractItemView::SingleSelection)
        return l->currentRow();
    // The selection is asked rather than the current row, because a list can have a current row
    // that is not selected.
    const auto sel = l->selectedItems();
    return sel.isEmpty() ? LB_ERR : l->row(sel.first());
}

int CListBox::SetCurSel(int index)
{
    auto* l = widgetAs<QListWidget>(this);
    if (!l)
        return LB_ERR;
    const QSignalBlocker block(l);
    if (index < 0 || index >= l->count()) {
        l->clearSelection();
        l->setCurrentRow(-1);
        // Passing -1 is the regular way to clear the selection and succeeds; other indexes outside
        // the list clear it too but report LB_ERR.
        return index == -1 ? 0 : LB_ERR;
    }
    l->setCurrentRow(index);
    return index;
}

int CListBox::GetText(int index, CString& text) const
{
    auto* l = widgetAs<QListWidget>(this);
    if (!l || index < 0 || index >= l->count())
        return LB_ERR;
    text = CString(l->item(index)->text());
    return text.GetLength();
}

int CListBox::GetTextLen(int index) const
{
    auto* l = widgetAs<QListWidget>(this);
    if (!l || index < 0 || index >= l->count())
        return LB_ERR;
    return static_cast<int>(l->item(index)->text().size());
}

DWORD_PTR CListBox::GetItemData(int index) const
{
    auto* l = widgetAs<QListWidget>(this);
    if (!l || index < 0 || index >= l->count())
        return static_cast<DWORD_PTR>(LB_ERR);
    return l->item(index)->data(Qt::UserRole).value<quintptr>();
}

int CListBox::SetItemData(int index, DWORD_PTR data)
{
    auto* l = widgetAs<QListWidget>(this);
    if (!l || index < 0 || index >= l->count())
        return LB_ERR;
    // Kept under the user role as quintptr, the same role and type GetItemData reads.
    l->item(index)->setData(Qt::UserRole, QVariant::fromValue(static_cast<quintptr>(data)));
    return 0;
}

int CListBox::GetSel(int index) const
{
    auto* l = widgetAs<QListWidget>(this);
    if (!l || index < 0 || index >= l->count())
        return LB_ERR;
    return l->item(index)->isSelected() ? 1 : 0;
}

int CListBox::SetSel(int index, BOOL select)
{
    auto* l = widgetAs<QListWidget>(this);
    if (!l || index >= l->count())
        return LB_ERR;
    const QSignalBlocker block(l);
    // A negative index applies the change to the whole list.
    if (index < 0) {
        for (int i = 0; i < l->count(); ++i)
            l->item(i)->setSelected(select);
        return 0;
    }
    l->item(index)->setSelected(select);
    return 0;
}

int CListBox::GetSelCount() const
{
    auto* l = widgetAs<QListWidget>(this);
    return l ? static_cast<int>(l->selectedItems().size()) : LB_ERR;
}

int CListBox::GetSelItems(int maxItems, LPINT items) const
{
    auto* l = widgetAs<QListWidget>(this);
    if (!l || !items)
        return LB_ERR;
    int n = 0;
    // Writes the selected rows in ascending order and stops at maxItems, so the caller's array
    // must have room for that many. With rows 1 and 4 selected and maxItems 1, it stores 1 and
    // returns 1.
    for (int i = 0; i < l->count() && n < maxItems; ++i) {
        if (l->item(i)->isSelected())
            items[n++] = i;
    }
    return n;
}

int CListBox::FindString(int startAfter, LPCTSTR text) const
{
    auto* l = widgetAs<QListWidget>(this);
    if (!l || !text)
        return LB_ERR;
    return findItem(l->count(), startAfter, QString::fromUtf16(text), false, [l](int i) { return l->item(i)->text(); });
}

int CListBox::FindStringExact(int startAfter, LPCTSTR text) const
{
    auto* l = widgetAs<QListWidget>(this);
    if (!l || !text)
        return LB_ERR;
    return findItem(l->count(), startAfter, QString::fromUtf16(text), true, [l](int i) { return l->item(i)->text(); });
}

int CListBox::SelectString(int startAfter, LPCTSTR text)
{
    const int i = FindString(startAfter, text);
    return i < 0 ? LB_ERR : SetCurSel(i);
}

int CListBox::GetTopIndex() const
{
    auto* l = widgetAs<QListWidget>(this);
    if (!l)
        return LB_ERR;
    // The point is in the viewport's coordinates, so this finds the item drawn in the top left
    // corner; with no item there the answer is 0.
    QListWidgetItem* item = l->itemAt(0, 0);
    return item ? l->row(item) : 0;
}

int CListBox::SetTopIndex(int index)
{
    auto* l = widgetAs<QListWidget>(this);
    if (!l || index < 0 || index >= l->count())
        return LB_ERR;
    // Near the end of the list the view cannot scroll far enough, so the item may stay below the
    // top.
    l->scrollToItem(l->item(index), QAbstractItemView::PositionAtTop);
    return 0;
}

// ---- CScrollBar -----------------------------------------------------------------------------------

int CScrollBar::GetScrollPos() const
{
    auto* s = widgetAs<QScrollBar>(this);
    return s ? s->value() : 0;
}

int CScrollBar::SetScrollPos(int pos, BOOL)
{
    auto* s = widgetAs<QScrollBar>(this);
    if (!s)
        return 0;
    const int old = s->value();
    // Keeps a move made by the program from emitting valueChanged. Qt holds the position within
    // the range, so the value afterwards may differ from pos.
    const QSignalBlocker block(s);
    s->setValue(pos);
    return old;
}

void CScrollBar::GetScrollRange(LPINT minPos, LPINT maxPos) const
{
    // Either pointer may be null if that end is not wanted. Without a scroll bar widget both ends
    // read as 0.
    auto* s = widgetAs<QScrollBar>(this);
    if (minPos)
        *minPos = s ? s->minimum() : 0;
    if (maxPos)
        *maxPos = s ? s->maximum() : 0;
}

void CScrollBar::SetScrollRange(int minPos, int maxPos, BOOL)
{
    // Qt pulls the position into the new range: a value of 80 becomes 50 when the range is set to
    // 0 to 50. Signals are not blocked here, so valueChanged is emitted for such a move.
    if (auto* s = widgetAs<QScrollBar>(this))
        s->setRange(minPos, maxPos);
}
