// The date, period, hour, month, yes/no and mask checks of form fields, and the fiscal-year and
// posting-lock checks on company parameters of both back-ends.
#include "tests/support/AdoTestDb.h"
#include "tvframelib/controls/XEdit.h"
#include "tvframelib/core/GRDate.h"
#include "tvframelib/params/CommonFunctions.h"

#include "platform/mfc/MsgBox.h"
#include "platform/win32/Locale.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Answers every box with `answer` and keeps its text.
struct Boxes {
    // The responder holds a pointer to this object, which must therefore stay where it is while
    // boxes can appear.
    explicit Boxes(int answer = IDOK)
    {
        tv::SetMessageBoxResponder([this, answer](const tv::MessageBoxRequest& r) {
            texts.push_back(r.text.toStdString());
            return answer;
        });
    }
    // Takes the responder off altogether and does not bring back an earlier one, so two of these
    // objects must not overlap.
    ~Boxes() { tv::SetMessageBoxResponder({}); }
    std::vector<std::string> texts;
};

// A form with two edits, "from" and "to".
struct TwoEdits {
    // Opens both edits on a real form, since the checks read the text from the controls and move
    // the focus between them.
    TwoEdits()
    {
        form.CreateEx(0, u"", u"Περίοδος", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 120, nullptr, nullptr);
        from.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(10, 10, 150, 32), &form, 101);
        to.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(10, 40, 150, 62), &form, 102);
    }
    // Runs before the members are destroyed, so the edits' windows go with the form while their
    // objects still exist.
    ~TwoEdits() { form.DestroyWindow(); }
    void Set(const char* a, const char* b)
    {
        from.SetWindowTextA(CString(a));
        to.SetWindowTextA(CString(b));
    }
    // The dates in these tests are written day first, as in 31/12/2026, so the Greek profile must
    // be in force before the fields are used.
    tv::ScopedUserLocale locale{tv::GreekWindowsProfile()};
    CWnd form;
    CXEdit from;
    CXEdit to;
};

TEST(CommonChecks, DatesAndPeriods)
{
    TwoEdits e;
    struct Case {
        const char* from;
        const char* to;
        BOOL emptyAllowed;
        bool dateOk;   // CheckDateControl of "to"
        bool periodOk; // CheckDateEos
        const char* box;
    };
    // Equal dates make a valid period of one day. 30/02/2026 is no date, so both checks refuse it,
    // while 01/02/2027 is a good date that fails only as the end of its period. An empty end
    // passes or fails by emptyAllowed.
    const Case cases[] = {
        {"01/01/2026", "31/12/2026", FALSE, true, true, ""},
        {"31/12/2026", "31/12/2026", FALSE, true, true, ""},
        {"01/02/2027", "31/12/2026", FALSE, true, false, "Η ημερομηνία ΑΠΟ πρέπει να είναι μικρότερη από την ημερομηνία ΕΩΣ."},
        {"01/01/2026", "30/02/2026", FALSE, false, false, "Η ημερομηνία δεν είναι έγκυρη."},
        {"01/01/2026", "", TRUE, true, true, ""},
        {"01/01/2026", "", FALSE, false, false, "Η ημερομηνία δεν είναι έγκυρη."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " - " + c.to);
        e.Set(c.from, c.to);
        // A new object for each case, so the texts looked at below come from this case alone.
        Boxes boxes;
        EXPECT_EQ(CCommonFunctions::CheckDateControl(&e.to, c.emptyAllowed) != FALSE, c.dateOk);
        // Written again so that the period check starts from the same text, whatever the first
        // check did to the field.
        e.Set(c.from, c.to);
        EXPECT_EQ(CCommonFunctions::CheckDateEos(&e.from, &e.to, c.emptyAllowed) != FALSE, c.periodOk);
        if (*c.box) {
            ASSERT_FALSE(boxes.texts.empty());
            // A bad date brings up a box from each of the two checks, a reversed period from the
            // second alone. The last text is in both situations the one from CheckDateEos.
            EXPECT_EQ(boxes.texts.back(), c.box);
            EXPECT_EQ(CWnd::GetFocus(), &e.to) << "the focus goes back to the field";
        } else {
            EXPECT_TRUE(boxes.texts.empty());
        }
    }
}

