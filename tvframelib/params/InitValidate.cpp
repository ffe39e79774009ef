/*
 * Adds a date mask and a date validator to the dictionary set-up of a text edit; the shorter
 * overload runs the longer one without a "from" edit.
 */
#include "tvframelib/params/InitValidate.h"

#include "tvframelib/controls/XEdit.h"

BOOL CInitValidate::InitDateCtrl(CXEdit* edit, const CString& field, UINT labelId, int allowEmpty)
{
    return InitDateCtrl(edit, nullptr, field, labelId, allowEmpty);
}

BOOL CInitValidate::InitDateCtrl(CXEdit* edit, CXEdit* fromEdit, const CString& field, UINT labelId, int allowEmpty)
{
    if (!edit)
        return FALSE;
    InitTextBox(edit, field, labelId, 0, nullptr, CString());
    // Must follow InitTextBox, which sets a mask of its own.
    edit->SetMask("@D");
    edit->SetValidator(new CDateValidator(allowEmpty, fromEdit), 0);
    return TRUE;
}
