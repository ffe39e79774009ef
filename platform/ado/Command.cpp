// ADO Command and Parameters.
#include "platform/ado/Ado.h"
#include "platform/ado/BackgroundFetch.h"

namespace {
const QString kCmdSource = QStringLiteral("ADODB.Command");

[[noreturn]] void NotFound()
{
    tv::ado::Raise(AdoHr::ItemNotFound, QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal."),
                   QStringLiteral("ADODB.Parameters"));
}

bool IsInput(const _Parameter& p)
{
    return p.GetDirection() != adParamReturnValue && p.GetDirection() != adParamOutput;
}

// Whether the parameter is a decimal of a declared precision (ADO's Precision 0: the value's own).
bool HasDecimalShape(const _Parameter& p)
{
    return (p.GetType() == adNumeric || p.GetType() == adDecimal) && p.GetPrecision() > 0;
}

// The SQL Server name of a parameter's whole-number or declared decimal type, for an overflow
// message; empty for other types.
QString OverflowTypeName(const _Parameter& p)
{
    switch (p.GetType()) {
    case adSmallInt: return QStringLiteral("smallint");
    case adInteger: return QStringLiteral("int");
    case adBigInt: return QStringLiteral("bigint");
    case adTinyInt:
    case adUnsignedTinyInt: return QStringLiteral("tinyint");
    default: break;
    }
    if (HasDecimalShape(p))
        return QStringLiteral("numeric(%1,%2)").arg(QString::number(p.GetPrecision()), QString::number(p.GetNumericScale()));
    return QString();
}

// A parameter's value that its declared type cannot take: refused, naming the parameter (by its
// name, or by its place among the command's parameters when it has none).
[[noreturn]] void RefuseValue(const _Parameter& p, long place, const _variant_t& value, const _com_error& e)
{
    QString name = p.GetName().qt();
    name = name.isEmpty() ? QStringLiteral("%1").arg(place + 1) : QStringLiteral("'%1'").arg(name);
    const QString type = OverflowTypeName(p);
    if (e.Error() == AdoHr::Overflow && !type.isEmpty()) {
        _variant_t text;
        text.ChangeType(VT_BSTR, &value);
        tv::ado::Raise(AdoHr::DataOverflow,
                       QStringLiteral("Arithmetic overflow error converting %1 of parameter %2 to data type %3.").arg(text.BstrText(), name, type),
                       kCmdSource);
    }
    tv::ado::Raise(AdoHr::CantConvertValue, QStringLiteral("Application uses a value of the wrong type for the current operation (parameter %1).").arg(name),
                   kCmdSource);
}

// A decimal parameter's value as its declared decimal(Precision, NumericScale): rounded to the
// scale as SQL Server rounds; refused (as an overflow) past the precision's whole digits, and
// the declaration refused where SQL Server has no such type.
DECIMAL DeclaredDecimal(const _Parameter& p, long place, const _variant_t& value)
{
    const int precision = p.GetPrecision();
    const int scale = p.GetNumericScale();
    if (precision > 38 || scale > precision)
        tv::ado::Raise(AdoHr::InvalidParamInfo,
                       QStringLiteral("Parameter object is improperly defined. Inconsistent or incomplete information was provided. "
                                      "(parameter %1: precision %2, scale %3)")
                           .arg(QString::number(place + 1), QString::number(precision), QString::number(scale)),
                       kCmdSource);
    const DECIMAL rounded = tv::ado::DecimalRescaled(value.decVal, scale);
    QString whole = tv::ado::DecimalToText(rounded);
    whole = whole.left(whole.indexOf(u'.') < 0 ? whole.size() : whole.indexOf(u'.')).remove(u'-');
    if (whole != u"0" && whole.size() > precision - scale)
        RefuseValue(p, place, p.GetValue(), _com_error(AdoHr::Overflow));
    return rounded;
}

VARTYPE VariantTypeOf(DataTypeEnum t)
{
    switch (t) {
    case adTinyInt:  // signed, -128 to 127 (checked apart), taken as a smallint
    case adSmallInt: return VT_I2;
    case adInteger: return VT_I4;
    case adBigInt: return VT_I8;
    case adUnsignedTinyInt: return VT_UI1;
    case adSingle: return VT_R4;
    case adDouble: return VT_R8;
    case adCurrency: return VT_CY;
    case adDecimal:
    case adNumeric: return VT_DECIMAL;
    case adBoolean: return VT_BOOL;
    case adDate:
    case adDBDate:
    case adDBTimeStamp: return VT_DATE;
    case adChar:
    case adVarChar:
    case adLongVarChar:
    case adWChar:
    case adVarWChar:
    case adLongVarWChar:
    case adBSTR: return VT_BSTR;
    default: return VT_EMPTY;
    }
}
}

