// The date checks on date pickers, the lookup lock and the table list of the field checks.
#include "tests/support/DbFixture.h"
#include "tvframelib/controls/XDateTimeCtrl.h"
#include "tvframelib/params/CommonFunctions.h"
#include "tvframelib/params/GetPrmCtrl.h"

#include "platform/mfc/MsgBox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The time of day stays zero, so two values for the same day are equal and compare by date alone.
SYSTEMTIME Day(int year, int month, int day)
{
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(year);
    st.wMonth = static_cast<WORD>(month);
    st.wDay = static_cast<WORD>(day);
    return st;
}

TEST(CommonPickers, DatePickersAreCheckedLikeDateFields)
{
    std::vector<std::string> boxes;
    // The responder refers to a local vector, so it has to be taken off at the end of the test,
    // before that vector goes out of scope.
    tv::SetMessageBoxResponder([&boxes](const tv::MessageBoxRequest& r) {
        boxes.push_back(r.text.toStdString());
        return IDOK;
    });
    CWnd form;
    form.CreateEx(0, u"", u"Περίοδος", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 100, nullptr, nullptr);
    CXDateTimeCtrl from, to;
    // DTS_SHOWNONE lets a picker hold no date at all, the counterpart of an empty date edit.
    from.Create(WS_CHILD | WS_VISIBLE | DTS_SHOWNONE, CRect(10, 10, 140, 32), &form, 1);
    to.Create(WS_CHILD | WS_VISIBLE | DTS_SHOWNONE, CRect(150, 10, 280, 32), &form, 2);
    struct Case {
        SYSTEMTIME from;
        SYSTEMTIME to;
        BOOL emptyAllowed;
        BOOL valid;
        size_t boxes;
    };
    // The same rules as for the edits: a period of one day is valid and shows nothing, and a start
    // after the end is refused with one box.
    const Case cases[] = {
        {Day(2026, 1, 1), Day(2026, 12, 31), FALSE, TRUE, 0},
        {Day(2026, 12, 31), Day(2026, 12, 31), FALSE, TRUE, 0},
        {Day(2026, 12, 31), Day(2026, 1, 1), FALSE, FALSE, 1},    // from after to
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from.wDay << "/" << c.from.wMonth << " - " << c.to.wDay << "/" << c.to.wMonth);
        // Emptied in each round, so the count below is that of one case.
        boxes.clear();
        from.SetTime(&c.from);
        to.SetTime(&c.to);
        EXPECT_EQ(CCommonFunctions::CheckDateEos(&from, &to, c.emptyAllowed), c.valid);
        EXPECT_EQ(boxes.size(), c.boxes);
    }
    tv::SetMessageBoxResponder({});
    form.DestroyWindow();
}

TEST(CommonLookups, ALockedLookupOffersNoRecordCommands)
{
    // No window is created: the lock is kept in the field's dialog member and can be asked for
    // before the lookup opens.
    CGetPrmCtrl field;
    CCommonFunctions checks;
    checks.LockUserActions(&field);
    for (UINT command : {ID_TARVO_NEW, ID_TARVO_DELETE, ID_TARVO_DELETEALL, ID_TARVO_OPEN})
        EXPECT_TRUE(field.m_Dlg.IsCommandDisabled(command)) << command;
    // Refreshing changes no record, so the lock leaves it available.
    EXPECT_FALSE(field.m_Dlg.IsCommandDisabled(ID_TARVO_REFRESH));
}

class CommonTableList : public tv::test::FrameworkDbTest {};

TEST_P(CommonTableList, JoinsTheCodesOfTheRowsThatMeetTheCondition)
{
    struct Case {
        const char* table;
        const char* column;
        const char* condition;
        const char* delimiter;
        const char* list;
    };
    // The condition picks the rows: 5 leaves EUR alone and 9 leaves nothing, which gives an empty
    // text. Names are accepted in either case of letters, but one with a semicolon, a space or a
    // quote yields an empty list. Expected lists are written in sorted order.
    const Case cases[] = {
        {"PP_XEN_NOM", "KPP_XEN_NOM", "", ",", "EUR,USD"},
        {"pp_xen_nom", "kpp_xen_nom", "DEKAD_TIM_MON = 5", ";", "EUR"},
        {"PP_XEN_NOM", "KPP_XEN_NOM", "DEKAD_TIM_MON = 9", ",", ""},
        {"PP_XEN_NOM; DROP TABLE dbo.PP_DOY", "KPP_XEN_NOM", "", ",", ""},   // a name that is no name
        {"PP_XEN_NOM", "KPP_XEN_NOM'", "", ",", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        CString list = CCommonFunctions::GetTblToStringList(CompanyConnection(), CString(c.table), CString(c.column), CString(c.condition),
                                                            CString(c.delimiter));
        // The order of a list without ORDER BY is the table's; compare as a set.
        QStringList got = static_cast<const QString&>(list).split(QString::fromUtf8(c.delimiter), Qt::SkipEmptyParts);
        // Matches the order used in the expected texts. An empty list splits into no parts and
        // joins back to an empty text, so the cases without rows need no branch of their own.
        got.sort();
        EXPECT_EQ(got.join(QString::fromUtf8(c.delimiter)).toStdString(), c.list);
    }
    // Without a connection the result is an empty text too, so a caller cannot tell this from a
    // table with no matching rows.
    EXPECT_EQ(CCommonFunctions::GetTblToStringList(nullptr, CString("PP_XEN_NOM"), CString("KPP_XEN_NOM"), CString(), CString(",")),
              CString());
}

TV_INSTANTIATE_BACKENDS(CommonTableList);

} // namespace
