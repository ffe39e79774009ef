// The table and field descriptions the message catalogue hands out (CGenMsg::GetTableInfo,
// CGenMsg::GetFieldInfo) to control set-up, lists and reports. They are the records of the
// parameter class CParam (tvframelib/params/Param.h), which takes them from this base so that
// the catalogue can hand them out without knowing the controls CParam sets up.
#pragma once

#include "platform/mfc/String.h"

class CParamRecords {
public:
    // A table description: all five texts empty when the table is unknown.
    struct TBLINFO {
        CString strDescr;     // prompt of the table's description message
        CString strTitle;     // the same prompt (the title message is not used)
        CString strComment;   // SXOLIO
        CString strSQL;       // SQL_TEXT: the table's own lookup query
        CString strFields;    // the table's field names in upper case, in field order, ","-separated
    };

    // A field description. A new record (and an unknown field) has empty texts, 0 in every
    // number and 200 (adVarChar) as field type.
    struct FLDINFO {
        CString strExtra;         // left empty by the catalogue
        int bSort = 0;            // 1 sortable
        int bDefSort = 0;         // 1 default sort
        int nFldType = 200;       // ADO data type
        int nMsgID = 0;           // message number of the field's texts
        int nFldLen = 0;
        int nFldDec = 0;
        int nWidth = 0;           // display width
        int nAlign = 0;           // 0 left, 1 centre, 2 right
        int nColKey = 0;          // key column number, 0 for none
        int bVisible = 0;         // 1 visible
        CString strFldName;       // upper case
        CString strPrompt;
        CString strPrnLabel;      // column and print title
        CString strLabel;
        CString strStatus;        // status-bar text
        CString strEdtPicture;
        CString strPrnPicture;
        CString strComment;       // SXOLIO
        CString strToolTip;
    };

    virtual ~CParamRecords() = default;
};
