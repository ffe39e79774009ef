// Printer definitions and printer users written into a root database the way the definition
// editor stores them: the control sequences as raw bytes.
#pragma once

#include "platform/ado/Ado.h"
#include "tvframelib/data/ADOCommand.h"

#include <QtCore/QByteArray>

#include <gtest/gtest.h>

namespace tv::test {

// A sequence left as {} is a null array, which InsertPrinter tells apart from given bytes. A plain
// literal ends at its first zero byte, so a sequence that contains one must be built with its
// length.
struct PrinterRow {
    const char* code;
    const char* name;
    QByteArray setup;
    QByteArray compressedOn;
    QByteArray backLine;
    QByteArray formFeed;
    int forwardLineFeed = 0;
};

// A failed assertion returns from this function only; the test that called it goes on.
inline void InsertPrinter(_ConnectionPtr root, const PrinterRow& row)
{
    CADOCommand command(CString("INSERT INTO dbo.PRTSETUP (KPP_PRN, A_A, ONO_EKT, FWD_L_F, SETUP, COM_ON, BAC_LIN, FOR_FEE) "
                                "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                        adCmdText);
    command.SetConnection(root);
    // A null array becomes an empty variant instead of a byte value, so the column gets no bytes
    // at all.
    const auto bytes = [](const QByteArray& b) { return b.isNull() ? _variant_t() : _variant_t::FromBytes(b); };
    // The parameters fill the question marks by position, so their order must be that of the
    // columns in the statement.
    command.AddParameter(CString("KPP_PRN"), adVarChar, adParamInput, 20, CString(row.code));
    command.AddParameter(CString("A_A"), adVarChar, adParamInput, 10, CString("1"));
    command.AddParameter(CString("ONO_EKT"), adVarChar, adParamInput, 100, CString(row.name));
    command.AddParameter(CString("FWD_L_F"), adInteger, adParamInput, 4, row.forwardLineFeed);
    command.AddParameter(CString("SETUP"), adVarBinary, adParamInput, 255, bytes(row.setup));
    command.AddParameter(CString("COM_ON"), adVarBinary, adParamInput, 64, bytes(row.compressedOn));
    command.AddParameter(CString("BAC_LIN"), adVarBinary, adParamInput, 64, bytes(row.backLine));
    command.AddParameter(CString("FOR_FEE"), adVarBinary, adParamInput, 64, bytes(row.formFeed));
    ASSERT_TRUE(command.Execute(adCmdText)) << command.GetLastErrorString().qt().toStdString();
}

// Gives a user one printer and the path to it. A user with several printers gets one call for
// each, with aa counting up from 1.
inline void LinkUser(_ConnectionPtr root, const char* user, const char* code, const char* path, int aa = 1)
{
    CADOCommand command(CString("INSERT INTO dbo.PRTUSERS (UserName, KPP_PRN, USER_PATH, AA) VALUES (?, ?, ?, ?)"), adCmdText);
    command.SetConnection(root);
    command.AddParameter(CString("UserName"), adVarChar, adParamInput, 25, CString(user));
    command.AddParameter(CString("KPP_PRN"), adVarChar, adParamInput, 20, CString(code));
    command.AddParameter(CString("USER_PATH"), adVarChar, adParamInput, 255, CString(path));
    command.AddParameter(CString("AA"), adInteger, adParamInput, 4, aa);
    ASSERT_TRUE(command.Execute(adCmdText)) << command.GetLastErrorString().qt().toStdString();
}

} // namespace tv::test
