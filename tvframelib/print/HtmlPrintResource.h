// Resource ids of the HTML printing dialog. Plain #defines, so that the resource compiler
// reads them too.
#pragma once

#define IDD_PRINT_HTML          11596
#define IDC_PRINT_HTML_BROWSER  45268   // the browser takes this control's place
#define IDC_PRINT_HTML_TEXT     45269
#define IDI_PRINT_HTML          5000
