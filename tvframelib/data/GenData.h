// CGenData: the data facade through which the library's database work runs.
//
// This header holds the facade's database-kind services: recognising the kind of a connection
// from its provider properties, the stored-procedure support of each kind, and the rewriting of
// SQL text for a kind (prefixes and lock hints that only SQL Server understands). The query,
// record and error-reporting members of the facade join this class in their own files.
#pragma once

#include "platform/ado/Ado.h"
#include "platform/mfc/String.h"
#include "tvframelib/data/ADOTypes.h"

class CGenData {
public:
    // Stored-procedure support of a database kind.
    enum ProcTypeEnum { ProcNone = 0, ProcSqlServer = 1, ProcOracle = 2 };

    // Kind of `connection` from its "Provider Name", "DBMS Name" (and through the ODBC bridge
    // "Driver Name") properties. Never fails: no connection, no match or any COM error gives 0.
    static CADOTypes::DBTypeEnum GetTypeDB(_ConnectionPtr connection);
    // 1 for kinds 4, 5, 64, 128, 256; 2 for 16; 0 otherwise.
    static ProcTypeEnum GetProcSupport(CADOTypes::DBTypeEnum kind);
    static ProcTypeEnum GetProcSupport(_ConnectionPtr connection);
    // Kinds 4 and 5 leave `sql` as it is (TRUE). Every other kind removes "[dbo].", "[DBO].",
    // "dbo.", "DBO." and replaces "WITH(NOLOCK)" and "WITH (NOLOCK)" by one blank, exactly and
    // case-sensitively, literals included; TRUE for kinds 0, 16, 32, 64, 128, 256, 512, FALSE for
    // the rest (the text is rewritten in both cases).
    static BOOL ConvertSqlCmd(CADOTypes::DBTypeEnum kind, CString& sql);
    static BOOL ConvertSqlCmd(_ConnectionPtr connection, CString& sql);
    // TRUE when the connection's Provider, upper-cased, contains ".JET". An empty connection
    // raises _com_error(E_POINTER).
    BOOL IsJetProvider(_ConnectionPtr connection);
};