TEST(CommonChecks, MonthsYearsAndMonthPeriods)
{
    TwoEdits e;
    Boxes boxes;
    struct Case {
        const char* text;
        bool month;
    };
    for (const Case& c : {Case{"1", true}, Case{"12", true}, Case{"13", false}, Case{"0", false}, Case{"1a", false}}) {
        SCOPED_TRACE(c.text);
        e.to.SetWindowTextA(CString(c.text));
        EXPECT_EQ(CCommonFunctions::CheckMonthControl(&e.to) != FALSE, c.month);
    }
    e.to.SetWindowTextA(CString(""));
    // The refused months above have already left texts, so the comparison is with the count at
    // this point and not with zero.
    const size_t before = boxes.texts.size();
    EXPECT_FALSE(CCommonFunctions::CheckMonthControl(&e.to));
    EXPECT_EQ(boxes.texts.size(), before) << "an empty month is refused without a box";
    // Reuses the same struct; its flag now holds the expected answer of the year check. 1900 is
    // the first year accepted and 1899 is refused.
    for (const Case& c : {Case{"1900", true}, Case{"2026", true}, Case{"1899", false}, Case{"20x6", false}}) {
        SCOPED_TRACE(c.text);
        e.to.SetWindowTextA(CString(c.text));
        EXPECT_EQ(CCommonFunctions::CheckYearControl(&e.to) != FALSE, c.month);
    }
    struct Period {
        const char* from;
        const char* to;
        bool ok;
    };
    // The year outweighs the month: 12/2025 comes before 01/2026 although 12 is greater than 1.
    // Months 00 and 13 are refused, and so is 1/2026, where the month has one digit.
    const Period periods[] = {{"12/2025", "01/2026", true}, {"02/2026", "01/2026", false}, {"01/2026", "13/2026", false},
                              {"01/2026", "00/2026", false}, {"01/2026", "1/2026", false}};
    for (const Period& p : periods) {
        SCOPED_TRACE(std::string(p.from) + " - " + p.to);
        e.Set(p.from, p.to);
        EXPECT_EQ(CCommonFunctions::CheckMonthEos(&e.from, &e.to) != FALSE, p.ok);
    }
}

