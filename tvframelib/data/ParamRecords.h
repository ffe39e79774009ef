// The table and field descriptions the message catalogue hands out (CGenMsg::GetTableInfo,
// CGenMsg::GetFieldInfo) to control set-up, lists and reports. They are the records of the
// parameter class CParam; its operations belong to the parameter subsystem and are declared
// here as they are added.
#pragma once

#include "platform/mfc/String.h"

class CParam {
public:
    // A table description: all five texts empty when the table is unknown.
    struct TBLINFO {
        CString strPerigr;    // description
        CString strTitle;     // title
        CString strSxolio;    // comment
        CString strSqlText;   // SQL text
        CString strFields;    // the table's field names in upper case, in field order, ","-separated
    };

    // A field description. A new record (and an unknown field) has empty texts, 0 in every
    // number and 200 (adVarChar) as field type.
    struct FLDINFO {
        CString strReserved;      // left empty by the catalogue
        int nOkSort = 0;          // 1 sortable
        int nOkDefSort = 0;       // 1 default sort
        int nFldType = 200;       // ADO data type
        int nPerigrID = 0;        // message number of the description
        int nFldLen = 0;
        int nFldDec = 0;
        int nWidth = 0;           // display width
        int nAlign = 0;           // 0 left, 1 centre, 2 right
        int nColKey = 0;          // key column number, 0 for none
        int nVisible = 0;         // 1 visible
        CString strFldName;       // upper case
        CString strPerigr;        // description (prompt of message nPerigrID)
        CString strPrnTitle;      // print title
        CString strLabel;
        CString strStatus;        // status-bar text
        CString strEdtPicture;
        CString strPrnPicture;
        CString strSxolio;        // comment
        CString strToolTip;
    };
};
