// The session's catalogue steps: messages, day and month names, the data dictionary, the
// company's custom messages, and the field types of zFLDTYPE.
#include "tvframelib/core/StringEx.h"
#include "tvframelib/data/GenData.h"
#include "tvframelib/data/TVSession.h"

void CTVSession::PrepareMsgsTable(_ConnectionPtr connection)
{
    LoadGenMsgs(connection);
}

void CTVSession::LoadGenMsgs(_ConnectionPtr connection)
{
    m_GenMsgs.LoadMsgs(connection, CString());
    m_GenMsgs.GetDaysMonthsNames();
}

void CTVSession::LoadCustomMsgs(_ConnectionPtr connection)
{
    m_GenMsgs.LoadCustomMsgs(connection);
}

void CTVSession::PrepareParamsTable(_ConnectionPtr connection)
{
    m_GenMsgs.LoadTables(connection);
    m_GenMsgs.LoadFlds(connection, CString());
    CGenData data;
    data.SetConnectionPtr(connection);
    if (!data.ADOOpenRecordset(CString("SELECT FLDTYPE, SXOLIO FROM dbo.zFLDTYPE WHERE FL_ORI_PED = '1'"), adOpenKeyset, adUseClient, adCmdText, TRUE))
        return;
    while (!data.IsRecSetEmpty() && !data.ADOIsEOF()) {
        CString number = CStringEx::Transform(data.GetDblField(CString("FLDTYPE"), 0), CString("@E99999"), 1, 0);
        number.Trim();
        m_strDataTypes.Add(number + CString(" - ") + data.GetStrField(CString("SXOLIO")));
        data.ADOMoveNext();
    }
    data.ADOCloseRecordset();
}
