// CMsg: the chat message and its serialisation.
#include "tvframelib/net/ChatMsg.h"

IMPLEMENT_SERIAL(CMsg, CObject, 1)

CMsg::CMsg() = default;

CMsg::~CMsg() = default;

void CMsg::Init()
{
    m_wFlag = 0;
    m_strText.Empty();
    m_msgList.RemoveAll();
}

void CMsg::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_wFlag;
        ar << m_strText;
        return;
    }
    ar >> m_wFlag;
    ar >> m_strText;
}
