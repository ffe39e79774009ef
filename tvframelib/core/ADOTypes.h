// The database kinds of a connection, shared by the data subsystem and the core's dates.
//
// CADOTypes::DBTypeEnum is the database kind of a connection. It decides how SQL text is
// adapted before it runs, how dates are written as literals (CGRDate reads the session's
// copy, CTVSession::m_nOleDBProvider) and whether transactions ask for their nesting count.
// The numeric values are stored and compared as plain ints by callers (kinds 8 to 11 are the
// DB2 kinds: the kind with its two lowest bits cleared equals 8), so they never change.
#pragma once

class CADOTypes {
public:
    enum DBTypeEnum {
        dbtNone = 0,                    // no connection, not recognised, or an error
        dbtMSSqlServer = 4,             // DBMS Name "MS SQL Server"
        dbtMicrosoftSqlServer = 5,      // DBMS Name "Microsoft SQL Server"
        dbtDB2 = 9,                     // "DB2/NT", or provider file "IBMDADB2.DLL"
        dbtDB2iSeries = 11,             // "DB2 UDB for iSeries"
        dbtOracle = 16,                 // "Oracle"
        dbtJet = 32,                    // "MS Jet", or the ODBC bridge to "ODBCJT32.DLL"
        dbtSybaseSqlAnywhere = 64,      // "Sybase SQL Anywhere"
        dbtAdaptiveServerAnywhere = 128, // "Adaptive Server Anywhere"
        dbtSqlServer = 256,             // "SQL Server"
        dbtOther = 512                  // never recognised from a connection; adapted like 64
    };

    // TRUE for the DB2 kinds 8 to 11, whose date literals are written "yyyy-mm-dd".
    static constexpr bool IsDB2Kind(int kind) { return (kind & ~3) == 8; }
};
