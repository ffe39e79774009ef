// CCmWordWr: turns a plain-text report file into a Word document through Word's automation
// server ("Word.Application"): start Word, open the text (Greek Windows code page 1253), lay
// the page out for the width of the report's lines, save it in Word's own format or print it.
//
//  1. Every operation catches any automation error and answers FALSE; nothing is shown or
//     logged (the caller decides what the user sees). A step that fails half-way leaves what
//     it already changed.
//  2. Optional automation arguments go as the missing variant; TRUE and FALSE go to Word as
//     the 16-bit integers 1 and 0.
//  3. Copies share the same Word objects, each holding its own reference. The destructor
//     releases the references it holds; it neither closes the document nor quits Word.
//  4. A writer and its objects belong to the thread that made them.
//
// Run: Create(FALSE) -> Open(text file) -> AutoFormatText(widest line) -> SaveAs(Word file)
// or Print -> Close.
#pragma once

#include "platform/ado/Variant.h"
#include "platform/com/Dispatch.h"
#include "platform/mfc/String.h"

class CCmWordWr {
public:
    // Paper choice by the width of the widest line (characters).
    static constexpr int kPortraitWidth = 80;    // up to this: A4 portrait
    static constexpr int kA4LandscapeWidth = 121; // up to this: A4 landscape
    static constexpr int kCondensedWidth = 180;   // from this: A3 landscape, condensed characters
    static constexpr double kMarginPoints = 56.0;

    CCmWordWr();
    CCmWordWr(const CCmWordWr&) = default;
    CCmWordWr& operator=(const CCmWordWr&) = default;
    virtual ~CCmWordWr();

    // Starts Word; FALSE when "Word.Application" cannot be created.
    BOOL Create(BOOL visible);
    // Opens the text file (code page 1253) as the document; FALSE without Word or when Word
    // cannot open it.
    BOOL Open(CString fileName);
    // Margins, paper, orientation and a fixed-pitch font for lines of `width` characters.
    // TRUE without any call when no document is open.
    BOOL AutoFormatText(int width);
    // Saves the document in Word's own format; TRUE without any call when no document is open.
    BOOL SaveAs(CString fileName);
    // Prints the document; FALSE when there is none.
    BOOL Print();
    // Closes the document (when one is open) and quits Word (when it was started).
    BOOL Close();

    CString m_strFileName;
    _variant_t m_varTrue;
    _variant_t m_varFalse;
    _variant_t m_varMissing;
    _variant_t m_varEncoding;

protected:
    BOOL HasDocument() const { return m_document.m_lpDispatch != nullptr; }
    // The document's page set-up with the margins or the paper of `width` set, written back.
    void SetMargins();
    void SetPaper(int width);
    void SetFont(int width);

    COleDispatchDriver m_application;
    COleDispatchDriver m_documents;
    COleDispatchDriver m_document;
};
