// Document forms laid out by a Crystal report: after the text composition has filled the
// script's temporary table and parameter values, the report is printed from that table on the
// report's connection (which must be the script's, the table being local to it).
#include "tvframelib/print/DBEPrint2Txt.h"

#include "tvframelib/print/DBECrystal.h"

BOOL CDBEPrint2Txt::PrintDBE2Crystal()
{
    return PrintDBEForm2Crystal(m_Script.GetCrystalForm(), m_pConnection, 0);
}

BOOL CDBEPrint2Txt::PrintDBECopies2Crystal()
{
    return PrintDBEForm2Crystal(m_Script2.GetCrystalForm(), m_pConnection, static_cast<short>(m_nCopies - 1));
}
