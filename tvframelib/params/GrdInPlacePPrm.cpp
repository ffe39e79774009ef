// The search-key parameter panel (see GrdInPlacePPrm.h).
#include "tvframelib/params/GrdInPlacePPrm.h"

#include "tvframelib/controls/ControlMessages.h"
#include "tvframelib/core/StringEx.h"
#include "tvframelib/data/GenData.h"
#include "tvframelib/lists/XListCtrl.h"

#include "platform/mfc/MsgBox.h"

#include <cstdlib>

namespace {

// Builds a one-row panel of lookup edits from a search group's keys and fields, and hands back one
// value per key. Init reads the keys into m_arrKeys, and RelateControls then gives each field of a
// visible key the next control number, which the two maps and m_strKeys record. OnInitDialog lays
// the controls out, fills them and puts the focus in the first enabled one. From there
// CtrlLostFocus and EnableKey open the keys in turn until OnOK copies the texts back. The stored
// default of a key doubles as its result, so callers read the same place whether or not the key
// had a control.
const UINT kControlIds[CGrdInPlacePPrm::kControls] = {IDC_GRD_PPRM_0, IDC_GRD_PPRM_1, IDC_GRD_PPRM_2, IDC_GRD_PPRM_3,
                                                      IDC_GRD_PPRM_4, IDC_GRD_PPRM_5, IDC_GRD_PPRM_6, IDC_GRD_PPRM_7,
                                                      IDC_GRD_PPRM_8, IDC_GRD_PPRM_9};
// Gap between the fields of two keys.
constexpr int kKeyGap = 5;

// The order of these rows becomes the order of m_arrKeys, and with it the control numbers, the
// left-to-right layout and the order in which keys open.
const char* const kKeysSql =
    "SELECT K.* FROM dbo.PP_SEARCH_GROUP G JOIN dbo.PP_SEARCH_KEY K ON (G.KPP_SEARCH_GROUP = K.KPP_SEARCH_GROUP) "
    "WHERE G.KPP_SEARCH_GROUP = ? ORDER BY KEY_ORDER";
// The field named like its key is fetched even when it is not visible, because the key's value is
// read from and written to that field's control.
const char* const kFieldsSql =
    "SELECT * FROM dbo.PP_SEARCH_FIELD WHERE KPP_SEARCH_KEY = ? AND KPP_SEARCH_GROUP = ? "
    "AND (FL_VISIBLE = '1' OR KPP_SEARCH_KEY = KPP_SEARCH_FIELD) ORDER BY FL_VISIBLE, FIELD_ORDER ";

// Opens `sql` with bound `values` on a data object of `connection`; FALSE (reported by the data
// object) when it does not open.
BOOL OpenBound(CGenData& data, const _ConnectionPtr& connection, const char* sql, const std::vector<_variant_t>& values)
{
    data.SetConnectionPtr(connection);
    try {
        _RecordsetPtr rows;
        rows.CreateInstance();
        rows->PutCursorLocation(adUseClient);
        rows->Open(_variant_t(QString::fromUtf8(sql)), connection, adOpenKeyset, adLockReadOnly, adCmdText, values);
        data.SetRecordsetPtr(rows, TRUE);
        return TRUE;
    } catch (const _com_error& e) {
        data.ADOError(CString(sql), CString("Open"), &e);
        return FALSE;
    }
}

} // namespace

// The copy constructor runs through here too, so a member added to the struct must also be copied
// here or it is lost when m_arrKeys takes a record.
CGrdInPlacePPrm::REC_KEYSTRUCT& CGrdInPlacePPrm::REC_KEYSTRUCT::operator=(const REC_KEYSTRUCT& other)
{
    // Without this test a self-assignment would empty lstFields before copying from it.
    if (this == &other)
        return *this;
    strKey = other.strKey;
    strDefValue = other.strDefValue;
    bEditable = other.bEditable;
    bVisible = other.bVisible;
    lstFields.RemoveAll();
    for (POSITION pos = other.lstFields.GetHeadPosition(); pos;)
        lstFields.AddTail(other.lstFields.GetNext(pos));
    lstWidths = other.lstWidths;
    return *this;
}

IMPLEMENT_DYNAMIC(CGrdInPlacePPrm, CGrdInPlacePrm)

