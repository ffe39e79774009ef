#include "tvframelib/admin/AdminText.h"

#include "tvframelib/data/GenData.h"

namespace tv::admin {

CString GeneralMessage(unsigned number, const char* defaultText)
{
    CGenData data;
    data.SetMsgGroup(CString("GENERAL"));
    return data.GetMessageStr(number, CString(defaultText)).strPrompt;
}

CString SqlQuoted(CString value)
{
    value.Replace(CString("'"), CString("''"));
    return CString("'") + value + CString("'");
}

CString TrimmedRight(CString text)
{
    text.TrimRight();
    return text;
}

} // namespace tv::admin
