// CInitValidate: turns a masked edit into a validated date field, alone or as the "to" end of a
// from/to pair.
#pragma once

#include "tvframelib/data/ParamRecords.h"

#include "platform/mfc/String.h"

class CWnd;
class CXEdit;

class CInitValidate : public CParam {
public:
    // The dictionary set-up of a text box (label, picture, length, prompts, tip, field and
    // table names from the field's description), which the parameters subsystem provides.
    using TextBoxSetup = BOOL (*)(CXEdit* edit, const CString& field, UINT labelId, UINT statusBarId, CWnd* parent,
                                  const CString& defaultPicture);
    // Registers the set-up (null: none; the edit then gets only its label and field name).
    static void SetTextBoxSetup(TextBoxSetup setup);

    // The edit set up from the dictionary, then masked "@D" with a date validator (error
    // flags 0) that accepts an empty date when `allowEmpty`; TRUE.
    BOOL InitDateCtrl(CXEdit* edit, const CString& field, UINT labelId, int allowEmpty);
    // The same; the validator also refuses a date before the one in `fromEdit`.
    BOOL InitDateCtrl(CXEdit* edit, CXEdit* fromEdit, const CString& field, UINT labelId, int allowEmpty);
};
