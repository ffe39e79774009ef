// The input validators of the masked edit.
//
// A validator decides whether an edit's text is acceptable while the user types
// (IsValidInput, which may rewrite the text) and when the field is left or the record saved
// (IsValid / Valid), and carries the message the edit shows when the text is refused. An edit
// owns at most one; it deletes it through the virtual destructor.
//
//  1. No operation throws; refusals are Boolean results and the text of Error.
//  2. A validator keeps only its settings and the working text of the last check between
//     calls, so one object may check any number of texts.
//  3. A copy never shares the valid-character set with its source.
#pragma once

#include "tvframelib/controls/ControlMessages.h"

#include "platform/mfc/String.h"

#include <memory>

class CWnd;

class CValidator {
public:
    CValidator();
    CValidator(const CValidator& other);
    CValidator& operator=(const CValidator& other);
    virtual ~CValidator();

    // The final test of a whole text. The base accepts everything.
    virtual BOOL IsValid(CString text);
    // The test made while typing; may rewrite `text`. `suppressFill` keeps the picture
    // validator from filling in literals; `pos` is the caret.
    virtual BOOL IsValidInput(CString& text, BOOL suppressFill, int& pos);
    // Shows the message in a warning box when `show` is nonzero and the message is not empty;
    // returns the message text.
    virtual CString Error(int show);

    // TRUE when IsValid accepts the text (no message).
    BOOL Valid(const CString& text);
    void SetErrorMessage(const CString& text) { m_strErrorMessage = text; }
    CString GetErrorMessage() const { return m_strErrorMessage; }
    // The valid-character set := the characters of `chars` (an empty or null text: none).
    BOOL SetValidChars(const CString& chars);
    BOOL SetValidChars(const char* chars);
    // A zero-filled set of `count` elements (none for count <= 0); FALSE when allocation fails.
    BOOL AllocElements(int count, int size);
    TCHAR* _GetCharPtr(int index) { return m_pElements.get() + index; }
    unsigned long GetValidatorType() const { return m_dwValidatorType; }
    void SetValidatorType(unsigned long type) { m_dwValidatorType = type; }
    unsigned int GetLimitText() const { return m_nLimitText; }
    // TRUE when `ch` is in the valid-character set.
    BOOL IsValidChar(TCHAR ch) const;

    int m_nOptions = 0;
    int m_nStatus = 0;
    int m_nElements = 0;

protected:
    // A digit or a blank.
    static BOOL IsNumber(TCHAR ch);
    static BOOL IsSpecial(TCHAR ch, const CString& set) { return set.Find(ch) >= 0; }
    // Moves the last "+" or "-" of m_strInput to its front ("150-" -> "-150").
    void ArrangeSign();

    std::unique_ptr<TCHAR[]> m_pElements;
    unsigned long m_dwValidatorType = XVT_BASE;
    unsigned int m_nLimitText = ~0u;
    int m_nPos = 0;
    int m_nPicEnd = 0;
    int m_nPicPos = 0;
    int m_nInputPos = 0;
    CString m_strPicture;
    CString m_strInput;
    CString m_strErrorMessage;
    CString m_strSpecials;
};

class CFilterValidator : public CValidator {
public:
    CFilterValidator() = default;
    explicit CFilterValidator(const CString& validChars);
    // TRUE when every character is in the set (an empty text too).
    BOOL IsValid(CString text) override;
    BOOL IsValidInput(CString& text, BOOL suppressFill, int& pos) override;
};

// A number between a minimum and a maximum (both included). While typing it checks the
// characters (digits, point, sign, blank) and puts a trailing sign in front; the range is
// checked on the whole value when the field is left.
class CRangeValidator : public CFilterValidator {
public:
    CRangeValidator(double minimum, double maximum);
    BOOL IsValid(CString text) override;
    BOOL IsValidInput(CString& text, BOOL suppressFill, int& pos) override;
    CString Error(int show) override;
    // The picture numbers are read with (the edit's numeric mask); empty: plain numbers in
    // which the locale's decimal separator also counts as the point.
    void SetNumberPicture(const CString& picture) { m_strNumberPicture = picture; }
    // The value of `text` as this validator reads it.
    double ReadNumber(const CString& text) const;

    double m_dMax;
    double m_dMin;

private:
    CString m_strNumberPicture;
};

// A valid date; with a paired "from" edit also a date not before that one.
class CDateValidator : public CValidator {
public:
    CDateValidator(int allowEmpty, CWnd* fromEdit);
    BOOL IsValid(CString text) override;
    BOOL IsValidInput(CString& text, BOOL suppressFill, int& pos) override;

    CString m_strMsgInvalid;
    CString m_strMsgFromInvalid;
    CString m_strMsgFromAfterTo;
    int m_bAllowEmpty;
    CWnd* m_pFromEdit;

private:
    BOOL CheckApo(const CString& toDate);
};

// Text that fits a picture: # digit or blank, ? letter, & letter upper-cased, ! any upper-cased,
// @ and X any, $ letter or digit, *n repetition, [ ] optional group, { } group, ; escape, any
// other character a literal that a typed blank stands for.
class CPictureExValidator : public CValidator {
public:
    // Result codes of Picture.
    enum { prComplete = 0, prIncomplete = 1, prEmpty = 2, prError = 3, prSyntax = 4, prAmbiguous = 5,
           prIncompNoFill = 6 };

    CPictureExValidator(const CString& picture, BOOL autoFill);
    BOOL IsValid(CString text) override;
    BOOL IsValidInput(CString& text, BOOL suppressFill, int& pos) override;
    CString Error(int show) override;
    // Matches `text` against the picture and rewrites it; a result code (never 5 or 6).
    virtual int Picture(CString& text, BOOL fill);

protected:
    BOOL SyntaxCheck() const;
    int Process(int end);
    int Scan();
    int Iteration();
    int Group();
    int CheckComplete(int result);
    void SkipToComma();
    int CalcTerm() const;
    void ToGroupEnd(int& pos) const;
    void Consume(TCHAR ch);
    static bool IsComplete(int result) { return result == prComplete || result == prAmbiguous; }
    static bool IsIncomplete(int result) { return result == prIncomplete || result == prIncompNoFill; }

private:
    TCHAR PicAt(int pos) const;
};
