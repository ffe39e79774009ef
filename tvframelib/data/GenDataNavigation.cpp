// CGenData: emptiness and counts of the current recordset, connection-string keys, provider
// diagnostics and the ADOX catalog.
#include "tvframelib/data/GenData.h"

#include "platform/win32/CodePage.h"
#include "tvframelib/core/StringEx.h"
#include "tvframelib/data/DataIds.h"
#include "tvframelib/data/DataUi.h"

#include <QtCore/QFile>

EditModeEnum CGenData::GetEditMode()
{
    if (!m_rsCurrent.GetRecordset() || !m_rsCurrent.IsOpen())
        return adEditNone;
    return m_rsCurrent.GetRecordset()->GetEditMode();
}

BOOL CGenData::IsRecSetEmpty()
{
    if (!m_rsCurrent.GetRecordset())
        return TRUE;
    m_rsCurrent.SetShowErrorMsg(m_bShowErrors);
    if (m_rsCurrent.IsOpen() && !(m_rsCurrent.IsBOF() && m_rsCurrent.IsEOF()))
        return FALSE;
    return TRUE;
}

unsigned long CGenData::ADOGetRecordCount()
{
    if (!m_rsCurrent.GetRecordset())
        return 0;
    return m_rsCurrent.GetRecordCount();
}

int CGenData::ADOGetRecordCount(_RecordsetPtr recordset)
{
    if (!recordset)
        return -1;
    long count = 0;
    try {
        count = recordset->GetRecordCount();
    } catch (const _com_error&) {
        return -1;
    }
    if (count >= 0)
        return static_cast<int>(count);
    int walked = 0;
    try {
        for (; !recordset->GetEOF(); recordset->MoveNext())
            ++walked;
        recordset->MoveFirst();
    } catch (const _com_error&) {
        // the rows counted so far
    }
    return walked;
}

int CGenData::ADOGetCurRsCount(BOOL walk)
{
    if (!walk) {
        if (!m_rsCurrent.GetRecordset())
            return -1;
        try {
            return static_cast<int>(m_rsCurrent.GetRecordCount());
        } catch (const _com_error&) {
            return -1;
        }
    }
    if (!m_rsCurrent.GetRecordset())
        return -1;
    int count = 0;
    try {
        if (!m_rsCurrent.IsOpen() || m_rsCurrent.IsEOF())
            return 0;
        m_rsCurrent.MoveFirst();
    } catch (const _com_error&) {
        return 0;
    }
    try {
        for (; !m_rsCurrent.IsEOF(); m_rsCurrent.MoveNext())
            ++count;
    } catch (const _com_error&) {
        // the rows counted so far
    }
    return count;
}

CString CGenData::ExtractValue(CString connectionString, CString key)
{
    CString upper = connectionString;
    upper.MakeUpper();
    key.MakeUpper();
    const int at = upper.Find(key);
    if (at < 0)
        return CString();
    const int semicolon = connectionString.Find(';', at);
    CString part = semicolon >= 0 ? connectionString.Mid(at, semicolon - at) : connectionString.Mid(at + 1);
    const int eq = part.Find('=');
    if (eq >= 0)
        part = part.Mid(eq + 1);
    return CStringEx::AllTrim(part);
}

CString CGenData::GetDatabaseName(CString connectionString)
{
    CString name = ExtractValue(connectionString, CString("INITIAL CATALOG"));
    name.Trim();
    if (name.IsEmpty())
        name = ExtractValue(connectionString, CString("DEFAULT COLLECTION"));
    return name;
}

CString CGenData::GetDatabaseName()
{
    if (!m_pConnection)
        return CString();
    try {
        return CString(m_pConnection->GetDefaultDatabase().qt());
    } catch (const _com_error&) {
        return CString();
    }
}

CString CGenData::GetServerName()
{
    if (!m_pConnection)
        return CString();
    try {
        const QString cs = m_pConnection->GetConnectionString().qt();
        const qsizetype at = cs.indexOf(QLatin1String("Data Source="));
        if (at < 0)
            return CString();
        const qsizetype start = at + 12;
        const qsizetype end = cs.indexOf(u';', start);
        return end < 0 ? CString() : CString(cs.mid(start, end - start));
    } catch (const _com_error&) {
        return CString();
    }
}

CString CGenData::GetProviderError()
{
    if (!m_pConnection)
        return CString();
    CString text;
    try {
        ErrorsPtr errors = m_pConnection->GetErrors();
        for (long i = 0; i < errors->GetCount(); ++i) {
            ErrorPtr e = errors->GetItem(_variant_t(i));
            CString entry;
            entry.Format("%s\nState: %s, Error: %d, Native: %d, Source: %s", CString(e->GetDescription().qt()), CString(), static_cast<int>(e->GetNumber()),
                         static_cast<int>(e->GetNumber()), CString(e->GetSource().qt()));
            // one entry per line, the list ending in a line feed so that a following text starts anew
            text += entry + CString("\n");
        }
    } catch (const _com_error&) {
        return CString();
    }
    return text;
}

BOOL CGenData::GetConnectionProperties()
{
    QFile file(QStringLiteral("ConnProperties.txt"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        tv::data::ShowMessageBox(CString("ConnProperties.txt: ") + CString(file.errorString()), MB_OK | MB_ICONERROR);
        return FALSE;
    }
    QByteArray out;
    try {
        PropertiesPtr properties = m_pConnection->GetProperties();
        const long count = properties->GetCount();
        for (long i = 0; i < count; ++i) {
            PropertyPtr p = properties->GetItem(_variant_t(i));
            const _variant_t v = p->GetValue();
            QString value;
            if (v.vt == VT_BOOL)
                value = v.boolVal ? QStringLiteral("true") : QStringLiteral("false");
            else if (v.IsNullOrEmpty())
                value = QStringLiteral("null");
            else {
                _variant_t t;
                t.ChangeType(VT_BSTR, &v);
                value = t.BstrText();
            }
            out += ToAnsi(CString(p->GetName().qt() + u'\t' + value)) + "\r\n";
        }
    } catch (const _com_error&) {
        // the dump ends at the property that cannot be read
    }
    if (file.write(out) != out.size()) {
        tv::data::ShowMessageBox(CString("Unable to save grid list"), MB_OK);
        return FALSE;
    }
    file.close();
    return TRUE;
}

BOOL CGenData::ADOXCreateCatalog()
{
    m_pCatalog.Release();
    try {
        m_pCatalog.CreateInstance();
        m_pCatalog->PutActiveConnection(m_pConnection);
        if (!m_pConnection)
            tv::ado::Raise(E_POINTER, QStringLiteral("Invalid pointer"));
        return TRUE;
    } catch (const _com_error& e) {
        Report(CString("ADOX Catalog create."), CString("Σφάλμα!"), e);
        return FALSE;
    }
}

BOOL CGenData::ADOXIsExistTable(CString tableName)
{
    if (!m_pCatalog)
        return FALSE;
    try {
        ADOX::TablePtr table = m_pCatalog->GetTables()->GetItem(_variant_t(tableName));
        return table->GetName().qt().compare(tableName.qt(), Qt::CaseInsensitive) == 0 ? TRUE : FALSE;
    } catch (const _com_error&) {
        return FALSE;
    }
}
