// CInitValidate: turns a masked edit into a validated date field, alone or as the "to" end of a
// from/to pair.
#pragma once

#include "tvframelib/params/Param.h"

#include "platform/mfc/String.h"

class CWnd;
class CXEdit;

class CInitValidate : public CParam {
public:
    // The edit set up from the dictionary, then masked "@D" with a date validator (error
    // flags 0) that accepts an empty date when `allowEmpty`; TRUE.
    BOOL InitDateCtrl(CXEdit* edit, const CString& field, UINT labelId, int allowEmpty);
    // The same; the validator also refuses a date before the one in `fromEdit`.
    BOOL InitDateCtrl(CXEdit* edit, CXEdit* fromEdit, const CString& field, UINT labelId, int allowEmpty);
};
