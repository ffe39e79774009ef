// The date, period, hour, code and yes/no checks of form fields.
#include "tvframelib/params/CommonFunctions.h"

#include "tvframelib/controls/CatalogueText.h"
#include "tvframelib/controls/XDateTimeCtrl.h"
#include "tvframelib/controls/XEdit.h"
#include "tvframelib/controls/XToolBar.h"
#include "tvframelib/core/GRDate.h"
#include "tvframelib/core/StringEx.h"
#include "tvframelib/data/ADOCommand.h"
#include "tvframelib/data/TVSession.h"
#include "tvframelib/params/GetPrmCtrl.h"

#include "platform/mfc/MsgBox.h"

namespace {

// Takes just the prompt of the catalogue message; the button set and icon stay with the caller
// that shows it.
CString Message(UINT number, const char* defaultText)
{
    return tv::controls::CatalogueMessage(number, CString(defaultText)).strPrompt;
}

CString DateInvalidText() { return Message(30, "Η ημερομηνία δεν είναι έγκυρη."); }
CString NotAcceptedText() { return Message(45, "Μη αποδεκτή τιμή για το πεδίο !"); }
CString FromAfterToText() { return Message(29, "Η ημερομηνία ΑΠΟ πρέπει να είναι μικρότερη από την ημερομηνία ΕΩΣ."); }
CString HourInvalidText() { return Message(186, "Η ώρα δεν είναι έγκυρη."); }
// A set of letters, not a word: GetYesNoEx looks up the first character of the answer in it, so a
// catalogue text put here must list each accepted letter in both cases.
CString YesLetters() { return Message(60, "ΝνNn"); }
CString NoLetters() { return Message(62, "ΟοOo"); }

CString TextOf(CXEdit* edit)
{
    CString text;
    edit->GetWindowText(text);
    return text;
}

// Focus back on the control, then the box; always FALSE.
BOOL Refuse(CWnd* edit, const CString& text, UINT icon = MB_ICONEXCLAMATION)
{
    // A control without a window still gets the box, just no focus. The fixed FALSE lets a check
    // end with "return Refuse(...)".
    if (edit && edit->GetSafeHwnd())
        edit->SetFocus();
    AfxMessageBox(text, MB_OK | icon);
    return FALSE;
}

// Removes spaces at any position, not just at the ends, so " 3/2024" becomes "3/2024" and
// positions counted from the left shift with it.
CString WithoutBlanks(const CString& text)
{
    CString out = text;
    out.Replace(CString(" "), CString());
    return out;
}

// Empty text counts as not digits. Signs, points and inner spaces fail too, so atoi and atol in
// the callers see plain digits.
bool IsDigits(const CString& text)
{
    if (text.IsEmpty())
        return false;
    for (int i = 0; i < text.GetLength(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
    }
    return true;
}

SYSTEMTIME DateOfText(const CString& text)
{
    SYSTEMTIME date = CGRDate::CTOD(text);
    CGRDate::MakeDate(date);
    return date;
}

CString Shown(const SYSTEMTIME& date)
{
    return CGRDate().DTOC(date, 0);
}

} // namespace

CCommonFunctions::~CCommonFunctions()
{
    m_pConnection.Release();
}

void CCommonFunctions::SetConnectionPtr(_ConnectionPtr connection)
{
    // m_Data gets the same connection because DateParam and CheckFiscalYear read their parameters
    // through it; set the connection before calling the fiscal year checks.
    m_pConnection = connection;
    m_Data.SetConnectionPtr(connection);
}

// ---- dates and periods ----------------------------------------------------------------------------------

BOOL CCommonFunctions::CheckDateControl(CXEdit* edit, BOOL emptyAllowed)
{
    if (CGRDate::IsValidDate(TextOf(edit), emptyAllowed))
        return TRUE;
    edit->SetFocus();
    // With emptyAllowed the bad text is cleared, leaving the field in a state that may pass;
    // otherwise it stays for the user to correct.
    if (emptyAllowed)
        edit->SetWindowTextA(CString());
    return Refuse(edit, DateInvalidText());
}

namespace {
// What a picker's GetTime answers when it shows a date.
constexpr DWORD kPickerHasDate = 0;
} // namespace

BOOL CCommonFunctions::CheckDateControl(CXDateTimeCtrl* picker, BOOL emptyAllowed)
{
    SYSTEMTIME date{};
    // A picker counts as blank when GetTime answers anything but 0 or when the year is 0. A blank
    // one passes or fails by emptyAllowed alone, while a shown date must be valid.
    const bool shown = picker->GetTime(&date) == kPickerHasDate && date.wYear != 0;
    if (shown ? CGRDate().IsValidDate(date, FALSE) : emptyAllowed)
        return TRUE;
    return Refuse(picker, DateInvalidText());
}

BOOL CCommonFunctions::CheckDateEos(CXDateTimeCtrl* from, CXDateTimeCtrl* to, BOOL emptyAllowed, const CString& message)
{
    // Only the end date is validated here. A start that shows no date leaves the period open, and
    // the check passes.
    if (!CheckDateControl(to, emptyAllowed))
        return FALSE;
    SYSTEMTIME start{}, end{};
    if (from->GetTime(&start) != kPickerHasDate || to->GetTime(&end) != kPickerHasDate)
        return TRUE;
    // GetTime above tells whether each picker shows a date; the values compared come from GetDate.
    // Equal dates pass, so a one-day period is accepted.
    start = from->GetDate();
    end = to->GetDate();
    if (CGRDate::IsEmpty(start) || CGRDate::IsEmpty(end) || CGRDate().Compare(start, end) <= 0)
        return TRUE;
    return Refuse(to, message.IsEmpty() ? FromAfterToText() : message);
}

BOOL CCommonFunctions::CheckDateTimeControl(CXEdit* edit, BOOL emptyAllowed)
{
    const CString text = TextOf(edit);
    // The first eight characters are checked as the date and the last five as the hour: "01/02/24
    // 10:30" splits into "01/02/24" and "10:30". Both parts must pass, and emptyAllowed applies to
    // each on its own.
    if (CGRDate::IsValidDate(text.Left(8), emptyAllowed) && CGRDate::IsValidHour(text.Right(5), emptyAllowed, FALSE))
        return TRUE;
    edit->SetFocus();
    if (emptyAllowed)
        edit->SetWindowTextA(CString());
    return Refuse(edit, DateInvalidText());
}

BOOL CCommonFunctions::CheckDateEos(CXEdit* from, CXEdit* to, BOOL emptyAllowed, const CString& message)
{
    if (!CheckDateControl(to, emptyAllowed))
        return FALSE;
    const SYSTEMTIME start = DateOfText(TextOf(from));
    const SYSTEMTIME end = DateOfText(TextOf(to));
    // The start field is not validated in this method, so an empty start or end means an open
    // period and passes; otherwise the start may not be later than the end.
    if (CGRDate::IsEmpty(start) || CGRDate::IsEmpty(end) || CGRDate().Compare(start, end) <= 0)
        return TRUE;
    return Refuse(to, message.IsEmpty() ? FromAfterToText() : message);
}

BOOL CCommonFunctions::CheckHourControl(CXEdit* edit, BOOL emptyAllowed)
{
    const CString text = TextOf(edit);
    if (CGRDate::IsValidHour(text, emptyAllowed, FALSE)) {
        // A text that IsValidHour accepts is still refused when its trimmed length is 2 to 4, so
        // "9:5" (3) fails and "10:30" (5) passes. This refusal leaves the text in the field,
        // unlike the one below, which clears it when emptyAllowed is set.
        const int length = CStringEx::AllTrim(text).GetLength();
        if (length < 2 || length > 4)
            return TRUE;
        return Refuse(edit, HourInvalidText());
    }
    edit->SetFocus();
    if (emptyAllowed)
        edit->SetWindowTextA(CString());
    return Refuse(edit, HourInvalidText());
}

BOOL CCommonFunctions::CheckMonthControl(CXEdit* edit)
{
    const CString text = WithoutBlanks(TextOf(edit));
    // An empty month fails without a box or a focus change, so the caller has to handle that case
    // itself.
    if (text.IsEmpty())
        return FALSE;
    // Anything but one or two digits becomes 0, which the range check refuses: "7" and "07" give
    // 7, "012" gives 0.
    const int month = IsDigits(text) && text.GetLength() <= 2 ? atoi(text.toStdString().c_str()) : 0;
    if (month >= 1 && month <= 12)
        return TRUE;
    return Refuse(edit, NotAcceptedText());
}

BOOL CCommonFunctions::CheckYearControl(CXEdit* edit)
{
    const CString text = WithoutBlanks(TextOf(edit));
    if (text.IsEmpty())
        return FALSE;
    // The limit of nine digits keeps the number within a 32-bit long. Longer or non-numeric text
    // becomes 0 and is refused, as is a two-digit year such as "24", since 1900 is the lowest
    // accepted.
    const long year = IsDigits(text) && text.GetLength() <= 9 ? atol(text.toStdString().c_str()) : 0;
    if (year >= 1900)
        return TRUE;
    return Refuse(edit, NotAcceptedText());
}

BOOL CCommonFunctions::CheckMonth(CXEdit* edit)
{
    const CString text = WithoutBlanks(TextOf(edit));
    // The expected form is "03/2024", seven characters once spaces are removed; a shorter text
    // means that some position was left blank.
    if (text.GetLength() <= 6)
        return Refuse(edit, Message(44, "Δεν επιτρέπονται κενά."));
    const CString month = text.Left(2);
    // The month is compared as text, which orders two-digit months like numbers: "09" passes, "13"
    // does not. "00" sorts below "12" and so needs its own test.
    if (month != "00" && month.Compare(CString("12")) <= 0)
        return TRUE;
    return Refuse(edit, DateInvalidText());
}

BOOL CCommonFunctions::CheckMonthEos(CXEdit* from, CXEdit* to)
{
    if (!CheckMonth(to))
        return FALSE;
    // Puts the year before the month so that text order is time order: "12/2023" becomes "202312"
    // and "03/2024" becomes "202403", which compares as later. Only the end field has been through
    // CheckMonth at this point.
    auto yearFirst = [](CXEdit* e) {
        const CString t = WithoutBlanks(TextOf(e));
        return t.Mid(3, 4) + t.Left(2);
    };
    if (yearFirst(from).Compare(yearFirst(to)) > 0)
        return Refuse(to, FromAfterToText());
    return TRUE;
}

// ---- fiscal year and posting lock ----------------------------------------------------------------------

SYSTEMTIME CCommonFunctions::DateParam(const char* name)
{
    SYSTEMTIME value = CGRDate::InitSystemTime();
    // GetFromSTDParam answers nonzero on failure; the value is then set back to the initial date,
    // so nothing partly read reaches the comparisons.
    if (m_Data.GetFromSTDParam(CString(name), value) != 0)
        value = CGRDate::InitSystemTime();
    return value;
}

// Tests a date against the fiscal year from `start` to `firstEnd`, both ends included. The mode
// parameter decides what happens outside it: 0 accepts without looking at the period, 1 asks the
// user, 2 refuses, and other values accept silently. An invalid date is refused before the mode is
// read, so even mode 0 does not let it through.
BOOL CCommonFunctions::CheckFiscalYear(const SYSTEMTIME& date, const SYSTEMTIME& start, const SYSTEMTIME& firstEnd)
{
    CGRDate dates;
    if (!dates.IsValidDate(date, FALSE)) {
        AfxMessageBox(DateInvalidText(), MB_OK | MB_ICONERROR);
        return FALSE;
    }
    int mode = 0;
    if (m_Data.GetFromSTDParam(CString("2ELE_KAT_ENT_XRH"), mode) != 0)
        mode = 0;
    if (mode == 0)
        return TRUE;
    int grace = 0;
    if (m_Data.GetFromSTDParam(CString("2ELE_KAT_DIA_MHN"), grace) != 0)
        grace = 0;
    SYSTEMTIME end = firstEnd;
    // Captures `end` by reference, so the second call below tests against the extended end.
    auto inside = [&] { return dates.Compare(start, date) <= 0 && dates.Compare(date, end) <= 0; };
    if (inside())
        return TRUE;
    // The grace months count only once today is past the end of the year. With an end of
    // 31/12/2023 and a grace of 3, on 10/01/2024 the end moves to 31/03/2024 and 10/02/2024 is
    // accepted. The messages below then show the moved end.
    if (dates.Compare(dates.GetCurDateTime(0), end) > 0) {
        // A negative grace is raised to 0, since the cast to UINT would turn it into a huge number
        // of months.
        CGRDate::AddMonth(end, static_cast<UINT>(std::max(grace, 0)));
        if (inside())
            return TRUE;
    }
    CString text;
    if (mode == 1) {
        text.Format("Η ημ/νία (%s) είναι εκτός του χρονικού διαστήματος χρήσης (%s - %s).\nΕίναι αποδεκτή η τιμή της ημ/νίας;",
                    Shown(date).toStdString().c_str(), Shown(start).toStdString().c_str(), Shown(end).toStdString().c_str());
        // No is the default button, so pressing Enter straight away refuses the date.
        return AfxMessageBox(text, MB_YESNO | MB_DEFBUTTON2 | MB_ICONWARNING) == IDYES;
    }
    if (mode == 2) {
        text.Format("Η ημ/νία (%s) είναι εκτός του χρονικού διαστήματος χρήσης (%s - %s).", Shown(date).toStdString().c_str(),
                    Shown(start).toStdString().c_str(), Shown(end).toStdString().c_str());
        AfxMessageBox(text, MB_OK | MB_ICONERROR);
        return FALSE;
    }
    return TRUE;
}

BOOL CCommonFunctions::CheckDateEntosXrhshs(const SYSTEMTIME& date)
{
    return CheckFiscalYear(date, DateParam("2TRE_XRH_HME_ENA"), DateParam("2TRE_XRH_HME_LHX"));
}

BOOL CCommonFunctions::CheckDateEntosXrhshsEE(const SYSTEMTIME& date)
{
    SYSTEMTIME start = DateParam("B_TRE_XRH_HME_ENA");
    SYSTEMTIME end = DateParam("B_TRE_XRH_HME_LHX");
    CGRDate dates;
    // The two dates are replaced as a pair: if either is invalid, both come from the other
    // parameters, so the period never mixes a start from one source with an end from the other.
    if (!dates.IsValidDate(start, FALSE) || !dates.IsValidDate(end, FALSE)) {
        start = DateParam("2TRE_XRH_HME_ENA");
        end = DateParam("2TRE_XRH_HME_LHX");
    }
    return CheckFiscalYear(date, start, end);
}

BOOL CCommonFunctions::CheckDateEntosXrhshs(CXEdit* edit)
{
    // GetDateFromControl turns unreadable text into the initial date, so the control's text needs
    // no separate check here. CheckFiscalYear shows the box; this overload adds only the focus.
    if (CheckDateEntosXrhshs(GetDateFromControl(edit)))
        return TRUE;
    edit->SetFocus();
    return FALSE;
}

BOOL CCommonFunctions::CheckDateEntosXrhshsEE(CXEdit* edit)
{
    if (CheckDateEntosXrhshsEE(GetDateFromControl(edit)))
        return TRUE;
    edit->SetFocus();
    return FALSE;
}

BOOL CCommonFunctions::CheckDateLogistikopoihsh(CXEdit* edit, const SYSTEMTIME& lockDate, BOOL emptyAllowed)
{
    if (!CheckDateControl(edit, emptyAllowed))
        return FALSE;
    // An empty field has passed CheckDateControl only if emptyAllowed permits it. It must leave
    // here, because GetDateFromControl would turn it into the initial date and that would be
    // compared with the lock date.
    if (CGRDate::IsEmpty(TextOf(edit)))
        return TRUE;
    if (CGRDate().Compare(lockDate, GetDateFromControl(edit)) <= 0)
        return TRUE;
    CString text;
    text.Format(Message(200, "Έγινε λογιστικοποίηση μέχρι την [%s] !").toStdString().c_str(), Shown(lockDate).toStdString().c_str());
    AfxMessageBox(text, MB_OK | MB_ICONWARNING);
    return FALSE;
}

// ---- codes and answers ---------------------------------------------------------------------------------

BOOL CCommonFunctions::CheckGetPrmCtrl(CADOGetPrmEditCtrl& field, const CString& message)
{
    // Validate does the lookup; this method adds the focus and the box on failure. A message from
    // the caller replaces the catalogue text.
    if (field.Validate())
        return TRUE;
    field.SetFocus();
    AfxMessageBox(message.IsEmpty() ? Message(46, "Ο δοσμένος κωδικός δεν είναι έγκυρος") : message, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
}

BOOL CCommonFunctions::IsValid(CXEdit* edit, const CString& list, BOOL emptyAllowed)
{
    const CString text = TextOf(edit);
    const CString refusal = Message(45, "45 - Μη αποδεκτή τιμή για αυτό το πεδίο.");
    // Empty text is settled by emptyAllowed before the list is read, so an empty entry in the
    // list, as in "A,,B", has no effect.
    if (text.IsEmpty())
        return emptyAllowed ? TRUE : Refuse(edit, refusal);
    int start = 0;
    for (;;) {
        const int comma = list.Find(',', start);
        // Cuts out the entry between `start` and the next comma, or up to the end of the list. For
        // "A,BC" the entries are "A" and then, from position 2, "BC". The match is exact: case
        // counts, and so do spaces around a comma.
        const CString entry = list.Mid(start, comma < 0 ? list.GetLength() - start : comma - start);
        if (entry == text)
            return TRUE;
        if (comma < 0)
            return Refuse(edit, refusal);
        start = comma + 1;
    }
}

// Returns TRUE only for a yes; `valid` separates a no (1) from an unusable answer (0), as both
// return FALSE. Only the first character is matched against the letters. A text of exactly one
// space takes blankValid, while an empty text is invalid whatever blankValid says.
BOOL CCommonFunctions::GetYesNoEx(CXEdit* edit, int blankValid, int& valid)
{
    const CString text = TextOf(edit);
    valid = 0;
    if (text.IsEmpty())
        return FALSE;
    const CString answer = text.Left(1);
    if (YesLetters().Find(answer) >= 0) {
        valid = 1;
        return TRUE;
    }
    if (NoLetters().Find(answer) >= 0)
        valid = 1;
    else if (text == " ")
        valid = blankValid;
    return FALSE;
}

BOOL CCommonFunctions::GetYesNo(CXEdit* edit, int blankValid)
{
    int valid = 0;
    // Drops `valid`, so a no and an unusable answer look the same to the caller; CheckYesNo is the
    // one that tells them apart.
    return GetYesNoEx(edit, blankValid, valid);
}

BOOL CCommonFunctions::IsYes(CXEdit* edit, int blankValid)
{
    int valid = 0;
    const BOOL yes = GetYesNoEx(edit, blankValid, valid);
    return yes && valid;
}

BOOL CCommonFunctions::CheckYesNo(CXEdit* edit, int blankValid)
{
    int valid = 0;
    GetYesNoEx(edit, blankValid, valid);
    if (!valid)
        edit->SetFocus();
    // The result is the validity, not the answer: a no passes as well. A failure moves the focus
    // but shows no box.
    return valid;
}

// Has three outcomes: a yes returns TRUE with `no` 0, a no returns FALSE with `no` 1, and an
// unusable answer returns FALSE with `no` 0 and clears the field. A caller must therefore read
// `no` before taking FALSE as a no. A single space is unusable here, since 0 is passed for
// blankValid.
BOOL CCommonFunctions::CheckSostaStoix(CXEdit* edit, int& no)
{
    no = 0;
    int valid = 0;
    const BOOL yes = GetYesNoEx(edit, 0, valid);
    if (!valid) {
        edit->SetWindowTextA(CString());
        return FALSE;
    }
    CString text = TextOf(edit);
    text.MakeUpper();
    edit->SetWindowTextA(text);
    no = yes ? 0 : 1;
    return yes;
}

CString CCommonFunctions::Cnv2GreekUpper(CXEdit* edit, const CString& defaultText, int useDefault)
{
    CString text = TextOf(edit);
    // Trimming serves the test alone: a text of spaces gives way to the default, while other text
    // keeps its outer spaces.
    if (useDefault && CStringEx::AllTrim(text).IsEmpty())
        text = defaultText;
    text.MakeUpper();
    edit->SetWindowTextA(CStringEx::ChangeLang(text, 1));
    // Reads the text back from the control, so the caller gets what the field now holds.
    return TextOf(edit);
}

// ---- values --------------------------------------------------------------------------------------------

SYSTEMTIME CCommonFunctions::GetDateFromControl(CXEdit* edit)
{
    const CString text = TextOf(edit);
    // Blank and invalid text both give the initial date; a caller that must tell them apart checks
    // the control first, as CheckDateLogistikopoihsh does.
    if (!CGRDate::IsValidDate(text, FALSE))
        return CGRDate::InitSystemTime();
    return DateOfText(text);
}

SYSTEMTIME CCommonFunctions::GetMonthFromControl(CXEdit* edit)
{
    // The month stands for its first day: "03/2024" becomes "01/03/2024".
    const CString text = CString("01/") + WithoutBlanks(TextOf(edit));
    if (!CGRDate::IsValidDate(text, FALSE))
        return CGRDate::InitSystemTime();
    return DateOfText(text);
}

double CCommonFunctions::MaxValueForMask(CString mask)
{
    mask.Replace(CString(","), CString());
    const int n = mask.GetLength();
    // `p` counts the places before the point, or the whole mask when it has none. "999,999.99"
    // loses its comma, giving n = 9 and p = 6, so the digits are "999999.99". Without a point the
    // count of decimals would be -1, which std::max raises to 0.
    const int p = mask.Find('.') < 0 ? n : mask.Find('.');
    const CString digits = CString('9', p) + "." + CString('9', std::max(0, n - p - 1));
    return CStringEx::UnTransform(digits, mask, 1, 0);
}

double CCommonFunctions::MinValueForMask(CString mask)
{
    mask.Replace(CString(","), CString());
    const int n = mask.GetLength();
    const int p = mask.Find('.');
    if (p <= 0)
        return 0;
    // The minus sign takes up one of the places before the point: "999,999.99" gives "-99999.99",
    // one digit fewer than the maximum. Masks with no place before a point have returned 0 above,
    // so p - 1 is not negative here.
    const CString digits = CString("-") + CString('9', p - 1) + "." + CString('9', std::max(0, n - p - 1));
    return CStringEx::UnTransform(digits, mask, 1, 0);
}

CString CCommonFunctions::GetMaskAxia() { return CTVSession::m_strPicPrnAxia; }
CString CCommonFunctions::GetMaskPosot() { return CTVSession::m_strPicPrnPosot; }
CString CCommonFunctions::GetMaskAxiaMon() { return CTVSession::m_strPicPrnAxiaMon; }

CString CCommonFunctions::GetDefaultKppKodEta(_ConnectionPtr connection, CString user, int fallBack, CGenData* companyParams)
{
    if (!connection)
        return CString();
    if (user.IsEmpty())
        user = CTVSession::m_strUserName;
    CGenData data;
    data.SetConnectionPtr(connection);
    CString sql("SELECT KPP_KOD_ETA_DEF FROM dbo.PP_USER_DEF_VAL WHERE USER_NAME = ?");
    data.ConvertSqlCmd(sql);
    CADOCommand command(sql, adCmdText);
    command.SetConnection(connection);
    // The name goes in as a bound value. Its size is at least 1 because ADO rejects a
    // variable-length parameter of size 0, which an empty user name would produce.
    if (!command.AddParameter(CString("USER_NAME"), adVarChar, adParamInput, std::max(1, user.GetLength()), user))
        return CString();
    if (!data.ADOOpenCommandRecordset(&command))
        return CString();
    CString value;
    if (!data.IsRecSetEmpty() && !data.ADOIsEOF())
        value = CStringEx::AllTrim(data.GetStrField(CString("KPP_KOD_ETA_DEF")));
    // Closed before the fallback, which may use the same `data` object for its own read.
    data.ADOCloseRecordset();
    // The fallback covers a missing row and a blank code. A command or query that fails has
    // already returned empty above, without trying the parameter.
    if (value.IsEmpty() && fallBack) {
        CGenData& params = companyParams ? *companyParams : data;
        if (params.GetFromSTDParam(CString("5KOD_ETA_DEF"), value) != 0)
            value.Empty();
        value = CStringEx::AllTrim(value);
    }
    return value;
}

// ---- lookups, lists and logs ---------------------------------------------------------------------------

void CCommonFunctions::LockUserActions(CGetPrmCtrl* field)
{
    if (!field)
        return;
    for (UINT command : {ID_TARVO_NEW, ID_TARVO_DELETE, ID_TARVO_DELETEALL, ID_TARVO_OPEN})
        field->m_Dlg.DisableCommand(command, TRUE);
}

CString CCommonFunctions::GetTblToStringList(_ConnectionPtr connection, CString table, CString codeColumn, CString condition,
                                             CString delimiter)
{
    if (!connection)
        return CString();
    // Text values of the call: quotes doubled in the names and the delimiter; the condition is
    // the caller's own text, which the procedure applies as it stands.
    table = CStringEx::Cnv2SQL(table);
    codeColumn = CStringEx::Cnv2SQL(codeColumn);
    delimiter = CStringEx::Cnv2SQL(delimiter);
    CGenData data;
    data.m_bShowErrors = FALSE;
    data.SetConnectionPtr(connection);
    CADOCommand command(CString("TV_TblToStringList"), adCmdStoredProc);
    command.SetConnection(connection);
    // Keep this order: ADO matches parameters by position unless NamedParameters is set. The first
    // one that cannot be added stops the chain, and the procedure is not run.
    const bool added = command.AddParameter(CString("@Tbl"), adChar, adParamInput, 128, table) &&
                       command.AddParameter(CString("@CdCol"), adChar, adParamInput, 128, codeColumn) &&
                       command.AddParameter(CString("@Delim"), adChar, adParamInput, 1, delimiter) &&
                       command.AddParameter(CString("@Condtn"), adChar, adParamInput, 1024, condition);
    if (!added || !data.ADOOpenCommandRecordset(&command))
        return CString();
    // No row gives an empty list, just as a failed call does, so the caller cannot tell the two
    // apart from the result. The text is copied out before the recordset closes.
    const CString list = data.ADOIsEOF() ? CString() : data.GetStrField(CString("STR_LIST"));
    data.ADOCloseRecordset();
    return list;
}

LRESULT CCommonFunctions::OnGetLog(UINT, LPARAM text)
{
    if (text) {
        const CString taken = *reinterpret_cast<const CString*>(text);
        (void)taken;
    }
    return 0;
}
