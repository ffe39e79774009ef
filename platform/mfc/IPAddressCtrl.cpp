// The IP address control as Windows draws it: one sunken box holding four centred number
// fields of equal width with a dot between each two. The address is always read from the
// four fields, so what the user sees and what the program reads cannot differ.
#include "platform/mfc/IPAddressCtrl.h"

#include "platform/mfc/WndPrivate.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QRegularExpressionValidator>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include <algorithm>
#include <array>

namespace tv {

// Builds an IP address control from four line edits and answers its window messages. IpAddressBox
// handles typing and moves the focus between the fields; IpAddressDefProc converts between the
// fields and a dotted text or a packed DWORD. Both conversions pass through Fields, where -1 marks
// a blank field, so a blank stays distinct from a typed 0 until the address is written out. User
// edits reach the parent as EN_CHANGE through the handle given to the box. CIPAddressCtrl is a
// thin layer that sends the messages.
void NotifyParent(HWND hwnd, UINT code);

namespace {

// Four fields, -1 for a blank one.
using Fields = std::array<int, 4>;

// Text that is empty, not a number or negative counts as blank; "300" gives 255 and "007" gives 7.
int fieldOfText(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok && v >= 0 ? std::min(v, 255) : -1;
}

// Missing parts stay blank and parts after the fourth are ignored: "10.1" gives 10, 1, -1, -1.
Fields fieldsOfText(const QString& text)
{
    Fields f{-1, -1, -1, -1};
    const QStringList parts = text.split(u'.');
    for (int i = 0; i < 4 && i < parts.size(); ++i)
        f[static_cast<size_t>(i)] = fieldOfText(parts.at(i));
    return f;
}

QString textOfFields(const Fields& f)
{
    QStringList parts;
    for (int v : f)
        parts << QString::number(std::max(v, 0));
    return parts.join(u'.');
}

// The box: four edits and three dots. Keys move between the fields as in Windows' control:
// a dot, a blank or a third digit goes on to the next field, Backspace in an empty field and
// the arrow keys at a field's edge go to the neighbour.
class IpAddressBox : public QFrame {
public:
    IpAddressBox(QWidget* parent, HWND handle) : QFrame(parent), m_handle(handle)
    {
        setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        setAutoFillBackground(true);
        setBackgroundRole(QPalette::Base);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(2, 1, 2, 1);
        row->setSpacing(0);
        static const QRegularExpression digits(QStringLiteral("[0-9]{0,3}"));
        for (size_t i = 0; i < m_edits.size(); ++i) {
            if (i > 0) {
                auto* dot = new QLabel(QStringLiteral("."), this);
                dot->setAlignment(Qt::AlignCenter);
                dot->setBackgroundRole(QPalette::Base);
                row->addWidget(dot);
            }
            auto* e = new QLineEdit(this);
            e->setFrame(false);
            e->setAlignment(Qt::AlignCenter);
            e->setMaxLength(3);
            e->setValidator(new QRegularExpressionValidator(digits, e));
            // Lets the fields shrink below a line edit's usual minimum, so that a narrow control
            // still shows all four.
            e->setMinimumWidth(1);
            e->installEventFilter(this);
            // textEdited comes from user input and not from setText, which keeps program changes
            // from notifying the parent.
            QObject::connect(e, &QLineEdit::textEdited, this, [this, i](const QString& text) {
                // A full field passes the focus on; the fourth has no neighbour and keeps it. The
                // parent is told afterwards.
                if (text.size() == 3 && i + 1 < m_edits.size())
                    enter(i + 1, true);
                NotifyParent(m_handle, EN_CHANGE);
            });
            // A field above 255 becomes 255 when it is left.
            QObject::connect(e, &QLineEdit::editingFinished, this, [e] {
                // Also removes leading zeros, so "007" becomes "7". A blank field gives -1 and
                // stays blank. The setText here sends no EN_CHANGE.
                const int v = fieldOfText(e->text());
                if (v >= 0 && QString::number(v) != e->text())
                    e->setText(QString::number(v));
            });
            // The same stretch factor for all four edits gives them equal width; the dots have
            // none.
            row->addWidget(e, 1);
            m_edits[i] = e;
        }
        // Focus set on the box itself lands in the first field.
        setFocusProxy(m_edits[0]);
    }