void _Parameter::PutSize(long s)
{
    if (s < 0)
        tv::ado::Raise(AdoHr::InvalidArgument, QStringLiteral("Arguments are of the wrong type, are out of acceptable range, or are in conflict with one another."),
                       QStringLiteral("ADODB.Parameter"));
    m_size = s;
}

void _Parameter::PutValue(const _variant_t& v)
{
    m_value = v;
}

long Parameters::IndexOf(const _variant_t& index) const
{
    if (index.vt == VT_BSTR) {
        for (size_t i = 0; i < m_items.size(); ++i)
            if (m_items[i]->GetName().qt().compare(index.BstrText(), Qt::CaseInsensitive) == 0)
                return static_cast<long>(i);
        return -1;
    }
    _variant_t n;
    n.ChangeType(VT_I4, &index);
    return (n.lVal >= 0 && n.lVal < GetCount()) ? n.lVal : -1;
}

_ParameterPtr Parameters::GetItem(const _variant_t& index) const
{
    const long i = IndexOf(index);
    if (i < 0)
        NotFound();
    return m_items[static_cast<size_t>(i)];
}

HRESULT Parameters::Append(const _ParameterPtr& p)
{
    if (!p)
        tv::ado::Raise(E_POINTER, QStringLiteral("Invalid pointer"), QStringLiteral("ADODB.Parameters"));
    m_items.push_back(p);
    return S_OK;
}

HRESULT Parameters::Delete(const _variant_t& index)
{
    const long i = IndexOf(index);
    if (i < 0)
        NotFound();
    m_items.erase(m_items.begin() + i);
    return S_OK;
}

_Command::_Command() : m_parameters(std::make_shared<Parameters>()) {}

_ParameterPtr _Command::CreateParameter(const _bstr_t& name, DataTypeEnum type, ParameterDirectionEnum direction, long size, const _variant_t& value)
{
    _ParameterPtr p(std::make_shared<_Parameter>());
    p->PutName(name);
    p->PutType(type);
    p->PutDirection(direction);
    p->PutSize(size);
    if (value.vt != VT_ERROR)
        p->PutValue(value);
    return p;
}

std::vector<_variant_t> _Command::InputValues() const
{
    std::vector<_variant_t> inputs;
    long place = 0;
    for (const _ParameterPtr& p : m_parameters->Items()) {
        const long at = place++;
        if (!IsInput(*p))
            continue;
        _variant_t v = p->GetValue();
        const VARTYPE want = VariantTypeOf(p->GetType());
        if (!v.IsNullOrEmpty() && want != VT_EMPTY && v.vt != want) {
            try {
                v.ChangeType(want);
            } catch (const _com_error& e) {
                RefuseValue(*p, at, p->GetValue(), e);
            }
        }
        if (v.vt == VT_I2 && p->GetType() == adTinyInt && (v.iVal < -128 || v.iVal > 127))  // a signed byte
            RefuseValue(*p, at, p->GetValue(), _com_error(AdoHr::Overflow));
        if (v.vt == VT_DECIMAL && HasDecimalShape(*p))
            v = _variant_t(DeclaredDecimal(*p, at, v));
        inputs.push_back(v);
    }
    return inputs;
}

