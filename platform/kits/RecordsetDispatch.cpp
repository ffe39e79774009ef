// The automation face of an ADO recordset.
#include "platform/kits/RecordsetDispatch.h"

namespace tv::com {

namespace {

class FieldObject : public DispatchObject {
public:
    explicit FieldObject(FieldPtr field) : DispatchObject(QStringLiteral("ADODB.Field")), m_field(std::move(field))
    {
        AddProperty(QStringLiteral("Name"), [this](const DispArgs&) { return _variant_t(m_field->GetName().qt()); });
        AddProperty(QStringLiteral("Value"), [this](const DispArgs&) {
            try {
                return m_field->GetValue();
            } catch (const _com_error& e) {
                Fail(e.Description().qt(), e.Error());
            }
        });
    }

private:
    FieldPtr m_field;
};

class FieldsObject : public DispatchObject {
public:
    explicit FieldsObject(_RecordsetPtr recordset) : DispatchObject(QStringLiteral("ADODB.Fields")), m_recordset(std::move(recordset))
    {
        AddProperty(QStringLiteral("Count"), [this](const DispArgs&) { return _variant_t(m_recordset->GetFields()->GetCount()); });
        AddProperty(QStringLiteral("Item"), [this](const DispArgs& index) {
            const FieldsPtr& fields = m_recordset->GetFields();
            if (!index.Has(0))
                throw _com_error(DISP_E_PARAMNOTFOUND);
            if (index[0].vt != VT_BSTR) {
                const long i = index.Long(0);
                if (i < 0 || i >= fields->GetCount())
                    throw _com_error(DISP_E_BADINDEX);
            }
            try {
                return Give(new FieldObject(fields->GetItem(index[0])));
            } catch (const _com_error&) {
                throw _com_error(DISP_E_BADINDEX);
            }
        });
    }

private:
    _RecordsetPtr m_recordset;
};

class RecordsetObject : public DispatchObject {
public:
    explicit RecordsetObject(_RecordsetPtr recordset) : DispatchObject(QStringLiteral("ADODB.Recordset")), m_recordset(std::move(recordset))
    {
        AddProperty(QStringLiteral("EOF"), [this](const DispArgs&) { return Ado([&] { return _variant_t(bool(m_recordset->GetEOF())); }); });
        AddProperty(QStringLiteral("BOF"), [this](const DispArgs&) { return Ado([&] { return _variant_t(bool(m_recordset->GetBOF())); }); });
        AddProperty(QStringLiteral("RecordCount"),
                    [this](const DispArgs&) { return Ado([&] { return _variant_t(m_recordset->GetRecordCount()); }); });
        AddMethod(QStringLiteral("MoveFirst"), [this](const DispArgs&) { return Ado([&] { m_recordset->MoveFirst(); return _variant_t(); }); });
        AddMethod(QStringLiteral("MoveNext"), [this](const DispArgs&) { return Ado([&] { m_recordset->MoveNext(); return _variant_t(); }); });
        AddMethod(QStringLiteral("Close"), [this](const DispArgs&) { return Ado([&] { m_recordset->Close(); return _variant_t(); }); });
        AddProperty(QStringLiteral("Fields"), [this](const DispArgs&) { return Give(new FieldsObject(m_recordset)); });
    }

private:
    template <typename F>
    _variant_t Ado(F&& call) const
    {
        try {
            return call();
        } catch (const _com_error& e) {
            Fail(e.Description().qt(), e.Error());
        }
    }

    _RecordsetPtr m_recordset;
};

} // namespace

IDispatch* RecordsetDispatch(_RecordsetPtr recordset)
{
    if (!recordset)
        return nullptr;
    return new RecordsetObject(std::move(recordset));
}

} // namespace tv::com
