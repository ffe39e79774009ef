// Persisted recordsets: the bytes are opened as a saved recordset file, every value of every
// row is read (current and original), the rows are sorted by the first column, and the
// recordset is saved and opened again. A file that opened saves to one that opens again with
// the same columns and rows.
#include "tests/fuzz/FuzzTargets.h"

#include "platform/ado/Ado.h"

#include <QtCore/QFile>

namespace tv::fuzz {

namespace {

_RecordsetPtr OpenSaved(const QString& windowsPath)
{
    _RecordsetPtr rs;
    rs.CreateInstance();
    rs->Open(_variant_t(windowsPath), _variant_t(QStringLiteral("Provider=MSPersist;")), adOpenForwardOnly,
             adLockBatchOptimistic, adCmdFile);
    return rs;
}

// Reads every value of every row; the number of rows seen.
long ReadAll(const _RecordsetPtr& rs)
{
    const FieldsPtr fields = rs->GetFields();
    long rows = 0;
    if (rs->GetRecordCount() == 0)
        return 0;
    for (rs->MoveFirst(); !rs->GetEOF(); rs->MoveNext()) {
        ++rows;
        rs->GetStatus();
        for (long c = 0; c < fields->GetCount(); ++c) {
            const FieldPtr field = fields->GetItem(_variant_t(c));
            field->GetValue();
            field->GetActualSize();
            try {
                field->GetOriginalValue();
            } catch (const _com_error&) {
            }
        }
    }
    return rows;
}

} // namespace

void FuzzRecordsetXml(const std::uint8_t* data, std::size_t size)
{
    {
        QFile file(DriveRoot() + QStringLiteral("/in.xml"));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return;
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    _RecordsetPtr rs;
    try {
        rs = OpenSaved(QStringLiteral("C:\\in.xml"));
    } catch (const _com_error&) {
        CleanDrive();
        return;  // not a saved recordset: rejected
    }
    const long columns = rs->GetFields()->GetCount();
    const long count = rs->GetRecordCount();
    const long rows = ReadAll(rs);
    if (columns > 0) {
        try {
            rs->PutSort(_bstr_t(QStringLiteral("[%1] DESC").arg(rs->GetFields()->GetItem(_variant_t(0L))->GetName().qt())));
            ReadAll(rs);
            rs->PutSort(_bstr_t(QString()));
        } catch (const _com_error&) {
        }
    }
    rs->Save(_variant_t(QStringLiteral("C:\\out.xml")), adPersistXML);
    rs->Close();

    _RecordsetPtr again;
    try {
        again = OpenSaved(QStringLiteral("C:\\out.xml"));
    } catch (const _com_error& e) {
        FuzzFail("recordset_xml", QStringLiteral("a saved recordset does not open again: ") + e.Description().qt());
    }
    FuzzCheck(again->GetFields()->GetCount() == columns, "recordset_xml",
              QStringLiteral("saved with %1 columns, opened with %2").arg(columns).arg(again->GetFields()->GetCount()));
    FuzzCheck(again->GetRecordCount() == count, "recordset_xml",
              QStringLiteral("saved with %1 rows, opened with %2").arg(count).arg(again->GetRecordCount()));
    FuzzCheck(ReadAll(again) == rows, "recordset_xml", QStringLiteral("the rows of a saved recordset differ"));
    again->Close();
    CleanDrive();
}

} // namespace tv::fuzz
