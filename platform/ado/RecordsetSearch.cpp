// Filter and Find of the client cursor: criteria evaluated on the typed values of the stored rows.
#include "platform/ado/Ado.h"
#include "platform/ado/Criteria.h"

namespace {

[[noreturn]] void NoStartRow()
{
    tv::ado::Raise(AdoHr::NoCurrentRecord,
                   QStringLiteral("Either BOF or EOF is True, or the current record has been deleted. Requested operation requires a current record."));
}

} // namespace

bool _Recordset::RowMatches(const tv::ado::Criteria& criteria, long row) const
{
    const tv::ado::RowStore& store = *m_store;
    return criteria.Matches([&store, row](const QString& name) -> _variant_t {
        for (long c = 0; c < store.Width(); ++c) {
            if (store.columns[static_cast<size_t>(c)].name.compare(name, Qt::CaseInsensitive) == 0)
                return store.At(row, c);
        }
        tv::ado::Raise(AdoHr::ItemNotFound, QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal."));
    });
}

void _Recordset::PutFilter(const _bstr_t& criteria)
{
    RequireScrollable("filtering");
    const QString text = criteria.qt().trimmed();
    auto parsed = std::make_shared<const tv::ado::Criteria>(tv::ado::Criteria::Parse(text));
    const QString previousText = m_filter;
    auto previous = m_filterCriteria;
    m_filter = text;
    m_filterCriteria = parsed;
    try {
        ApplySort();  // rebuilds the view through the filter, in the sort order
    } catch (...) {
        m_filter = previousText;
        m_filterCriteria = previous;
        ApplySort();
        throw;
    }
}

HRESULT _Recordset::Find(const _bstr_t& criteria, long skipRecords, SearchDirectionEnum direction, const _variant_t& start)
{
    RequireScrollable("searching");
    const tv::ado::Criteria parsed = tv::ado::Criteria::Parse(criteria.qt());
    if (!parsed.IsSingleClause())
        tv::ado::Raise(AdoHr::InvalidArgument,
                       QStringLiteral("Arguments are of the wrong type, are out of acceptable range, or are in conflict with one another."));
    if (direction != adSearchForward && direction != adSearchBackward)
        tv::ado::Raise(AdoHr::InvalidArgument, QStringLiteral("Arguments are of the wrong type, are out of acceptable range, or are in conflict with one another."));
    long from = m_pos;
    if (start.vt != VT_ERROR && start.vt != VT_EMPTY && !(start.vt == VT_BSTR && start.BstrText().isEmpty())) {
        const long keep = m_pos;
        PutBookmark(start);
        from = m_pos;
        m_pos = keep;
    } else if (m_pos < 0 || m_pos >= ViewSize()) {
        NoStartRow();
    }
    const long step = direction == adSearchForward ? 1 : -1;
    for (long i = from + step * skipRecords; i >= 0 && i < ViewSize(); i += step) {
        if (RowMatches(parsed, m_view[static_cast<size_t>(i)])) {
            m_pos = i;
            return S_OK;
        }
    }
    m_pos = direction == adSearchForward ? ViewSize() : -1;
    return S_OK;
}
