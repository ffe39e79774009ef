// CADOGeneric: counts the rows of a data object's current recordset when the provider cannot
// report a count (RecordCount, then ADO's page arithmetic, then a walk), and carries a
// connection for its embedded data object.
#pragma once

#include "tvframelib/data/GenData.h"

class CADOGeneric {
public:
    CADOGeneric() = default;
    virtual ~CADOGeneric();
    CADOGeneric& operator=(const CADOGeneric& other);

    virtual void SetConnectionPtr(_ConnectionPtr connection);
    _ConnectionPtr GetConnectionPtr() const { return m_pConnection; }
    virtual void SetLogStatus(int status) { m_nLogStatus = status; }

    // Rows of `data`'s current recordset: 0 when it is empty or has none; COM errors reach the
    // caller. With `walk` a count that needs a walk walks; without it such a count is 0.
    int CountRecs(CGenData* data, BOOL walk);

protected:
    CGenData m_GenData;
    _ConnectionPtr m_pConnection;
    int m_nLogStatus = 0;
};
