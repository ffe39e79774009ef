/*
 * Prepares an edit as a validated date field. The overload without a from-edit forwards to the
 * other, which sets the label and field name first, through the one hook shared by all instances
 * or directly, then the mask and the validator.
 */
#include "tvframelib/controls/InitValidate.h"

#include "tvframelib/controls/XEdit.h"

namespace {
CInitValidate::TextBoxSetup g_textBoxSetup = nullptr;
}

void CInitValidate::SetTextBoxSetup(TextBoxSetup setup)
{
    g_textBoxSetup = setup;
}

BOOL CInitValidate::InitDateCtrl(CXEdit* edit, const CString& field, UINT labelId, int allowEmpty)
{
    return InitDateCtrl(edit, nullptr, field, labelId, allowEmpty);
}

BOOL CInitValidate::InitDateCtrl(CXEdit* edit, CXEdit* fromEdit, const CString& field, UINT labelId, int allowEmpty)
{
    if (!edit)
        return FALSE;
    if (g_textBoxSetup) {
        g_textBoxSetup(edit, field, labelId, 0, nullptr, CString());
    } else {
        edit->SetLabelID(labelId);
        edit->m_strFieldName = field;
    }
    edit->SetMask("@D");
    edit->SetValidator(new CDateValidator(allowEmpty, fromEdit), 0);
    return TRUE;
}
