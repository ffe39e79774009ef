// CGenData: database kinds and SQL adaptation.
#include "tvframelib/data/GenData.h"

namespace {

QString PropertyText(const _ConnectionPtr& connection, const char* name)
{
    const _variant_t v = connection->GetProperties()->GetItem(_variant_t(name))->GetValue();
    if (v.IsNullOrEmpty())
        return QString();
    return static_cast<_bstr_t>(v).qt();
}

bool SameText(const QString& a, const char* b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

} // namespace

CADOTypes::DBTypeEnum CGenData::GetTypeDB(_ConnectionPtr connection)
{
    if (!connection)
        return CADOTypes::dbtNone;
    try {
        connection->GetProperties()->Refresh();
        const QString provider = PropertyText(connection, "Provider Name");
        const QString dbms = PropertyText(connection, "DBMS Name");
        const bool jetName = SameText(dbms, "MS Jet");
        if (SameText(provider, "MSDASQL.DLL") && SameText(PropertyText(connection, "Driver Name"), "ODBCJT32.DLL"))
            return CADOTypes::dbtJet;
        if (jetName)
            return CADOTypes::dbtJet;
        static const struct {
            const char* name;
            CADOTypes::DBTypeEnum kind;
        } kNames[] = {
            {"Sybase SQL Anywhere", CADOTypes::dbtSybaseSqlAnywhere},
            {"Adaptive Server Anywhere", CADOTypes::dbtAdaptiveServerAnywhere},
            {"SQL Server", CADOTypes::dbtSqlServer},
            {"Microsoft SQL Server", CADOTypes::dbtMicrosoftSqlServer},
            {"MS SQL Server", CADOTypes::dbtMSSqlServer},
            {"Oracle", CADOTypes::dbtOracle},
            {"DB2 UDB for iSeries", CADOTypes::dbtDB2iSeries},
            {"DB2/NT", CADOTypes::dbtDB2},
        };
        for (const auto& n : kNames)
            if (SameText(dbms, n.name))
                return n.kind;
        return SameText(provider, "IBMDADB2.DLL") ? CADOTypes::dbtDB2 : CADOTypes::dbtNone;
    } catch (const _com_error&) {
        return CADOTypes::dbtNone;
    }
}

CGenData::ProcTypeEnum CGenData::GetProcSupport(CADOTypes::DBTypeEnum kind)
{
    switch (kind) {
    case CADOTypes::dbtMSSqlServer:
    case CADOTypes::dbtMicrosoftSqlServer:
    case CADOTypes::dbtSybaseSqlAnywhere:
    case CADOTypes::dbtAdaptiveServerAnywhere:
    case CADOTypes::dbtSqlServer: return ProcSqlServer;
    case CADOTypes::dbtOracle: return ProcOracle;
    default: return ProcNone;
    }
}

CGenData::ProcTypeEnum CGenData::GetProcSupport(_ConnectionPtr connection)
{
    return GetProcSupport(GetTypeDB(connection));
}

BOOL CGenData::ConvertSqlCmd(CADOTypes::DBTypeEnum kind, CString& sql)
{
    if (kind == CADOTypes::dbtMSSqlServer || kind == CADOTypes::dbtMicrosoftSqlServer)
        return TRUE;
    for (const char* prefix : {"[dbo].", "[DBO].", "dbo.", "DBO."})
        sql.Replace(prefix, "");
    for (const char* hint : {"WITH(NOLOCK)", "WITH (NOLOCK)"})
        sql.Replace(hint, " ");
    switch (kind) {
    case CADOTypes::dbtNone:
    case CADOTypes::dbtOracle:
    case CADOTypes::dbtJet:
    case CADOTypes::dbtSybaseSqlAnywhere:
    case CADOTypes::dbtAdaptiveServerAnywhere:
    case CADOTypes::dbtSqlServer:
    case CADOTypes::dbtOther: return TRUE;
    default: return FALSE;
    }
}

BOOL CGenData::ConvertSqlCmd(_ConnectionPtr connection, CString& sql)
{
    return ConvertSqlCmd(GetTypeDB(connection), sql);
}

BOOL CGenData::IsJetProvider(_ConnectionPtr connection)
{
    CString provider(static_cast<QString>(connection->GetProvider().qt()));
    provider.MakeUpper();
    return provider.Find(".JET") >= 0 ? TRUE : FALSE;
}
