// Resource ids of the Crystal Reports dialog. Plain #defines, so that the resource compiler
// reads them too.
#pragma once

#define IDD_CM_CRYSTAL          1319
#define IDC_CRYSTAL_VIEWER      100     // the viewer control, made over the whole client area
