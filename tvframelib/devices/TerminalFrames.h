// Command frames of two networked terminal devices: CDM272E (display, status LEDs, bell tunes,
// clock) and CSC202A (access control: key cards, card groups, holidays, clock, door, alarm,
// printer). The classes keep no state and do no input or output: each operation returns one
// complete frame as its bytes, which the application sends over its own connection.
//
//  1. Node pair: the device number n as n AND 3Fh, then a byte with bit 6 set (CDM272E: n OR 40h;
//     CSC202A: (n AND 3Fh) OR 40h).
//  2. Encoded character: ((c - 20h) AND 3Fh) OR 80h; only 20h-5Fh are distinct, so lower-case
//     letters encode as the characters 40h below them.
//  3. Check byte: the XOR of every byte of the frame before it (node pair and command byte
//     included), OR C0h.
//  4. Texts are formatted first (right alignment pads with blanks and never cuts), in the
//     Windows-1253 code page.
#pragma once

#include "platform/mfc/String.h"
#include "platform/win32/WinTypes.h"

#include <QtCore/QByteArray>

class CDM272E {
public:
    virtual ~CDM272E() = default;

    QByteArray GetStatus(char node) const { return Simple(node, 'A'); }
    QByteArray GetRecord(char node) const { return Simple(node, 'C'); }
    QByteArray GetTime(char node) const { return Simple(node, 'E'); }
    QByteArray DelMusic(char node) const { return Simple(node, 'K'); }
    QByteArray SetMusic(char node) const { return Simple(node, 'M'); }
    QByteArray GetRAM(char node) const { return Simple(node, 'N'); }
    QByteArray DelRecord(char node) const { return Simple(node, 'O'); }
    QByteArray GetModel(char node) const { return Simple(node, 'X'); }
    // A line outside 0..7 and an attribute outside 0..15 become 0; the text is cut to 99
    // characters, an empty one becomes one blank.
    QByteArray SetDisplay(char node, int line, int attribute, const CString& text) const;
    QByteArray SetTime(char node, int year, int month, int day, int dayOfWeek, int hour, int minute) const;
    QByteArray SetTime(char node, const SYSTEMTIME& time) const;
    QByteArray SetLED(char node, const CString& first, const CString& second, const CString& third,
                      const CString& fourth) const;

protected:
    // The encoded byte, followed by the check byte of a frame of a node pair and this command
    // when `single` is 0.
    QByteArray ConvertChar(char ch, int single) const;
    QByteArray ConvertNode(char node) const;
    // The encoded characters and the check byte; with flag 0 the check covers a node pair and
    // the command byte 'T' as well.
    QByteArray ConvertStr(const CString& text, int flag) const;

private:
    QByteArray Simple(char node, char command) const;
};

class CSC202A {
public:
    virtual ~CSC202A() = default;

    QByteArray GetStatus(char node) const { return ConvertStr(node, CString("AA")); }
    QByteArray GetRecord(char node) const { return ConvertStr(node, CString("CC")); }
    QByteArray DelRecord(char node) const { return ConvertStr(node, CString("OO")); }
    QByteArray DelAllKeycards(char node) const { return ConvertStr(node, CString("RR")); }
    QByteArray SetTime(char node, int year, int month, int day, int dayOfWeek, int hour, int minute) const;
    QByteArray SetTime(char node, const SYSTEMTIME& time) const;
    QByteArray SetKeycard(char node, const CString& card, const CString& code, int group, int flag) const;
    QByteArray GetGroup(char node, int group) const;
    QByteArray SetGroup(char node, int group, const CString& data) const;
    QByteArray GetHolidays(char node) const { return ConvertStr(node, CString("HH1")); }
    QByteArray SetHolidays(char node, const CString& data) const;
    QByteArray GetTotalKeys(char node) const { return ConvertStr(node, CString("BB1")); }
    QByteArray GetKeycardByIndex(char node, int index) const;
    QByteArray GetKeycardByID(char node, const CString& card) const;
    QByteArray DelKeycard(char node, const CString& card) const;
    QByteArray OpenDoor(char node, int door) const;
    QByteArray SetPrinter(char node, int flag) const { return Control(node, CString(flag ? "2" : "3")); }
    QByteArray GetTime(char node) const { return Control(node, CString("4")); }
    QByteArray StopAlarm(char node) const { return Control(node, CString("4")); }
    QByteArray NeedPasswd(char node, int flag) const { return Control(node, CString(flag ? "01" : "00")); }
    QByteArray ActivateSignal(char node, int flag) const { return Control(node, CString(flag ? "02" : "03")); }
    QByteArray NeedTimeLimit(char node, int flag) const { return ActivateSignal(node, flag); }
    QByteArray SetTimeLimit(char node, int limit) const;
    // "00"/"01" (also empty): NeedPasswd; "02"/"03": ActivateSignal; others: SetTimeLimit.
    QByteArray SetControl(char node, const CString& code, int limit) const;

protected:
    QByteArray ConvertStr(char node, const CString& text) const;
    QByteArray Control(char node, const CString& text) const;
};