TEST(CommonChecks, HoursAnswersListsAndMasks)
{
    TwoEdits e;
    Boxes boxes;
    e.to.SetWindowTextA(CString("25:00"));
    EXPECT_FALSE(CCommonFunctions::CheckHourControl(&e.to, FALSE));
    EXPECT_EQ(boxes.texts.back(), "Η ώρα δεν είναι έγκυρη.");
    e.to.SetWindowTextA(CString("09:30"));
    EXPECT_TRUE(CCommonFunctions::CheckHourControl(&e.to, FALSE));

    struct Answer {
        const char* text;
        int blankValid;
        bool yes;
        int valid;
    };
    // Capital and small letters count alike. The answer and its validity are separate results: a
    // blank with blankValid 1 is valid and still returns FALSE, so FALSE alone does not tell a
    // "no" from a bad entry.
    const Answer answers[] = {{"Ν", 0, true, 1}, {"n", 0, true, 1}, {"Ο", 0, false, 1}, {"o", 0, false, 1},
                              {"X", 0, false, 0}, {" ", 1, false, 1}, {" ", 0, false, 0}, {"", 0, false, 0}};
    for (const Answer& a : answers) {
        SCOPED_TRACE(a.text);
        e.to.SetWindowTextA(CString(a.text));
        // Starts at a value that is neither 0 nor 1, so the comparison below fails if the call
        // leaves it unwritten.
        int valid = -1;
        EXPECT_EQ(CCommonFunctions::GetYesNoEx(&e.to, a.blankValid, valid) != FALSE, a.yes);
        EXPECT_EQ(valid, a.valid);
    }

    CCommonFunctions checks;
    // CheckSostaStoix returns FALSE both for "no" and for an unknown letter; this output parameter
    // tells them apart, 1 for the first and 0 for the second.
    int no = -1;
    e.to.SetWindowTextA(CString("ο"));
    EXPECT_FALSE(checks.CheckSostaStoix(&e.to, no));
    EXPECT_EQ(no, 1);
    CString shown;
    e.to.GetWindowText(shown);
    EXPECT_EQ(shown.toStdString(), "Ο") << "the answer is put back in upper case";
    e.to.SetWindowTextA(CString("x"));
    EXPECT_FALSE(checks.CheckSostaStoix(&e.to, no));
    EXPECT_EQ(no, 0);
    e.to.GetWindowText(shown);
    EXPECT_TRUE(shown.IsEmpty()) << "neither yes nor no clears the field";

    e.to.SetWindowTextA(CString("B"));
    EXPECT_TRUE(CCommonFunctions::IsValid(&e.to, "A,B,C", FALSE));
    e.to.SetWindowTextA(CString("b"));
    EXPECT_FALSE(CCommonFunctions::IsValid(&e.to, "A,B,C", FALSE)) << "case counts";
    EXPECT_EQ(boxes.texts.back(), "45 - Μη αποδεκτή τιμή για αυτό το πεδίο.");

    // The comma in the mask adds no digit, so the highest value is 9999.99. The lowest has one
    // digit fewer before the point, -999.99, while the plain mask 9999 goes no lower than 0.
    EXPECT_DOUBLE_EQ(CCommonFunctions::MaxValueForMask("9,999.99"), 9999.99);
    EXPECT_DOUBLE_EQ(CCommonFunctions::MinValueForMask("9,999.99"), -999.99);
    EXPECT_DOUBLE_EQ(CCommonFunctions::MinValueForMask("9999"), 0);
}

// Gives each test a parameter table holding the fiscal year 2026, and a checks object that reads
// it over the back-end's connection.
class FiscalYear : public tv::test::AdoBackendTest {
protected:
    void SetUp() override
    {
        tv::test::AdoBackendTest::SetUp();
        if (IsSkipped())
            return;
        Exec("CREATE TABLE STO_ETA (NAME varchar(30) NOT NULL PRIMARY KEY, VAL varchar(4000) NULL, PERIGR varchar(255) NULL)");
        // The value 2 for 2ELE_KAT_ENT_XRH makes the check refuse a date outside the year; a test
        // below sets it to 1 to be asked instead. The two date rows start empty and are filled
        // next.
        Exec("INSERT INTO STO_ETA (NAME, VAL) VALUES ('2ELE_KAT_ENT_XRH', '2'), ('2ELE_KAT_DIA_MHN', '0'), "
             "('2TRE_XRH_HME_ENA', ''), ('2TRE_XRH_HME_LHX', '')");
        CGenData writer;
        writer.SetConnectionPtr(Connection());
        // The dates go in through SetSTDParam, which returns 0 on success, so the test does not
        // depend on how a date is written in the VAL column.
        ASSERT_EQ(writer.SetSTDParam(CString("2TRE_XRH_HME_ENA"), Date(2026, 1, 1)), 0);
        ASSERT_EQ(writer.SetSTDParam(CString("2TRE_XRH_HME_LHX"), Date(2026, 12, 31)), 0);
        checks.SetConnectionPtr(Connection());
    }
    static SYSTEMTIME Date(int y, int m, int d)
    {
        // Begins with the framework's empty date and fills in the day, month and year, leaving the
        // other members as InitSystemTime sets them.
        SYSTEMTIME t = CGRDate::InitSystemTime();
        t.wYear = static_cast<WORD>(y);
        t.wMonth = static_cast<WORD>(m);
        t.wDay = static_cast<WORD>(d);
        return t;
    }
    tv::ScopedUserLocale locale{tv::GreekWindowsProfile()};
    CCommonFunctions checks;
};

