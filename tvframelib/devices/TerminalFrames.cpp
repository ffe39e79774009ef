// Terminal device frames (see TerminalFrames.h).
#include "tvframelib/devices/TerminalFrames.h"

#include "platform/win32/CodePage.h"

namespace {

char Encoded(char ch)
{
    return static_cast<char>(((static_cast<unsigned char>(ch) - 0x20) & 0x3F) | 0x80);
}

QByteArray EncodedText(const CString& text)
{
    QByteArray out = ToAnsi(text);
    for (char& c : out)
        c = Encoded(c);
    return out;
}

char CheckOf(const QByteArray& bytes)
{
    unsigned char check = 0;
    for (char c : bytes)
        check ^= static_cast<unsigned char>(c);
    return static_cast<char>(check | 0xC0);
}

QByteArray WithCheck(const QByteArray& frame)
{
    return frame + CheckOf(frame);
}

CString Formatted(const char* format, int a, int b, int c, int d, int e, int f)
{
    CString text;
    text.Format(CString(format), a, b, c, d, e, f);
    return text;
}

// Right-aligned in `width` characters; a longer text is kept whole.
CString RightAligned(const CString& text, int width)
{
    return CString(QString(text).rightJustified(width, u' ', false));
}

} // namespace

// ---- CDM272E ---------------------------------------------------------------------------------

QByteArray CDM272E::ConvertNode(char node) const
{
    QByteArray pair;
    pair += static_cast<char>(node & 0x3F);
    pair += static_cast<char>(node | 0x40);
    return pair;
}

QByteArray CDM272E::ConvertChar(char ch, int single) const
{
    QByteArray out(1, Encoded(ch));
    if (!single)
        out += static_cast<char>(out[0] | 0x40);
    return out;
}

QByteArray CDM272E::ConvertStr(const CString& text, int flag) const
{
    const QByteArray encoded = EncodedText(text);
    QByteArray covered = encoded;
    if (!flag)
        covered.prepend(Encoded('T')).prepend(ConvertNode(1));
    return encoded + CheckOf(covered);
}

QByteArray CDM272E::Simple(char node, char command) const
{
    return ConvertNode(node) + ConvertChar(command, 0);
}

QByteArray CDM272E::SetDisplay(char node, int line, int attribute, const CString& text) const
{
    if (line < 0 || line > 7)
        line = 0;
    if (attribute < 0 || attribute > 15)
        attribute = 0;
    CString shown = text.Left(99);
    if (shown.IsEmpty())
        shown = CString(" ");
    CString fields;
    fields.Format(CString("%d%X%02d"), line, attribute, shown.GetLength());
    return WithCheck(ConvertNode(node) + Encoded('S')) + ToAnsi(fields) + ToAnsi(shown);
}

QByteArray CDM272E::SetTime(char node, int year, int month, int day, int dayOfWeek, int hour, int minute) const
{
    const CString digits = Formatted("%04d%02d%02d%01d%02d%02d", year, month, day, dayOfWeek, hour, minute);
    return WithCheck(ConvertNode(node) + Encoded('T') + EncodedText(digits));
}

QByteArray CDM272E::SetTime(char node, const SYSTEMTIME& t) const
{
    return SetTime(node, t.wYear, t.wMonth, t.wDay, t.wDayOfWeek, t.wHour, t.wMinute);
}

QByteArray CDM272E::SetLED(char node, const CString& first, const CString& second, const CString& third,
                           const CString& fourth) const
{
    const CString text = RightAligned(first, 4) + RightAligned(second, 4) + RightAligned(third, 4) +
                         RightAligned(fourth, 4);
    return WithCheck(ConvertNode(node) + Encoded('L') + EncodedText(text));
}

// ---- CSC202A ---------------------------------------------------------------------------------

QByteArray CSC202A::ConvertStr(char node, const CString& text) const
{
    QByteArray frame;
    frame += static_cast<char>(node & 0x3F);
    frame += static_cast<char>((node & 0x3F) | 0x40);
    return WithCheck(frame + EncodedText(text));
}

QByteArray CSC202A::Control(char node, const CString& text) const
{
    return ConvertStr(node, CString("MM") + text);
}

QByteArray CSC202A::SetTime(char node, int year, int month, int day, int dayOfWeek, int hour, int minute) const
{
    return ConvertStr(node,
                      CString("TT") + Formatted("%04d%02d%02d%01d%02d%02d", year, month, day, dayOfWeek, hour, minute));
}

QByteArray CSC202A::SetTime(char node, const SYSTEMTIME& t) const
{
    return SetTime(node, t.wYear, t.wMonth, t.wDay, t.wDayOfWeek, t.wHour, t.wMinute);
}

QByteArray CSC202A::SetKeycard(char node, const CString& card, const CString& code, int group, int flag) const
{
    CString tail;
    tail.Format(CString("%02d%01d"), group, flag);
    return ConvertStr(node, CString("FF") + RightAligned(card, 8) + RightAligned(code, 4) + tail);
}

QByteArray CSC202A::GetGroup(char node, int group) const
{
    CString text;
    text.Format(CString("GG1%02d"), group);
    return ConvertStr(node, text);
}

QByteArray CSC202A::SetGroup(char node, int group, const CString& data) const
{
    CString text;
    text.Format(CString("GG2%02d"), group);
    return ConvertStr(node, text + RightAligned(data, 56));
}

QByteArray CSC202A::SetHolidays(char node, const CString& data) const
{
    return ConvertStr(node, CString("HH2") + RightAligned(data, 120));
}

QByteArray CSC202A::GetKeycardByIndex(char node, int index) const
{
    CString text;
    text.Format(CString("BB2%04d"), index);
    return ConvertStr(node, text);
}

QByteArray CSC202A::GetKeycardByID(char node, const CString& card) const
{
    return ConvertStr(node, CString("BB3") + RightAligned(card, 8));
}

QByteArray CSC202A::DelKeycard(char node, const CString& card) const
{
    return ConvertStr(node, CString("DD") + RightAligned(card, 8));
}

QByteArray CSC202A::OpenDoor(char node, int door) const
{
    CString text;
    text.Format(CString("1  %1d"), door);
    return Control(node, text);
}

QByteArray CSC202A::SetTimeLimit(char node, int limit) const
{
    CString text;
    text.Format(CString("04%02d"), limit);
    return Control(node, text);
}

QByteArray CSC202A::SetControl(char node, const CString& code, int limit) const
{
    CString c = code.IsEmpty() ? CString("00") : code;
    if (c.CompareNoCase(CString("00")) == 0 || c.CompareNoCase(CString("01")) == 0)
        return NeedPasswd(node, c.CompareNoCase(CString("01")) == 0);
    if (c.CompareNoCase(CString("02")) == 0 || c.CompareNoCase(CString("03")) == 0)
        return ActivateSignal(node, c.CompareNoCase(CString("02")) == 0);
    return SetTimeLimit(node, limit);
}