namespace {
// The type a text parameter of a declared Size takes part as: varchar(Size), nvarchar(Size),
// char(Size) or nchar(Size), as the provider declares it to the server; (max) past 8000 bytes.
// Unknown (the value's own type) without a Size, for other types, and for a value longer than
// the Size, which is never cut.
tv::ado::SqlType DeclaredTextType(const _Parameter& p)
{
    const DataTypeEnum type = p.GetType();
    const bool wide = type == adVarWChar || type == adWChar;
    if (!wide && type != adVarChar && type != adChar)
        return tv::ado::SqlType();
    const _variant_t value = p.GetValue();
    const long size = p.GetSize();
    if (size <= 0 || (value.vt == VT_BSTR && value.BstrText().size() > size))
        return tv::ado::SqlType();
    const bool fixed = type == adChar || type == adWChar;
    const char* name = fixed ? (wide ? "nchar" : "char") : (wide ? "nvarchar" : "varchar");
    const bool max = !fixed && size > (wide ? 4000 : 8000);
    return tv::ado::DeclaredSqlType(QString::fromLatin1(name), max ? -2 : static_cast<int>(size), 0);
}
} // namespace

std::vector<tv::ado::SqlType> _Command::InputTypes() const
{
    std::vector<tv::ado::SqlType> types;
    for (const _ParameterPtr& p : m_parameters->Items()) {
        if (!IsInput(*p))
            continue;
        types.push_back(HasDecimalShape(*p) ? tv::ado::DecimalType(p->GetPrecision(), p->GetNumericScale()) : DeclaredTextType(*p));
    }
    return types;
}

_RecordsetPtr _Command::Execute(_variant_t* recordsAffected, const _variant_t* parameters, long)
{
    if (!m_connection || m_connection->GetState() == adStateClosed)
        tv::ado::Raise(AdoHr::InvalidConnection,
                       QStringLiteral("The connection cannot be used to perform this operation. It is either closed or invalid in this context."), kCmdSource);
    std::vector<_variant_t> inputs;
    std::vector<tv::ado::SqlType> declared;
    if (parameters && parameters->vt != VT_ERROR && parameters->vt != VT_EMPTY) {
        inputs.push_back(*parameters);
    } else {
        inputs = InputValues();
        declared = InputTypes();
    }
    tv::ado::ExecResult r;
    if (m_type == adCmdStoredProc) {
        const tv::ado::StoredProcedure* proc = tv::ado::FindProcedure(m_text);
        if (proc)
            r = (*proc)(*m_connection, inputs);
        else if (m_text.contains(u'('))
            r = m_connection->Run(m_text, inputs, m_timeout, declared);  // "name (arguments)": a call with its arguments in the text
        else
            tv::ado::CommandError(QStringLiteral("Could not find stored procedure '%1'.").arg(m_text.trimmed()));
    } else {
        QString sql = m_text;
        if (m_type == adCmdTable)
            sql = QStringLiteral("SELECT * FROM ") + m_text.trimmed();
        r = m_connection->Run(sql, inputs, m_timeout, declared);
    }
    if (recordsAffected)
        *recordsAffected = _variant_t(static_cast<long>(r.affected));
    _RecordsetPtr rs(std::make_shared<_Recordset>());
    if (!r.rows)
        return rs;
    const bool client = m_connection->GetCursorLocation() == adUseClient;
    rs->Attach(std::move(r), m_connection, m_text, inputs, client ? adOpenStatic : adOpenForwardOnly, adLockReadOnly, m_connection->GetCursorLocation(),
               adOptionUnspecified, declared);
    return rs;
}

// ---- later result sets of a batch (the recordset keeps them from Attach) ----

_RecordsetPtr _Recordset::NextRecordset(_variant_t* recordsAffected)
{
    if (recordsAffected)
        *recordsAffected = _variant_t(-1L);
    if (!m_nextResult)
        return _RecordsetPtr();
    if (m_fetch)
        m_fetch->Wait();  // the session reads this result to its end before the next one
    tv::ado::ExecResult next = std::move(*m_nextResult);
    m_nextResult.reset();
    _RecordsetPtr rs(std::make_shared<_Recordset>());
    rs->Attach(std::move(next), m_connection, m_source, {}, m_cursorType, m_lockType, m_cursorLocation);
    return rs;
}
