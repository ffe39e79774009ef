// The list mixins (see InitList.h).
#include "tvframelib/lists/InitList.h"

#include "tvframelib/data/TVSession.h"

// Holds the settings of a list and the values collected from its selection columns, apart from the
// control itself. InitSelected creates one string list per selection column along with the
// matching column indexes, SetInitSelected then fills in those indexes, and the getters read both
// with range checks. The lists are owned here, so a pointer from GetSelList dies with the next
// rebuild or DeleteSelections.
CInitList::CInitList() : m_strFooterLeft(CTVSession::m_strLogo) {}

CInitList::~CInitList() = default;

CInitList& CInitList::operator=(const CInitList& other)
{
    if (this == &other)
        return *this;
    m_strHeaderCaption = other.m_strHeaderCaption;
    m_strHeaderLeft = other.m_strHeaderLeft;
    m_strFooterLeft = other.m_strFooterLeft;
    m_bCheckMarks = other.m_bCheckMarks;
    m_bSingleSel = other.m_bSingleSel;
    m_strSeparator = other.m_strSeparator;
    m_bResortAfterSave = other.m_bResortAfterSave;
    m_bAllowSelStore = other.m_bAllowSelStore;
    m_strInitSel = other.m_strInitSel;
    m_nStatusLabelId = other.m_nStatusLabelId;
    m_Columns = other.m_Columns;
    // Must precede the loop: SetInitSelected ignores an index beyond the array that this call
    // sizes.
    InitSelected(static_cast<unsigned>(other.m_nSelCols));
    for (int i = 0; i < other.m_nSelCols; ++i)
        SetInitSelected(static_cast<unsigned>(i), other.GetColNum(i));
    return *this;
}

void CInitList::SetInitMode(int singleSel, int checkMarks)
{
    m_bSingleSel = singleSel;
    // With singleSel 0 the checkMarks argument is ignored, so SetInitMode(0, 0) still stores 1.
    m_bCheckMarks = singleSel ? checkMarks : 1;
}

void CInitList::InitSelected(unsigned count)
{
    if (count == 0)
        return;
    m_pSelLists.clear();
    for (unsigned i = 0; i < count; ++i)
        m_pSelLists.push_back(std::make_unique<CStringList>());
    m_pSelCols.assign(count, 0);
    m_nSelCols = static_cast<int>(count);
}

unsigned CInitList::InitSelectedV(unsigned count, const std::vector<int>& columns)
{
    // With storing disallowed, an existing store may still be rebuilt, but a first one is not
    // created.
    if (count == 0 || (!m_bAllowSelStore && m_pSelLists.empty()))
        return 0;
    InitSelected(count);
    // Surplus columns are dropped and unset ones stay at list column 0: count 3 with {4, 7} gives
    // 4, 7, 0.
    for (unsigned i = 0; i < count && i < columns.size(); ++i)
        m_pSelCols[i] = columns[i];
    return count;
}

void CInitList::SetInitSelected(unsigned selCol, int listCol)
{
    if (selCol < m_pSelCols.size())
        m_pSelCols[selCol] = listCol;
}

int CInitList::GetColNum(int selCol) const
{
    return selCol >= 0 && selCol < m_nSelCols && static_cast<size_t>(selCol) < m_pSelCols.size()
               ? m_pSelCols[static_cast<size_t>(selCol)]
               : -1;
}

CStringList* CInitList::GetSelList(int selCol) const
{
    return selCol >= 0 && static_cast<size_t>(selCol) < m_pSelLists.size() ? m_pSelLists[static_cast<size_t>(selCol)].get()
                                                                             : nullptr;
}

int CInitList::CountSelRows() const
{
    const CStringList* first = GetSelList(0);
    // The first selection column alone determines the row count.
    return first ? static_cast<int>(first->GetCount()) : 0;
}

CString CInitList::GetSelected(int selCol, int row) const
{
    const CStringList* list = GetSelList(selCol);
    if (!list || row < 0 || row >= list->GetCount())
        return CString();
    // FindIndex walks the linked list from its head, so reading every row this way costs quadratic
    // time.
    return list->GetAt(list->FindIndex(row));
}

void CInitList::DeleteSelections()
{
    // The column indexes and m_nSelCols stay, so CountSelCols keeps its value while GetSelList
    // returns null and CountSelRows 0.
    m_pSelLists.clear();
}

CADOInitList& CADOInitList::operator=(const CADOInitList& other)
{
    if (this == &other)
        return *this;
    // The base assignment also rebuilds the selection store, leaving it empty of values.
    CInitList::operator=(other);
    m_strDefTable = other.m_strDefTable;
    m_strDefSQL = other.m_strDefSQL;
    m_nKeyType = other.m_nKeyType;
    m_nOrderFields = other.m_nOrderFields;
    return *this;
}