    // Limits the values while reading, so a 300 still being typed is already reported as 255.
    Fields fields() const
    {
        Fields f;
        for (size_t i = 0; i < f.size(); ++i)
            f[i] = fieldOfText(m_edits[i]->text());
        return f;
    }

    // Changes made by the program notify nobody.
    void setFields(const Fields& f)
    {
        for (size_t i = 0; i < f.size(); ++i) {
            // Blocks the edit's signals while its text is replaced, and releases them at the end
            // of each round.
            const QSignalBlocker block(m_edits[i]);
            m_edits[i]->setText(f[i] < 0 ? QString() : QString::number(f[i]));
        }
    }

protected:
    // Sees the keys before the line edit does: true swallows a key, false lets the edit handle it.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QFrame::eventFilter(watched, event);
        const auto at = std::find(m_edits.begin(), m_edits.end(), watched);
        if (at == m_edits.end())
            return false;
        const size_t i = static_cast<size_t>(at - m_edits.begin());
        QLineEdit* e = *at;
        const auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Period:
        case Qt::Key_Space:
            // The key is swallowed even when the focus stays, so neither a dot nor a blank is
            // typed. An empty field is not skipped, which stops a double dot from jumping over
            // one.
            if (i + 1 < m_edits.size() && !e->text().isEmpty())
                enter(i + 1, true);
            return true;
        case Qt::Key_Backspace:
            // Moves the caret to the end of the previous field without deleting there; the next
            // Backspace removes that field's last digit.
            if (e->text().isEmpty() && i > 0) {
                enter(i - 1, false);
                return true;
            }
            return false;
        case Qt::Key_Left:
            if (e->cursorPosition() == 0 && i > 0) {
                enter(i - 1, false);
                return true;
            }
            return false;
        case Qt::Key_Right:
            if (e->cursorPosition() == e->text().size() && i + 1 < m_edits.size()) {
                enter(i + 1, true);
                return true;
            }
            return false;
        default:
            return false;
        }
    }

private:
    // Going forward selects the whole field, so typing replaces it; going back puts the caret at
    // the end, where deletion or movement continues. The index must be below 4, which the callers
    // check.
    void enter(size_t i, bool selectAll)
    {
        QLineEdit* next = m_edits[i];
        next->setFocus(Qt::OtherFocusReason);
        if (selectAll)
            next->selectAll();
        else
            next->setCursorPosition(static_cast<int>(next->text().size()));
    }

    HWND m_handle;
    // The edits are children of the box, which deletes them; these pointers do not own them.
    std::array<QLineEdit*, 4> m_edits{};
};

IpAddressBox* boxOf(const WindowData& data)
{
    return dynamic_cast<IpAddressBox*>(data.widget.data());
}

void setFields(const WindowData& data, const Fields& f)
{
    if (IpAddressBox* box = boxOf(data))
        box->setFields(f);
}

} // namespace

// The first text is set through setFields, so creation sends no EN_CHANGE.
QWidget* MakeIpAddressWidget(WindowData& data, QWidget* parent, const QString& text)
{
    auto* box = new IpAddressBox(parent, data.handle);
    box->setFields(fieldsOfText(text));
    return box;
}