BEGIN_MESSAGE_MAP(CGrdInPlacePPrm, CGrdInPlacePrm)
    ON_CONTROL_RANGE(EN_SETFOCUS, IDC_GRD_PPRM_1, IDC_GRD_PPRM_9, OnSetFocus)
    ON_CONTROL_RANGE(EN_SETFOCUS, IDC_GRD_PPRM_7, IDC_GRD_PPRM_8, OnSetFocus)
    ON_CONTROL_RANGE(EN_SETFOCUS, IDC_GRD_PPRM_0, IDC_GRD_PPRM_0, OnSetFocus)
END_MESSAGE_MAP()

CGrdInPlacePPrm::CGrdInPlacePPrm(CWnd* list) : CGrdInPlacePrm(list, IDD_GRD_PPRM)
{
    // The template has none of the base editor's code, description and third edits. This flag
    // makes the base skip subclassing, filling and placing them.
    m_bNoCtrls = TRUE;
}

CGrdInPlacePPrm::~CGrdInPlacePPrm()
{
    m_pPrmConnection = nullptr;
}

void CGrdInPlacePPrm::DoDataExchange(CDataExchange* dx)
{
    CGrdInPlacePrm::DoDataExchange(dx);
    // Data exchange can run more than once for a window, and a control that is already subclassed
    // must not be subclassed again.
    for (int i = 0; i < kControls; ++i)
        if (!m_ctl[i].GetSafeHwnd())
            m_ctl[i].SubclassDlgItem(kControlIds[i], this);
}

// ---- loading -----------------------------------------------------------------------------------

BOOL CGrdInPlacePPrm::Init()
{
    // OnInitDialog calls Init twice, so a first success has to make the second call do nothing.
    if (m_bLoaded || m_strGroup.IsEmpty())
        return FALSE;
    if (!LoadParameters(m_strGroup))
        return FALSE;
    // Control numbers can be given out only once the keys are complete, whether they came from the
    // database or were added by the caller.
    RelateControls();
    m_bLoaded = TRUE;
    return TRUE;
}

CString CGrdInPlacePPrm::TranslateDefValue(CString value)
{
    // A longer value still has at least one character after its mark is cut off, so reading
    // value[0] below stays in range.
    if (value.GetLength() < 2)
        return value;
    // "@@x" loses one mark and stays "@x". For "@x" the parameter's value replaces the name, and
    // because the "#" test comes afterwards, a parameter holding "#cmd" is passed on to
    // TranslateCommand as "cmd".
    if (value[0] == u'@') {
        value = value.Mid(1);
        if (value[0] != u'@') {
            CGenData data;
            data.SetConnectionPtr(m_pPrmConnection);
            CString parameter;
            // Only an answer of 0 replaces the name; any other answer, or no connection, leaves
            // the name without its "@" as the value.
            if (m_pPrmConnection && data.GetFromSTDParam(value, parameter) == 0)
                value = parameter;
        }
    }
    if (value.GetLength() >= 2 && value[0] == u'#') {
        value = value.Mid(1);
        if (value[0] != u'#')
            value = TranslateCommand(value);
    }
    return value;
}

