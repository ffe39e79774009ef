// Document forms whose main script names a Crystal report go to Crystal Reports instead of a
// text printer. This build carries no Crystal Reports road for forms: both hand-overs report
// failure and print nothing, and the form's text output is left untouched.
#include "tvframelib/print/DBEPrint2Txt.h"

BOOL CDBEPrint2Txt::PrintDBE2Crystal() { return FALSE; }

BOOL CDBEPrint2Txt::PrintDBECopies2Crystal() { return FALSE; }
