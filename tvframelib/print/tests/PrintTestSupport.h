// The print tests' fixture: a print file of three pages as the report engine writes it (OEM
// bytes, the printer's set-up and reset sequences around each page, a compressed-print pair
// inside a line, form feeds starting the pages and ending the file) with its companion file,
// and the printer definition whose sequences the preview strips.
#pragma once

#include "platform/mfc/String.h"
#include "tvframelib/data/TVSession.h"

#include <QtCore/QByteArray>
#include <QtCore/QStringList>

#include <vector>

namespace tv::test {

inline const char* const kSetup = "\x1b@";
inline const char* const kReset = "\x1b\x32";
inline const char* const kCompressedOn = "\x0f";
inline const char* const kCompressedOff = "\x12";

// The shown lines of each page (the last list line of a page, the text before the next
// page's form feed, is empty and not listed here).
inline std::vector<QStringList> FixturePages()
{
    return {{QStringLiteral("ΑΠΟΘΗΚΗ ΦΑΡΜΑΚΕΙΟΥ"), QStringLiteral("Κωδικός  Περιγραφή"), QStringLiteral("ασπιρίνη 500")},
            {QStringLiteral("Σελίδα δύο"), QStringLiteral("DEPON 500MG"), QStringLiteral("ΣΥΝΟΛΟ 12,50")},
            {QStringLiteral("Τρίτη σελίδα"), QStringLiteral("panadol extra"), QStringLiteral("τέλος")}};
}

// The print file's bytes: each page's first line after SETUP (and, from page 2 on, after the
// form feed that ends the page before), its last line followed by RESET, and a form feed as
// the file's last byte. The third line of page 1 is printed compressed.
inline QByteArray PrintFileBytes(const std::vector<QStringList>& pages, bool finalFeed = true)
{
    QByteArray bytes;
    for (size_t p = 0; p < pages.size(); ++p) {
        for (int i = 0; i < pages[p].size(); ++i) {
            if (i == 0)
                bytes += QByteArray(p > 0 ? "\f" : "") + kSetup;
            QByteArray text = ToOem(CString(pages[p][i]));
            if (p == 0 && i == 2)
                text = kCompressedOn + text + kCompressedOff;
            bytes += text;
            if (i == pages[p].size() - 1)
                bytes += kReset;
            bytes += "\r\n";
        }
    }
    if (finalFeed)
        bytes += "\f";
    return bytes;
}

// The companion file: "info <page>.<line>" for every printed line, a form feed before each
// page's first line from page 2 on and at the end.
inline QByteArray CompanionBytes(const std::vector<QStringList>& pages)
{
    QByteArray bytes;
    for (size_t p = 0; p < pages.size(); ++p)
        for (int i = 0; i < pages[p].size(); ++i)
            bytes += QByteArray(p > 0 && i == 0 ? "\f" : "") + "info " + QByteArray::number(int(p) + 1) + "." + QByteArray::number(i) + "\r\n";
    return bytes + "\f";
}

// Makes "EPSON" the session's only printer definition.
inline void UseFixturePrinter()
{
    PRTSETUP_REC rec;
    rec.KPP_PRN = "EPSON";
    rec.ONO_EKT = "Epson LQ";
    rec.SETUP = FromAnsi(QByteArray(kSetup));
    rec.RESET_FLAG = FromAnsi(QByteArray(kReset));
    rec.COM_ON = FromAnsi(QByteArray(kCompressedOn));
    rec.COM_OFF = FromAnsi(QByteArray(kCompressedOff));
    rec.BAC_LIN = FromAnsi(QByteArray("\x1bj"));
    CTVSession::m_saPrtSetup.RemoveAll();
    CTVSession::m_saPrtSetup.SetCompareFunction(CTVSession::ComparePrtSetup);
    CTVSession::m_saPrtSetup.Add(rec);
}

} // namespace tv::test