BOOL CGrdInPlacePPrm::LoadParameters(const CString& group)
{
    if (!m_pPrmConnection)
        return OnMissingParameters();
    CGenData keys;
    // A failed query and a group without keys are handled alike: OnMissingParameters decides
    // whether keys added by the caller are enough.
    if (!OpenBound(keys, m_pPrmConnection, kKeysSql, {_variant_t(group)}) || keys.ADOIsEOF()) {
        keys.ADOCloseRecordset();
        return OnMissingParameters();
    }
    // Clearing waits until the query has delivered a row, so keys from AddKey or AddKeyInfo
    // survive a failed load but are replaced by a successful one.
    m_arrKeys.clear();
    m_mapFieldIndex.clear();
    m_mapIndexField.clear();
    for (; !keys.ADOIsEOF(); keys.ADOMoveNext()) {
        REC_KEYSTRUCT key;
        key.strKey = keys.GetStrField(CString("KPP_SEARCH_KEY"));
        key.bVisible = keys.GetBoolField(CString("FL_VISIBLE"));
        // An invisible key is never editable, whatever its row says, since the user has no field
        // to enter it in.
        key.bEditable = key.bVisible ? keys.GetBoolField(CString("FL_EDITABLE")) : FALSE;
        // Trailing blanks go before translation, otherwise they would become part of the parameter
        // name or the command.
        key.strDefValue = TranslateDefValue(keys.GetStrField(CString("DEF_VALUE")).TrimRight());
        if (key.bVisible) {
            CGenData fields;
            if (OpenBound(fields, m_pPrmConnection, kFieldsSql, {_variant_t(key.strKey), _variant_t(group)})) {
                for (; !fields.ADOIsEOF(); fields.ADOMoveNext()) {
                    key.lstFields.AddTail(fields.GetStrField(CString("KPP_SEARCH_FIELD")));
                    // A field that is fetched only because it is named like its key gets width 0:
                    // it has a control to hold the value but takes no room in the row. The width
                    // is pushed for each field so that both lists stay in step.
                    const bool shown = fields.GetStrField(CString("FL_VISIBLE")) == CString("1");
                    key.lstWidths.push_back(shown ? fields.GetIntField(CString("WIDTH")) : 0);
                }
                fields.ADOCloseRecordset();
            }
        }
        m_arrKeys.push_back(key);
    }
    keys.ADOCloseRecordset();
    return TRUE;
}

// Numbers run on across keys while `position` restarts with each one. If K1 has fields K1 and N1,
// and K2 has field K2, they get controls 0, 1 and 2, and N1 is at position 1 in its key's widths.
void CGrdInPlacePPrm::RelateControls()
{
    int index = 0;
    for (const REC_KEYSTRUCT& key : m_arrKeys) {
        if (!key.bVisible)
            continue;
        int position = 0;
        for (POSITION pos = key.lstFields.GetHeadPosition(); pos; ++position) {
            const CString field = key.lstFields.GetNext(pos);
            if (index >= kControls)
                return;
            m_mapFieldIndex[field] = index;
            m_mapIndexField[index] = field;
            m_strKeys[index] = key.strKey;
            if (key.bEditable) {
                // The first field of an editable key with a non-zero width is kept; leaving it
                // backwards closes the panel.
                if (m_strFirstField.IsEmpty() && key.lstWidths[static_cast<size_t>(position)] != 0)
                    m_strFirstField = field;
                // Overwritten by each editable key in turn, so it ends as the last one that
                // received a control; leaving that key forwards closes the panel.
                m_strLastKey = key.strKey;
            }
            ++index;
        }
    }
}

void CGrdInPlacePPrm::AddKeyInfo(CString key, CString defValue, BOOL visible, BOOL editable, CString fields, CString widths)
{
    REC_KEYSTRUCT rec;
    rec.strKey = key;
    rec.strDefValue = defValue;
    rec.bVisible = visible;
    rec.bEditable = editable;
    CStringEx::GetKoma(fields, rec.lstFields, CString(","));
    CStringList widthTexts;
    CStringEx::GetKoma(widths, widthTexts, CString(","));
    // atoi turns a text that is not a number into 0, which makes the field one without room.
    for (POSITION pos = widthTexts.GetHeadPosition(); pos;)
        rec.lstWidths.push_back(std::atoi(widthTexts.GetNext(pos).qt().toLatin1().constData()));
    // Makes both lists equally long, as RelateControls and RedrawControls index the widths by
    // field position. Fields "A,B,C" with widths "40,60" end as 40, 60, 0, and surplus widths are
    // dropped.
    rec.lstWidths.resize(static_cast<size_t>(rec.lstFields.GetCount()), 0);
    m_arrKeys.push_back(rec);
}

// ---- key access ----------------------------------------------------------------------------------

int CGrdInPlacePPrm::GetKeyIndex(const CString& key) const
{
    // Keys are few, so a linear search does; with duplicate names the first one is found.
    for (size_t i = 0; i < m_arrKeys.size(); ++i)
        if (m_arrKeys[i].strKey == key)
            return static_cast<int>(i);
    return -1;
}

BOOL CGrdInPlacePPrm::IsKeyEnabled(const CString& key) const
{
    const int i = GetKeyIndex(key);
    return i >= 0 ? m_arrKeys[static_cast<size_t>(i)].bEditable : FALSE;
}

