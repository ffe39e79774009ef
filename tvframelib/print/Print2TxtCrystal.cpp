// The report engine's Crystal Reports road (the report's data through CCmCrystal, chosen per
// report class and print id by TV_CRYSTAL_RPT) and its mail road (CMapiMessage).
#include "tvframelib/print/Print2Txt.h"

#include "tvframelib/core/StringEx.h"
#include "tvframelib/data/ADOCommand.h"
#include "tvframelib/net/MapiMessage.h"
#include "tvframelib/office/CmCrystal.h"

namespace {

// The column of the report's TV_CRYSTAL_RPT row (class and print id bound as parameters);
// empty without a row, a connection or on a database error.
CString CrystalRptColumn(CPrint2Txt& report, const char* column)
{
    if (!report.m_pConnection)
        return CString();
    try {
        _RecordsetPtr rs;
        rs.CreateInstance();
        // The values are bound by position, so their order must follow the question marks in the
        // SQL: class name first, then print id.
        const std::vector<_variant_t> params{_variant_t(CString(report.GetRuntimeClass()->m_lpszClassName)),
                                             _variant_t(report.m_nPrintID)};
        // A column name cannot be bound as a parameter, so it is joined into the text. The callers
        // here pass fixed literals, and column must never come from input.
        const CString sql = CString(" SELECT ") + CString(column) + CString(" FROM dbo.TV_CRYSTAL_RPT  WHERE RUNTIME_CLASS = ? AND PRINT_ID = ?");
        rs->Open(_variant_t(sql), report.m_pConnection, adOpenStatic, adLockReadOnly, adCmdText, params);
        if (rs->GetEOF())
            return CString();
        const _variant_t value = rs->GetFields()->GetItem(_variant_t(0L))->GetValue();
        return value.IsNullOrEmpty() ? CString() : CString(static_cast<_bstr_t>(value));
    } catch (const _com_error&) {
        return CString();
    }
}

} // namespace

// Puts the procedure name from the report's TV_CRYSTAL_RPT row into the call. With a command
// object the name becomes its text and m_strSQL stays as it is; otherwise the name is replaced
// inside m_strSQL. No row, or a failed query, changes nothing.
void CPrint2Txt::InitRptSqlCommands()
{
    CString procedure = CrystalRptColumn(*this, "STORED_PROC_NAME");
    procedure.Trim();
    if (procedure.IsEmpty())
        return;
    if (m_pCrystalCmd) {
        m_pCrystalCmd->SetText(procedure);
        return;
    }
    // Both sides are brought to one case so that Replace finds the name however it was typed. With
    // the procedure "RPT_STOCK_01" the stem is "RPT_STOCK", and "exec rpt_stock 5" ends as "EXEC
    // RPT_STOCK_01 5".
    m_strSQL.MakeUpper();
    procedure.MakeUpper();
    // The SQL names the procedure without its three-character ending.
    const CString stem = procedure.Left(procedure.GetLength() - 3);
    if (!stem.IsEmpty())
        m_strSQL.Replace(stem, procedure);
}

// Index counts from 0 in the comma-separated SUB_RPT_NAMES of the report's row. An index outside
// the list adds nothing and gives the caller no sign of it.
void CPrint2Txt::AddCrystalSubReport(int index, CString sql, CADOCommand* cmd)
{
    CString names = CrystalRptColumn(*this, "SUB_RPT_NAMES");
    names.TrimRight();
    CStringList list;
    CStringEx::GetKoma(names, list, CString(","));
    if (index < 0 || index >= list.GetCount())
        return;
    CString name = list.GetAt(list.FindIndex(index));
    name.TrimRight();
    AddCrystalSubReport(name, sql, cmd);
}

// Only records the sub-report; RunReport hands it on later. The call must therefore come before
// RunReport, and cmd has to stay valid until then.
void CPrint2Txt::AddCrystalSubReport(CString name, CString sql, CADOCommand* cmd)
{
    if (name.IsEmpty())
        return;
    CRYSTAL_SUBREPORT_REC record;
    record.strName = name;
    record.strSQL = sql;
    record.pCommand = cmd;
    m_arrSubReports.Add(record);
}

// TRUE comes back only when a direct print went through. On the viewer road the result is FALSE
// even though the viewer was shown, so callers cannot read FALSE as a failure there.
BOOL CPrint2Txt::RunReport(UINT nCallerId)
{
    auto* dialog = new CCmCrystal();
    dialog->m_pConnection = m_pConnection;
    if (nCallerId != 0) {
        dialog->SetCaller(nCallerId);
        dialog->SetModality(TRUE);
    }
    // Every way out goes through here, so parameters last for one run and must be filled again
    // before the next. The sub-reports in m_arrSubReports are kept.
    const auto done = [this](BOOL result) {
        m_lstCrystalParams.RemoveAll();
        return result;
    };
    if (!dialog->InitCall(m_strRptFile, m_strSQL, m_pCrystalCmd)) {
        delete dialog;
        return done(FALSE);
    }
    for (POSITION pos = m_lstCrystalParams.GetHeadPosition(); pos;)
        dialog->m_lstParamValues.AddTail(m_lstCrystalParams.GetNext(pos));
    for (INT_PTR i = 0; i < m_arrSubReports.GetSize(); ++i)
        dialog->AddSubReport(m_arrSubReports[i].strName, m_arrSubReports[i].strSQL, m_arrSubReports[i].pCommand);
    dialog->m_bPrompting = m_bCrystalPrompting;
    dialog->m_strCaption = m_strCrystalCaption;
    if (m_nOutputMode != ID_PRINTOUT_CRYSTAL_PRINT) {
        // The modeless viewer goes on after this method returns, so it is neither a local object
        // nor deleted on this road. The failed InitCall and the direct print do delete it.
        dialog->DoModeless(SW_SHOW);
        return done(FALSE);
    }
    // Each step needs the one before it: the report is opened, then given its data, then its
    // parameters, and only then printed. The first failure skips the rest.
    BOOL result = dialog->OpenReport();
    if (result)
        result = dialog->SetDataSource();
    if (result)
        result = dialog->SetCrytalLstParams();
    if (result)
        result = dialog->PrintReport(TRUE, 0);
    delete dialog;
    return done(result);
}

// An empty cc or attachment is left out, while the recipient is added without a test. The
// parameters are copies that live until the method ends, which the pointer to the subject relies
// on.
BOOL CPrint2Txt::SendMailS(CString to, CString attachment, CString subject, CString body, CString cc)
{
    CMapiMessage message;
    message.AddTo(to.GetString());
    if (!cc.IsEmpty())
        message.AddCc(cc.GetString());
    // The message points at the subject until Send returns.
    message.m_message.lpszSubject = const_cast<LPTSTR>(subject.GetString());
    if (!attachment.IsEmpty())
        message.AddAttachment(attachment.GetString(), nullptr);
    message.m_strNoteText = body;
    return message.Send(0);
}