TEST_P(FiscalYear, DatesOutsideTheYearAreRefusedOrAskedAbout)
{
    if (IsSkipped())
        return;
    {
        // Kept in a block of its own: the destructor removes the responder, which must happen
        // before the next Boxes object installs its own.
        Boxes boxes;
        EXPECT_TRUE(checks.CheckDateEntosXrhshs(Date(2026, 6, 15)));
        // The last day of the year still belongs to it; 1 January 2027 is the first date refused.
        EXPECT_TRUE(checks.CheckDateEntosXrhshs(Date(2026, 12, 31)));
        EXPECT_FALSE(checks.CheckDateEntosXrhshs(Date(2027, 1, 1)));
        ASSERT_EQ(boxes.texts.size(), 1u);
        const CGRDate dates;
        // Built with the same DTOC call for all three dates, so the wording is fixed here but the
        // date format is not.
        const std::string expected = "Η ημ/νία (" + dates.DTOC(Date(2027, 1, 1), 0).toStdString() +
                                     ") είναι εκτός του χρονικού διαστήματος χρήσης (" + dates.DTOC(Date(2026, 1, 1), 0).toStdString() +
                                     " - " + dates.DTOC(Date(2026, 12, 31), 0).toStdString() + ").";
        EXPECT_EQ(boxes.texts[0], expected);
    }
    // The warning mode asks; the answer decides.
    checks.Data().SetToSTDParam(CString("2ELE_KAT_ENT_XRH"), 1);
    // The date is the day before the year begins. The same question is asked in both rounds, and
    // Yes accepts the date while No refuses it.
    for (int answer : {IDYES, IDNO}) {
        Boxes boxes(answer);
        EXPECT_EQ(checks.CheckDateEntosXrhshs(Date(2025, 12, 31)) != FALSE, answer == IDYES);
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_NE(boxes.texts[0].find("Είναι αποδεκτή η τιμή της ημ/νίας;"), std::string::npos);
    }
    Boxes boxes;
    // Refused with the message for a bad date even though the asking mode is still set, so an
    // empty date never becomes a question about the year.
    EXPECT_FALSE(checks.CheckDateEntosXrhshs(CGRDate::InitSystemTime())) << "the empty date is no date";
    EXPECT_EQ(boxes.texts.back(), "Η ημερομηνία δεν είναι έγκυρη.");
}

TEST_P(FiscalYear, PostingLockRefusesEarlierDatesOnly)
{
    if (IsSkipped())
        return;
    TwoEdits e;
    const SYSTEMTIME lock = Date(2026, 3, 31);
    struct Case {
        const char* text;
        bool ok;
    };
    // The lock date itself is still open: 31/03 passes and 30/03, one day earlier, is refused. The
    // empty text passes because the last argument allows it.
    for (const Case& c : {Case{"31/03/2026", true}, Case{"01/04/2026", true}, Case{"30/03/2026", false}, Case{"", true}}) {
        SCOPED_TRACE(c.text);
        Boxes boxes;
        e.to.SetWindowTextA(CString(c.text));
        EXPECT_EQ(CCommonFunctions::CheckDateLogistikopoihsh(&e.to, lock, TRUE) != FALSE, c.ok);
        if (!c.ok) {
            ASSERT_FALSE(boxes.texts.empty());
            EXPECT_EQ(boxes.texts.back(), "Έγινε λογιστικοποίηση μέχρι την [" + CGRDate().DTOC(lock, 0).toStdString() + "] !");
        }
    }
}

TV_INSTANTIATE_BACKENDS(FiscalYear);

} // namespace