BOOL CGrdInPlacePPrm::IsKeyVisible(const CString& key) const
{
    const int i = GetKeyIndex(key);
    return i >= 0 ? m_arrKeys[static_cast<size_t>(i)].bVisible : FALSE;
}

void CGrdInPlacePPrm::SetKeyEnabled(const CString& key, BOOL enabled)
{
    const int i = GetKeyIndex(key);
    // Only the stored flag changes here. The windows follow at the next EnableKey or
    // RedrawControls.
    if (i >= 0)
        m_arrKeys[static_cast<size_t>(i)].bEditable = enabled;
}

CString CGrdInPlacePPrm::GetDefValue(const CString& key) const
{
    const int i = GetKeyIndex(key);
    return i >= 0 ? m_arrKeys[static_cast<size_t>(i)].strDefValue : CString();
}

void CGrdInPlacePPrm::SetDefValue(const CString& key, const CString& value)
{
    const int i = GetKeyIndex(key);
    if (i >= 0)
        m_arrKeys[static_cast<size_t>(i)].strDefValue = value;
}

CGrdLookupEdit* CGrdInPlacePPrm::GetCtl(int index)
{
    // Turns the -1 of an unknown field into null, which the overload taking a field name relies
    // on.
    return index >= 0 && index < kControls ? &m_ctl[index] : nullptr;
}

CGrdLookupEdit* CGrdInPlacePPrm::GetCtl(const CString& field)
{
    return GetCtl(GetFieldIndex(field));
}

int CGrdInPlacePPrm::GetCtlIndex(CWnd* control) const
{
    const HWND window = control ? control->GetSafeHwnd() : nullptr;
    // The loop needs a real window: a null handle would match the first control that has not been
    // created yet.
    for (int i = 0; window && i < kControls; ++i)
        if (m_ctl[i].GetSafeHwnd() == window)
            return i;
    return -1;
}

CString CGrdInPlacePPrm::GetKey(int index) const
{
    return index >= 0 && index < kControls ? m_strKeys[index] : CString();
}

CString CGrdInPlacePPrm::GetField(int index) const
{
    const auto it = m_mapIndexField.find(index);
    return it == m_mapIndexField.end() ? CString() : it->second;
}

int CGrdInPlacePPrm::GetFieldIndex(const CString& field) const
{
    const auto it = m_mapFieldIndex.find(field);
    return it == m_mapFieldIndex.end() ? -1 : it->second;
}

int CGrdInPlacePPrm::GetFieldWidth(const CString& field) const
{
    // Goes from field to control number to key, so an unknown field, or one beyond the last
    // control, has width 0 and counts as not enabled.
    const int keyIndex = GetKeyIndex(GetKey(GetFieldIndex(field)));
    if (keyIndex < 0)
        return 0;
    const REC_KEYSTRUCT& key = m_arrKeys[static_cast<size_t>(keyIndex)];
    int width = 0;
    size_t position = 0;
    for (POSITION pos = key.lstFields.GetHeadPosition(); pos; ++position)
        if (key.lstFields.GetNext(pos) == field && position < key.lstWidths.size())
            width = key.lstWidths[position];
    return width;
}

// ---- values ----------------------------------------------------------------------------------------

void CGrdInPlacePPrm::SetCtrlData(const CString& value)
{
    // Before loading, the key may not exist yet. The code waits in m_strKod, and OnInitDialog
    // makes it the key's default.
    if (m_bLoaded)
        SetCtrlData(m_strDefKodField, value);
    else
        m_strKod = value;
}

void CGrdInPlacePPrm::SetCtrlData(const CString& key, const CString& value)
{
    const int i = GetKeyIndex(key);
    if (i < 0)
        return;
    // The window is written only while the controls still hold the values; the stored value is
    // updated in either case.
    if (m_bLoaded && !m_bValuesTaken) {
        CGrdLookupEdit* own = GetCtl(key);
        if (own && own->GetSafeHwnd())
            own->SetWindowTextA(value);
    }
    m_arrKeys[static_cast<size_t>(i)].strDefValue = value;
}

