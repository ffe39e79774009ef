// What an unattended run without a screen learns about modal dialogs that nobody answers.
//
// Offscreen nobody sees a window, so a modal dialog that no hook or answer list answers would
// wait silently for ever. The layer never ends such a dialog on its own (it stays open, as on
// a desktop); instead it says on stderr which dialog waits: its template id and caption.
// A dialog that ends its own modal loop without anyone's answer (a program's main dialog in an
// unattended run) is marked so, and gets no notice.
#pragma once

class CDialog;

namespace tv {

// Offscreen only: writes the notice for the dialog, unless it is marked as ending by itself.
void ReportWaitingDialog(CDialog* dialog);
// Marks (or unmarks) the dialog as one that ends by itself; the mark goes with its modal run.
void SetEndsByItself(CDialog* dialog, bool endsByItself);

} // namespace tv
