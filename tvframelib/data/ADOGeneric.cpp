// CADOGeneric: the record counter.
#include "tvframelib/data/ADOGeneric.h"

CADOGeneric::~CADOGeneric()
{
    m_pConnection.Release();
}

CADOGeneric& CADOGeneric::operator=(const CADOGeneric& other)
{
    if (this == &other)
        return *this;
    m_GenData = other.m_GenData;
    m_pConnection = other.m_pConnection;
    m_nLogStatus = other.m_nLogStatus;
    return *this;
}

void CADOGeneric::SetConnectionPtr(_ConnectionPtr connection)
{
    m_pConnection = connection;
    m_GenData.SetConnectionPtr(connection);
}

int CADOGeneric::CountRecs(CGenData* data, BOOL walk)
{
    if (data->IsRecSetEmpty())
        return 0;
    _RecordsetPtr rs = data->GetRecordsetPtr();
    const int n = data->ADOGetRecordCount(rs);
    if (n >= 0)
        return n;
    const long pages = rs->GetPageCount();
    int count = 0;
    if (pages == -1) {
        if (!walk)
            return 0;
        for (; !rs->GetEOF(); rs->MoveNext())
            ++count;
        rs->MoveFirst();
        return count;
    }
    rs->PutAbsolutePage(pages);
    count = static_cast<int>((pages - 1) * rs->GetPageSize());
    for (; !rs->GetEOF(); rs->MoveNext())
        ++count;
    return count;
}
