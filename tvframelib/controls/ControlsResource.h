// Resource ids of the controls subsystem, shared by its code and its resource script
// (tvframelib/res/Controls.rc). Plain #defines, so that the resource compiler reads them too.
#pragma once

// The input box (CXInputBox).
#define IDD_INPUTBOX            213
#define IDC_INPUT_CHOICE        3050
#define IDC_INPUT_TEXT          3130
#define IDC_INPUT_PROMPT        44621