CString CGrdInPlacePPrm::GetCtrlData(CString key)
{
    // Until OK has run, each call reads the controls again, so the caller sees what is typed at
    // that moment.
    if (!m_bValuesTaken)
        GetAllValues();
    return GetDefValue(key);
}

void CGrdInPlacePPrm::GetAllValues()
{
    for (REC_KEYSTRUCT& key : m_arrKeys) {
        // The key's name is used as a field name to find its control. A key without one is skipped
        // and keeps its stored value.
        CGrdLookupEdit* own = GetCtl(key.strKey);
        if (own && own->GetSafeHwnd())
            own->GetWindowTextA(key.strDefValue);
    }
}

void CGrdInPlacePPrm::InitDefValues()
{
    for (const REC_KEYSTRUCT& key : m_arrKeys) {
        if (!key.bVisible)
            continue;
        CGrdLookupEdit* own = GetCtl(key.strKey);
        if (own && own->GetSafeHwnd())
            own->SetWindowTextA(key.strDefValue);
    }
}

// ---- the panel -----------------------------------------------------------------------------------------

void CGrdInPlacePPrm::RedrawControls()
{
    CRect window;
    GetWindowRect(&window);
    int x = 0;
    int placed = 0;
    for (const REC_KEYSTRUCT& key : m_arrKeys) {
        if (!key.bVisible)
            continue;
        if (x != 0)
            x += kKeyGap;
        // Starts anew for each key, so the previous and next links join fields of one key only.
        CGrdLookupEdit* previous = nullptr;
        size_t position = 0;
        for (POSITION pos = key.lstFields.GetHeadPosition(); pos; ++position) {
            const CString field = key.lstFields.GetNext(pos);
            CGrdLookupEdit* control = GetCtl(field);
            if (!control || !control->GetSafeHwnd())
                continue;
            const int width = key.lstWidths[position];
            control->MoveWindow(x, 0, width, window.Height() - 1, TRUE);
            control->EnableWindow(key.bEditable);
            // Once a field has a successor in its key it gets m_bEmptyValid TRUE; the last field
            // of each key keeps FALSE.
            if (previous) {
                previous->m_pNextCtrl = control;
                previous->m_bEmptyValid = TRUE;
            }
            control->m_pPrevCtrl = previous;
            control->m_pNextCtrl = nullptr;
            control->m_bEmptyValid = FALSE;
            previous = control;
            x += width;
            ++placed;
        }
    }
    SetWindowPos(nullptr, 0, 0, x, window.Height(), SWP_NOZORDER | SWP_NOMOVE);
    // Controls were numbered in the same order as this loop places them, so `placed` is also the
    // index of the first unused one. The rest are hidden and taken out of the tab order.
    for (int i = placed; i < kControls; ++i) {
        if (!m_ctl[i].GetSafeHwnd())
            continue;
        m_ctl[i].ModifyStyle(WS_VISIBLE | WS_TABSTOP, WS_DISABLED);
        m_ctl[i].ShowWindow(SW_HIDE);
    }
}

void CGrdInPlacePPrm::EnableKey(const CString& key)
{
    // With keys A (controls 0 and 1), B (2) and C (3), EnableKey(B) opens 0 to 2 and closes 3. A
    // key that has no control is never met, so then each editable field with a width opens.
    bool met = false;
    for (int i = 0; i < kControls; ++i) {
        const CString field = GetField(i);
        if (field.IsEmpty() || !m_ctl[i].GetSafeHwnd())
            continue;
        const CString own = GetKey(i);
        const bool isGiven = own == key;
        // The test on isGiven keeps the second and later fields of the given key open after its
        // first one has set `met`.
        const bool open = (isGiven || !met) && IsKeyEnabled(own) && GetFieldWidth(field) != 0;
        if (isGiven)
            met = true;
        m_ctl[i].EnableWindow(open ? TRUE : FALSE);
    }
}

void CGrdInPlacePPrm::OnSetFocus(UINT id)
{
    CWnd* focus = GetDlgItem(static_cast<int>(id));
    const int index = GetCtlIndex(focus);
    // Going back to an earlier key closes the keys after it again, so they have to be passed
    // through in order once more.
    if (index >= 0 && !GetField(index).IsEmpty() && m_ctl[index].IsWindowVisible())
        EnableKey(GetKey(index));
}