// Returns TRUE for a message answered here, with the answer in *result, and FALSE for others or
// when the widget is not an address box.
BOOL IpAddressDefProc(WindowData& data, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    IpAddressBox* box = boxOf(data);
    if (!box)
        return FALSE;
    // Read before the switch, so the queries below work on one snapshot of the fields.
    const Fields f = box->fields();
    switch (message) {
    case WM_SETTEXT:
        // A null text blanks the four fields, just as an empty one does.
        setFields(data, fieldsOfText(lParam ? QString::fromUtf16(reinterpret_cast<LPCTSTR>(lParam)) : QString()));
        *result = TRUE;
        return TRUE;
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: {
        const QString text = textOfFields(f);
        if (message == WM_GETTEXTLENGTH) {
            *result = text.size();
            return TRUE;
        }
        auto* buffer = reinterpret_cast<char16_t*>(lParam);
        const int max = static_cast<int>(wParam);
        *result = 0;
        if (!buffer || max <= 0)
            return TRUE;
        const int n = std::min<int>(max - 1, static_cast<int>(text.size()));
        std::copy_n(reinterpret_cast<const char16_t*>(text.utf16()), n, buffer);
        buffer[n] = 0;
        *result = n;
        return TRUE;
    }
    case IPM_CLEARADDRESS:
        setFields(data, Fields{-1, -1, -1, -1});
        *result = 0;
        return TRUE;
    case IPM_SETADDRESS: {
        const DWORD a = static_cast<DWORD>(lParam);
        // Fills all four fields: an address of 0 shows four zeros and is not blank.
        setFields(data, Fields{FIRST_IPADDRESS(a), SECOND_IPADDRESS(a), THIRD_IPADDRESS(a), FOURTH_IPADDRESS(a)});
        *result = TRUE;
        return TRUE;
    }
    case IPM_GETADDRESS: {
        // The packed address cannot show blanks, so the count is returned beside it. Fields 10,
        // blank, blank, 1 give 0x0A000001 and the count 2. A null lParam still gets the count.
        int filled = 0;
        BYTE b[4] = {};
        for (size_t i = 0; i < 4; ++i) {
            filled += f[i] >= 0 ? 1 : 0;
            b[i] = static_cast<BYTE>(std::max(f[i], 0));
        }
        if (auto* out = reinterpret_cast<DWORD*>(lParam))
            *out = MAKEIPADDRESS(b[0], b[1], b[2], b[3]);
        *result = filled;
        return TRUE;
    }
    case IPM_ISBLANK:
        *result = std::all_of(f.begin(), f.end(), [](int v) { return v < 0; }) ? TRUE : FALSE;
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace tv

IMPLEMENT_DYNAMIC(CIPAddressCtrl, CWnd)

BOOL CIPAddressCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(u"SysIPAddress32", nullptr, style, rect, parent, id);
}

BOOL CIPAddressCtrl::IsBlank() const
{
    return SendMessage(IPM_ISBLANK, 0, 0) != 0;
}

void CIPAddressCtrl::ClearAddress()
{
    SendMessage(IPM_CLEARADDRESS, 0, 0);
}

int CIPAddressCtrl::GetAddress(DWORD& address) const
{
    // Cleared first, so the caller gets 0 if the message is not answered.
    address = 0;
    return static_cast<int>(SendMessage(IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&address)));
}

int CIPAddressCtrl::GetAddress(BYTE& field0, BYTE& field1, BYTE& field2, BYTE& field3) const
{
    DWORD a = 0;
    // Picks the DWORD overload, then splits the result with the highest byte first.
    const int filled = GetAddress(a);
    field0 = FIRST_IPADDRESS(a);
    field1 = SECOND_IPADDRESS(a);
    field2 = THIRD_IPADDRESS(a);
    field3 = FOURTH_IPADDRESS(a);
    return filled;
}

void CIPAddressCtrl::SetAddress(BYTE field0, BYTE field1, BYTE field2, BYTE field3)
{
    // The first field goes into the highest byte: 192, 168, 0, 1 becomes 0xC0A80001.
    SetAddress(MAKEIPADDRESS(field0, field1, field2, field3));
}

void CIPAddressCtrl::SetAddress(DWORD address)
{
    SendMessage(IPM_SETADDRESS, 0, static_cast<LPARAM>(address));
}
