// The input validators: the picture language, filters, ranges and dates.
#include "tvframelib/controls/Validators.h"

#include "platform/mfc/Controls.h"
#include "platform/win32/Locale.h"
#include "tests/support/GuiHelpers.h"

#include <gtest/gtest.h>

namespace {

// Runs the input validators against tables of pictures, character sets, ranges and dates. The
// picture tests call Picture for its numeric result and then go through IsValidInput and IsValid,
// which turn the same check into a yes or no for text being typed and for finished text. The range
// and date tests keep that split: typing lets through what may still become valid, and the final
// test judges the whole. The last test covers Error, which returns a message and shows it on
// request. Tests that read numbers or dates install a Greek locale for their own scope.
TEST(PictureExValidator, ExamplesOfThePictureLanguage)
{
    struct Case {
        const char* picture;
        const char* text;
        bool fill;
        int result;
        const char* after;
    };
    // Results here: 0 is a complete text, 1 one that is right so far, 2 an empty one and 3 one
    // that cannot match. With fill on, "12" gains the literal that must follow and becomes "12/";
    // a space typed where a literal belongs, as in "12 05", is replaced by it even with fill off.
    // An optional group counts whole or not at all, so "123" and "123-45" are complete but "123-4"
    // is not. A count after the star is exact: "*3#" finds "1" short and "1234" too long.
    const Case cases[] = {
        {"##/##/####", "12", false, 1, "12"},
        {"##/##/####", "12", true, 1, "12/"},
        {"##/##/####", "12/05/2009", false, 0, "12/05/2009"},
        {"##/##/####", "1205", false, 3, "1205"},
        {"##/##/####", "12/05/20091", false, 3, "12/05/20091"},
        {"##/##/####", "12 05", false, 1, "12/05"},
        {"&&&", "abc", false, 0, "ABC"},
        {"&&&", "αβγ", false, 0, "ΑΒΓ"},
        {"###[-##]", "123", false, 0, "123"},
        {"###[-##]", "123-4", false, 1, "123-4"},
        {"###[-##]", "123-45", false, 0, "123-45"},
        {"*#", "123", false, 0, "123"},
        {"*#", "12a", false, 3, "12a"},
        {"*3#", "1", false, 1, "1"},
        {"*3#", "1234", false, 3, "1234"},
        {"#,#", "1", true, 1, "1,"},
        {"{##}-??", "12-ab", false, 0, "12-ab"},
        {"!!;*", "ab*", false, 0, "AB*"},
        {"$$", "a1", false, 0, "a1"},
        {"$$", "a-", false, 3, "a-"},
        {"*[#]", "1a", false, 3, "1a"},
        {"##", "", false, 2, ""},
    };
    for (const Case& c : cases) {
        CPictureExValidator v(CString(c.picture), FALSE);
        // Picture rewrites its argument in place, changing case or adding literals, so each row
        // checks the text as well as the result.
        CString text(c.text);
        EXPECT_EQ(v.Picture(text, c.fill), c.result) << c.picture << " / " << c.text;
        EXPECT_EQ(text.toStdString(), c.after) << c.picture << " / " << c.text;
    }
}

// A picture that does not parse leaves m_nStatus nonzero and Picture returns 4. The typing check
// then lets text through while the final check refuses it, so such a field can be typed into but
// not accepted.
TEST(PictureExValidator, SyntaxErrorsMakeEveryCheckFail)
{
    struct Case {
        const char* picture;
        bool ok;
    };
    // A star needs an element after it and a semicolon a character to escape, so "*", "#*" and
    // "##;" fail, while ";*" is simply a literal star.
    const Case cases[] = {{"*", false}, {"[", false}, {";*", true}, {"##;", false}, {"[#]]", false},
                          {"{#[#]}", true}, {"#*", false}};
    for (const Case& c : cases) {
        CPictureExValidator v(CString(c.picture), FALSE);
        EXPECT_EQ(v.m_nStatus == 0, c.ok) << c.picture;
        if (!c.ok) {
            CString text("1");
            int pos = 0;
            EXPECT_EQ(v.Picture(text, FALSE), 4) << c.picture;
            EXPECT_FALSE(v.IsValid(CString("1"))) << c.picture;
            EXPECT_TRUE(v.IsValidInput(text, FALSE, pos)) << c.picture;
        }
    }
}

TEST(PictureExValidator, TypingPassesIncompleteTextAndTheFinalTestDoesNot)
{
    CPictureExValidator v(CString("##/##/####"), TRUE);
    EXPECT_EQ(v.m_nOptions, 5);
    EXPECT_EQ(v.GetValidatorType(), XVT_PICTURE);
    CString text("12");
    int pos = 2;
    EXPECT_TRUE(v.IsValidInput(text, FALSE, pos));
    EXPECT_EQ(text, CString("12/"));
    // TRUE as the second argument keeps the check from adding the slash that the call above filled
    // in.
    CString suppressed("12");
    EXPECT_TRUE(v.IsValidInput(suppressed, TRUE, pos));
    EXPECT_EQ(suppressed, CString("12"));
    CString wrong("1a");
    EXPECT_FALSE(v.IsValidInput(wrong, FALSE, pos));
    EXPECT_FALSE(v.IsValid(CString("12/05")));
    EXPECT_TRUE(v.IsValid(CString("12/05/2009")));
    // Empty text passes the final test although Picture gives it a result of its own, 2, so a
    // picture does not make a field mandatory.
    EXPECT_TRUE(v.IsValid(CString("")));
    EXPECT_EQ(v.Error(0), CString("Δεδομένα μη συμμορφώσιμα της μορφής:\n ##/##/####"));

    // With an empty picture there is nothing to compare with, and both checks accept whatever they
    // get.
    CPictureExValidator empty(CString(""), FALSE);
    CString any("x y z");
    EXPECT_TRUE(empty.IsValid(any));
    EXPECT_TRUE(empty.IsValidInput(any, FALSE, pos));
}

TEST(FilterValidator, OnlyTheSetsCharacters)
{
    CFilterValidator v(CString("ΝΟ"));
    EXPECT_EQ(v.GetValidatorType(), XVT_FILTER);
    // Every character must be in the set, so empty text passes for want of one that fails, and
    // "ΝΑΙ" fails at its second letter.
    EXPECT_TRUE(v.IsValid(CString("ΝΟΝ")));
    EXPECT_TRUE(v.IsValid(CString("")));
    EXPECT_FALSE(v.IsValid(CString("ΝΑΙ")));
    EXPECT_EQ(v.Error(0), CString("Μή έγκυρος χαρακτήρας για εισαγωγή"));

    CFilterValidator copy(v);
    v.SetValidChars("X");
    EXPECT_TRUE(copy.IsValid(CString("Ο")));   // the copy keeps its own set
    EXPECT_FALSE(v.IsValid(CString("Ο")));
    // The cast gives nullptr the type const char*. A null set is accepted and leaves no elements.
    EXPECT_TRUE(v.SetValidChars(static_cast<const char*>(nullptr)));
    EXPECT_EQ(v.m_nElements, 0);
}

TEST(RangeValidator, CharactersWhileTypingTheRangeOnTheWhole)
{
    tv::ScopedUserLocale locale(tv::GreekWindowsProfile());
    CRangeValidator v(10, 99);
    EXPECT_EQ(v.GetValidatorType(), XVT_RANGE);
    int pos = 0;
    CString typed("5");   // on the way to 50
    EXPECT_TRUE(v.IsValidInput(typed, TRUE, pos));
    CString letters("5a");
    EXPECT_FALSE(v.IsValidInput(letters, TRUE, pos));
    CString minus("-5");   // no sign below a minimum of 0 or more
    EXPECT_FALSE(v.IsValidInput(minus, TRUE, pos));

    struct Case {
        const char* text;
        bool valid;
    };
    // Both bounds belong to the range, and empty text counts as 0, which lies below 10. "55,5" is
    // valid because the comma is read as the decimal separator.
    const Case cases[] = {{"10", true}, {"99", true}, {"9.99", false}, {"99.01", false},
                          {"5", false}, {"50", true}, {"", false}, {"55,5", true}};
    for (const Case& c : cases)
        EXPECT_EQ(v.IsValid(CString(c.text)) != FALSE, c.valid) << c.text;
    // The message prints the bounds with five decimals and a point, even under the Greek locale.
    EXPECT_EQ(v.Error(0), CString("Ο αριθμός δεν ανήκει στο εύρος 10.00000 - 99.00000"));

    CRangeValidator negative(-200, 0);
    // A trailing minus is moved to the front while typing, and the final test also reads "150-" as
    // -150, inside -200 to 0.
    CString trailing("150-");
    EXPECT_TRUE(negative.IsValidInput(trailing, TRUE, pos));
    EXPECT_EQ(trailing, CString("-150"));
    EXPECT_TRUE(negative.IsValid(CString("150-")));
    EXPECT_TRUE(negative.IsValid(CString("")));   // 0 is in this range
}

TEST(RangeValidator, NumbersAreReadThroughTheFieldsPicture)
{
    tv::ScopedUserLocale locale(tv::GreekWindowsProfile());
    CRangeValidator v(1000, 2000);
    // Under this picture points group and the comma starts the decimals, so "1.234,50" is 1234.5,
    // and "2.000,01" is 2000.01, just over the upper bound.
    v.SetNumberPicture(CString("@E9,999.99"));
    EXPECT_DOUBLE_EQ(v.ReadNumber(CString("1.234,50")), 1234.5);
    EXPECT_TRUE(v.IsValid(CString("1.234,50")));
    EXPECT_FALSE(v.IsValid(CString("2.000,01")));
}

TEST(DateValidator, SingleDatesAndFromToPairs)
{
    tv::ScopedUserLocale locale(tv::GreekWindowsProfile());
    CDateValidator single(FALSE, nullptr);
    EXPECT_EQ(single.GetValidatorType(), XVT_DATE);
    EXPECT_TRUE(single.IsValid(CString("15/3/2009")));
    EXPECT_FALSE(single.IsValid(CString("31/2/2009")));
    // Separators with only blanks between them are an empty date, which passes only when the first
    // constructor argument is TRUE, as in the next validator.
    EXPECT_FALSE(single.IsValid(CString("  /  /    ")));
    EXPECT_EQ(single.GetErrorMessage(), CString("Η ημερομηνία δεν είναι έγκυρη."));
    CDateValidator optional(TRUE, nullptr);
    EXPECT_TRUE(optional.IsValid(CString("  /  /    ")));

    CWnd top;
    ASSERT_TRUE(top.CreateEx(0, u"", u"dates", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr));
    CEdit from;
    ASSERT_TRUE(from.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 20), &top, 1));
    // The validator reads the FROM date out of this edit at each check, so the loop below can
    // change it between calls without building a new validator.
    CDateValidator to(FALSE, &from);
    struct Case {
        const char* from;
        const char* to;
        bool valid;
        const char* message;
    };
    // Equal dates pass, since FROM may not be later than TO. The last row follows one that failed
    // on the FROM date and expects the general message again, so no message may stick from one
    // check to the next.
    const Case cases[] = {
        {"1/3/2009", "15/3/2009", true, "Η ημερομηνία δεν είναι έγκυρη."},
        {"15/3/2009", "15/3/2009", true, "Η ημερομηνία δεν είναι έγκυρη."},
        {"16/3/2009", "15/3/2009", false, "Η ημερομηνία ΑΠΟ πρέπει να είναι μικρότερη από την ημερομηνία ΕΩΣ."},
        {"32/3/2009", "15/3/2009", false, "Η ημερομηνία ΑΠΟ δεν είναι έγκυρη."},
        {"1/3/2009", "xx", false, "Η ημερομηνία δεν είναι έγκυρη."},
    };
    for (const Case& c : cases) {
        from.SetWindowText(CString(c.from));
        EXPECT_EQ(to.IsValid(CString(c.to)) != FALSE, c.valid) << c.from << " - " << c.to;
        EXPECT_EQ(to.GetErrorMessage().toStdString(), c.message) << c.from << " - " << c.to;
    }
    int pos = 0;
    CString anything("x");
    // Typing is not restricted by a date validator; even "x" passes until the final test.
    EXPECT_TRUE(to.IsValidInput(anything, FALSE, pos));
    top.DestroyWindow();
}

TEST(Validator, ErrorShowsAWarningOnlyWhenAsked)
{
    tv::test::MessageBoxAnswers boxes;
    CFilterValidator v(CString("0123456789"));
    v.Error(0);
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_EQ(v.Error(1), CString("Μή έγκυρος χαρακτήρας για εισαγωγή"));
    ASSERT_EQ(boxes.Count(), 1u);
    // The type also carries button bits, so only the icon bits are compared. An error icon would
    // leave 0x10 here, not the 0x30 of a warning.
    EXPECT_EQ(boxes.Shown()[0].type & MB_ICONWARNING, static_cast<UINT>(MB_ICONWARNING));
    // With an empty message there is nothing to show, and Error(1) opens no box.
    v.SetErrorMessage(CString());
    v.Error(1);
    EXPECT_EQ(boxes.Count(), 1u);
}

} // namespace