BOOL CGrdInPlacePPrm::OnInitDialog()
{
    Init();
    CGrdInPlacePrm::OnInitDialog();
    // The list hands its connection over in its answer to the window notice, after the first try.
    if (!m_bLoaded)
        Init();
    if (!m_bLoaded) {
        CString text("Δεν έχει οριστεί το γκρουπ παραμέτρων '");
        text += m_strGroup;
        text += CString("'");
        MessageBox(text.GetString(), nullptr, MB_OK);
        SendMessage(WM_COMMAND, IDCANCEL, 0);
        return FALSE;
    }
    // A code handed in by the caller takes the place of the key's default; a blank one leaves the
    // translated default in force.
    const CString handedIn = CString(m_strKod).TrimRight();
    if (!handedIn.IsEmpty())
        SetDefValue(m_strDefKodField, handedIn);
    InitControls();
    RedrawControls();
    InitDefValues();
    for (int i = 0; i < kControls; ++i) {
        // RedrawControls has enabled the fields of all editable keys; EnableKey then closes those
        // after the first. FALSE tells the dialog code that the focus has been set here.
        if (!GetField(i).IsEmpty() && m_ctl[i].GetSafeHwnd() && m_ctl[i].IsWindowEnabled()) {
            m_ctl[i].SetFocus();
            EnableKey(GetKey(i));
            return FALSE;
        }
    }
    // With nothing to enter, the panel accepts the defaults at once.
    SendMessage(WM_COMMAND, IDOK, 0);
    return FALSE;
}

void CGrdInPlacePPrm::OnOK()
{
    // The texts are read while the controls still exist. The flag set at the end makes later
    // GetCtrlData calls use the stored values.
    GetAllValues();
    CMDIDialog::OnOK();
    m_bValuesTaken = TRUE;
}

BOOL CGrdInPlacePPrm::CtrlLostFocus(CWnd* control, BOOL forward)
{
    if (m_bClosing)
        return FALSE;
    m_bForward = forward;
    // The list is asked before the panel's own hook, and its refusal stops everything else,
    // including closing.
    if (m_pList && !AskList(control, forward))
        return FALSE;
    const int index = GetCtlIndex(control);
    const CString key = GetKey(index);
    const CString field = GetField(index);
    // Leaving the panel backwards closes it with OK and does not ask the hook for the key.
    if (!forward && !field.IsEmpty() && field == m_strFirstField) {
        SendMessage(WM_COMMAND, IDOK, 0);
        return FALSE;
    }
    const BOOL answer = CtrlLostFocus(key, forward, field);
    if (!answer || !forward)
        return answer;
    if (key == m_strLastKey) {
        SendMessage(WM_COMMAND, IDOK, 0);
        return answer;
    }
    const int keyIndex = GetKeyIndex(key);
    // The following key is opened here because its fields were closed until now and could not take
    // the focus.
    if (keyIndex >= 0 && static_cast<size_t>(keyIndex) + 1 < m_arrKeys.size())
        EnableKey(m_arrKeys[static_cast<size_t>(keyIndex) + 1].strKey);
    return answer;
}

// ---- the search panel --------------------------------------------------------------------------------

void CGrdInPlacePPrm::MoveDownLeft(CWnd* window)
{
    CRect r;
    window->GetWindowRect(&r);
    // These are screen coordinates. A window with left 100 and bottom 600 gives a cell from
    // 102,580 to 602,590. Setting m_rcFrame as well makes AlignCtrl measure against this window
    // instead of a list column.
    m_rcCell = CRect(r.left + 2, r.bottom - 20, r.left + 502, r.bottom - 10);
    m_rcFrame = r;
}

BOOL CGrdInPlacePPrm::Search(CXListCtrl* list, CWnd* statusWindow)
{
    // Gives the panel the base editor's default width at first; RedrawControls then fits it to the
    // fields.
    m_bCellWidth = FALSE;
    m_bSearch = TRUE;
    MoveDownLeft(list);
    if (statusWindow)
        AddMsgRedirect(WM_SETSTATUSMSG, statusWindow->GetSafeHwnd());
    return DoModal() == IDOK;
}
