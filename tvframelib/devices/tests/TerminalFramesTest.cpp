// Frames of the two terminal devices, byte for byte.
#include "tvframelib/devices/TerminalFrames.h"
#include "tvframelib/devices/tests/FrameBytes.h"

#include <gtest/gtest.h>

TEST(TerminalFrames, DisplayTerminal)
{
    const CDM272E dm;
    // The second byte is the address plus 40h and the last the XOR of all before it: 01h ^ 41h ^
    // A1h = E1h.
    EXPECT_EQ(dm.GetStatus(1), Bytes({0x01, 0x41, 0xA1, 0xE1}));
    EXPECT_EQ(dm.GetModel(2), Bytes({0x02, 0x42, 0xB8, 0xF8}));
    // Line and attribute out of range become 0; an empty text is one blank.
    EXPECT_EQ(dm.SetDisplay(1, 9, 20, CString()), Bytes({0x01, 0x41, 0xB3, 0xF3}) + "0001 ");
    // Attribute 11 is the hex digit B, and "02" is the length of "HI" in two decimal digits.
    EXPECT_EQ(dm.SetDisplay(1, 2, 11, CString("HI")), Bytes({0x01, 0x41, 0xB3, 0xF3}) + "2B02HI");
    // The text is cut at 99 characters, the most that its two length digits can count.
    EXPECT_EQ(dm.SetDisplay(1, 0, 0, CString(QString(120, u'x'))).size(), 4 + 4 + 99);
    // 'T', then "2009012431503" encoded, then the check over everything before it.
    QByteArray time = Bytes({0x03, 0x43, 0xB4});
    for (char c : QByteArray("2009012431503"))
        time += static_cast<char>(((c - 0x20) & 0x3F) | 0x80);
    char check = 0;
    for (char c : time)
        check ^= c;
    // The weekday 3 goes into the frame as given; it is not worked out from the date.
    EXPECT_EQ(dm.SetTime(3, 2009, 1, 24, 3, 15, 3), time + static_cast<char>(check | 0xC0));
    SYSTEMTIME st {};
    st.wYear = 2009;
    st.wMonth = 1;
    st.wDay = 24;
    st.wDayOfWeek = 3;
    st.wHour = 15;
    st.wMinute = 3;
    EXPECT_EQ(dm.SetTime(3, st), dm.SetTime(3, 2009, 1, 24, 3, 15, 3));
    const QByteArray led = dm.SetLED(1, CString("1"), CString("22"), CString(""), CString("LONGER"));
    // Texts shorter than four characters, the empty one included, fill four places; "LONGER" keeps
    // its six.
    EXPECT_EQ(led.size(), 2 + 1 + 4 + 4 + 4 + 6 + 1);
    EXPECT_EQ(led[2], static_cast<char>(0xAC)); // 'L'
}

TEST(TerminalFrames, AccessControlTerminal)
{
    const CSC202A sc;
    // The XOR here is 40h, because the two A1h cancel; setting the top two bits makes it C0h.
    EXPECT_EQ(sc.GetStatus(1), Bytes({0x01, 0x41, 0xA1, 0xA1, 0xC0}));
    EXPECT_EQ(sc.GetStatus(0x41), sc.GetStatus(1));
    // The code text picks the request, so "02" activates the signal although the value passed is
    // 0.
    EXPECT_EQ(sc.SetControl(1, CString("02"), 0), sc.ActivateSignal(1, 1));
    EXPECT_EQ(sc.SetControl(1, CString("03"), 0), sc.NeedTimeLimit(1, 0));
    EXPECT_EQ(sc.SetControl(1, CString(""), 0), sc.NeedPasswd(1, 0));
    EXPECT_EQ(sc.SetControl(1, CString("07"), 5), sc.SetTimeLimit(1, 5));
    EXPECT_EQ(sc.SetTimeLimit(1, 5), sc.SetControl(1, CString("x"), 5));
    // Lower case encodes as the characters 40h below: "mm0405" is "MM0405"; 'a' is '!'.
    const QByteArray limit = sc.SetTimeLimit(1, 5);
    EXPECT_EQ(limit.mid(2, 6), Bytes({0xAD, 0xAD, 0x90, 0x94, 0x90, 0x95}));
    EXPECT_EQ(sc.DelKeycard(1, CString("abc")), sc.DelKeycard(1, CString("!\"#")));
    EXPECT_EQ(sc.SetKeycard(1, CString("123"), CString("9"), 3, 1).size(), 2 + 2 + 8 + 4 + 2 + 1 + 1);
    // One character still takes the full 120 places of the list.
    EXPECT_EQ(sc.SetHolidays(1, CString("X")).size(), 2 + 3 + 120 + 1);
    EXPECT_EQ(sc.GetTime(1), sc.StopAlarm(1));
    EXPECT_EQ(sc.OpenDoor(2, 1).mid(2, 6), Bytes({0xAD, 0xAD, 0x91, 0x80, 0x80, 0x91}));
}
