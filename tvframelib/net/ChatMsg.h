// CMsg: one chat message as it travels between chat controllers.
//
// On the wire (Serialize, on a CArchive): the flag as 2 bytes little-endian, then the text in
// the archive's string form (a 1, 3 or 7-byte length prefix and the Windows-1253 bytes). No
// class information precedes it; messages follow one another without separators. The list
// is used in memory only.
#pragma once

#include "platform/mfc/Archive.h"
#include "platform/mfc/Collections.h"

class CMsg : public CObject {
    DECLARE_SERIAL(CMsg)
public:
    CMsg();
    ~CMsg() override;

    // Flag 0, text and list empty.
    void Init();
    // Stores flag and text, or loads them (throwing what the archive throws on a short or
    // malformed stream; the message is then left partly read).
    void Serialize(CArchive& ar) override;

    WORD m_wFlag = 0;        // 0: an ordinary message; otherwise the connection is to be closed
    CString m_strText;
    CStringList m_msgList;   // texts gathered by CChatControler::AssembleMsg (never serialised)
};
