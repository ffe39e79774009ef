// The IP address control: a line edit with a four-field mask; the fields are read from its
// text, so the text the user sees and the address the program reads cannot differ.
#include "platform/mfc/IPAddressCtrl.h"

#include "platform/mfc/WndPrivate.h"

#include <QtWidgets/QLineEdit>

#include <algorithm>
#include <array>

namespace tv {

void NotifyParent(HWND hwnd, UINT code);

namespace {

// Four fields, -1 for a blank one.
using Fields = std::array<int, 4>;

Fields fieldsOfText(const QString& text)
{
    Fields f{-1, -1, -1, -1};
    const QStringList parts = text.split(u'.');
    for (int i = 0; i < 4 && i < parts.size(); ++i) {
        bool ok = false;
        const int v = parts.at(i).trimmed().toInt(&ok);
        if (ok && v >= 0)
            f[static_cast<size_t>(i)] = std::min(v, 255);
    }
    return f;
}

QString textOfFields(const Fields& f, bool blankAsZero)
{
    QStringList parts;
    for (int v : f)
        parts << (v < 0 ? (blankAsZero ? QStringLiteral("0") : QString()) : QString::number(v));
    return parts.join(u'.');
}

QLineEdit* editOf(const WindowData& data)
{
    return qobject_cast<QLineEdit*>(data.widget.data());
}

void setFields(const WindowData& data, const Fields& f)
{
    QLineEdit* e = editOf(data);
    if (!e)
        return;
    const QSignalBlocker block(e);
    e->setText(textOfFields(f, false));
}

} // namespace

QWidget* MakeIpAddressWidget(WindowData& data, QWidget* parent, const QString& text)
{
    const HWND h = data.handle;
    auto* e = new QLineEdit(parent);
    e->setInputMask(QStringLiteral("000.000.000.000; "));
    e->setText(textOfFields(fieldsOfText(text), false));
    e->setFrame(true);
    QObject::connect(e, &QLineEdit::textEdited, e, [h] { NotifyParent(h, EN_CHANGE); });
    QObject::connect(e, &QLineEdit::editingFinished, e, [e] {
        // A field above 255 becomes 255 when the control is left.
        const QSignalBlocker block(e);
        e->setText(textOfFields(fieldsOfText(e->text()), false));
    });
    return e;
}

BOOL IpAddressDefProc(WindowData& data, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    QLineEdit* e = editOf(data);
    if (!e)
        return FALSE;
    const Fields f = fieldsOfText(e->text());
    switch (message) {
    case WM_SETTEXT:
        setFields(data, fieldsOfText(lParam ? QString::fromUtf16(reinterpret_cast<LPCTSTR>(lParam)) : QString()));
        *result = TRUE;
        return TRUE;
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: {
        const QString text = textOfFields(f, true);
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
        setFields(data, Fields{FIRST_IPADDRESS(a), SECOND_IPADDRESS(a), THIRD_IPADDRESS(a), FOURTH_IPADDRESS(a)});
        *result = TRUE;
        return TRUE;
    }
    case IPM_GETADDRESS: {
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
    address = 0;
    return static_cast<int>(SendMessage(IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&address)));
}

int CIPAddressCtrl::GetAddress(BYTE& field0, BYTE& field1, BYTE& field2, BYTE& field3) const
{
    DWORD a = 0;
    const int filled = GetAddress(a);
    field0 = FIRST_IPADDRESS(a);
    field1 = SECOND_IPADDRESS(a);
    field2 = THIRD_IPADDRESS(a);
    field3 = FOURTH_IPADDRESS(a);
    return filled;
}

void CIPAddressCtrl::SetAddress(BYTE field0, BYTE field1, BYTE field2, BYTE field3)
{
    SetAddress(MAKEIPADDRESS(field0, field1, field2, field3));
}

void CIPAddressCtrl::SetAddress(DWORD address)
{
    SendMessage(IPM_SETADDRESS, 0, static_cast<LPARAM>(address));
}
