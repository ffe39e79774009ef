// Catalogue texts of the controls (see CatalogueText.h).
#include "tvframelib/controls/CatalogueText.h"

namespace tv::controls {

CGenData::MSG_REC CatalogueMessage(UINT number, const CString& defaultText, const CString& group)
{
    CGenData data;
    data.m_bShowErrors = FALSE;
    data.SetMsgGroup(group);
    return data.GetMessageStr(number, defaultText);
}

} // namespace tv::controls
