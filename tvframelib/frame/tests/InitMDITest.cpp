// The record-editing mixin: column widths, status texts, commands and the validation chain.
#include "tvframelib/frame/InitMDI.h"

#include "tests/support/GuiHelpers.h"

#include <gtest/gtest.h>

namespace {

// Replaces the two record operations with counters, so that Validate can be followed without a
// database or a record source.
class CountingMixin : public CInitMDI {
public:
    BOOL UpdateRecord() override
    {
        ++updates;
        // Handed back as the outcome of the store, which lets a test play a failed one.
        return updateResult;
    }
    BOOL DeleteNewRecord() override
    {
        ++newDeletes;
        return TRUE;
    }
    int updates = 0;
    int newDeletes = 0;
    BOOL updateResult = TRUE;
};

} // namespace

TEST(InitMDI, ColumnWidthsGrowEvenlyOrInProportion)
{
    struct Case {
        std::vector<int> widths;
        long extra;
        BOOL proportional;
        std::vector<int> expected;
    };
    // The extra is per column: 10 for three columns is 30 in all, split 6, 6 and 18 when
    // proportional. A column of width 0 stays at 0 when the others grow evenly. A negative extra
    // takes the same 10 from each column even with the proportional flag set.
    const Case cases[] = {
        {{100, 100, 200}, 10, TRUE, {106, 106, 218}},
        {{100, 0, 200}, 10, FALSE, {110, 0, 210}},
        {{100, 100, 200}, 0, TRUE, {100, 100, 200}},
        {{50, 70}, -10, TRUE, {40, 60}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CInitMDI::GrownColumnWidths(c.widths, c.extra, c.proportional), c.expected);
}

TEST(InitMDI, IdlePromptIsTheIdleTextEvenWhenEmpty)
{
    CInitMDI mixin;
    // The caller's default text is ignored for the idle message id, even before any idle text has
    // been set.
    EXPECT_EQ(mixin.GetStatusText(AFX_IDS_IDLEMESSAGE, "προεπιλογή"), CString());
    mixin.SetIdleMessage(CString("Έτοιμο"));
    EXPECT_EQ(mixin.GetStatusText(AFX_IDS_IDLEMESSAGE, "προεπιλογή"), CString("Έτοιμο"));
}

TEST(InitMDI, ValidationFollowsTheModeAndTheAnswer)
{
    struct Case {
        const char* name;
        int mode;
        BOOL modified;
        int answer;
        BOOL valid;
        int updates;
        int newDeletes;
        size_t boxes;
    };
    // Only a modified record outside view mode raises the question, so the answer plays no part in
    // the first two cases. Yes stores, cancel refuses to close without storing, and no on a new
    // record deletes that record and still lets the host close.
    const Case cases[] = {
        {"view, modified", TV_MODE_VIEW, TRUE, IDYES, TRUE, 0, 0, 0},
        {"modify, unchanged", TV_MODE_MODIFY, FALSE, IDYES, TRUE, 0, 0, 0},
        {"modify, yes", TV_MODE_MODIFY, TRUE, IDYES, TRUE, 1, 0, 1},
        {"modify, cancel", TV_MODE_MODIFY, TRUE, IDCANCEL, FALSE, 0, 0, 1},
        {"new, no", TV_MODE_NEW, TRUE, IDNO, TRUE, 0, 1, 1},
    };
    for (const Case& c : cases) {
        // Created anew for each case, so the prepared answer and the count of boxes shown belong
        // to that case alone.
        tv::test::MessageBoxAnswers boxes({c.answer});
        CountingMixin mixin;
        mixin.SetDlgMode(c.mode);
        mixin.SetModified(c.modified);
        EXPECT_EQ(mixin.Validate(CString(), CString()), c.valid) << c.name;
        EXPECT_EQ(mixin.updates, c.updates) << c.name;
        EXPECT_EQ(mixin.newDeletes, c.newDeletes) << c.name;
        EXPECT_EQ(boxes.Count(), c.boxes) << c.name;
    }
}

// The user answers yes but the store reports failure, so Validate has to return FALSE, or the host
// would close and the changes would be lost.
TEST(InitMDI, AFailedStoreKeepsTheHostOpen)
{
    tv::test::MessageBoxAnswers boxes({IDYES});
    CountingMixin mixin;
    mixin.updateResult = FALSE;
    mixin.SetDlgMode(TV_MODE_MODIFY);
    mixin.SetModified(TRUE);
    EXPECT_FALSE(mixin.Validate(CString(), CString()));
    // Fatal, because the next line reads the first box shown.
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, CString("Να γίνει καταχώρηση των τροποποιήσεων;"));
}

TEST(InitMDI, DeleteWithoutRecordSourceIsNotASuccess)
{
    tv::test::MessageBoxAnswers boxes({IDYES});
    // Uses the plain mixin, not the counting one, so that its own delete code runs. Even with a
    // yes prepared, a delete that has no record source must not count as valid.
    CInitMDI mixin;
    mixin.SetDlgMode(TV_MODE_DELETE);
    EXPECT_FALSE(mixin.Validate(CString(), CString()));
}
