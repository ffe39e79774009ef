// CRootEkEtaireies: the printout of the company selection's list, one line per company and
// fiscal year (code, name, fiscal year, street) in the order of the statement it is given.
// A statement that does not open, or opens empty, prints nothing and gives FALSE unless the
// empty-page option is on.
#pragma once

#include "tvframelib/print/Print2Txt.h"

class CRootEkEtaireies : public CPrint2Txt {
public:
    CRootEkEtaireies() = default;
    ~CRootEkEtaireies() override = default;

    BOOL Print() override;
    BOOL PrintLine(int pass) override;
    BOOL PrintPageHeader() override;

    CString m_strTitle;
    CString m_strUnderline;
    CString m_strHeadings;
    CString m_strUnderline2;

private:
    BOOL WriteReportLine(const CString& line) { return WriteLine(line, CString(), TRUE, CString(), TRUE, TRUE); }
};
