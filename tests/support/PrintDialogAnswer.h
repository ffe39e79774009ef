// The library's print dialog answered with a file, for tests of print-outs that end in a PDF.
// Header-only: it names the library's dialog, so only the library's tests include it.
#pragma once

#include "platform/mfc/Controls.h"
#include "tests/support/GuiHelpers.h"
#include "tests/support/PrintOutput.h"
#include "tvframelib/lists/GLPrintDialog.h"
#include "tvframelib/lists/ListsResource.h"

namespace tv::test {

// Answers every print dialog while it lives: its output becomes `file`, with "Σε αρχείο"
// checked when `toFile`; other modal dialogs are left alone. Dialogs() counts the answers.
class PrintDialogAnswer {
public:
    explicit PrintDialogAnswer(const QString& file, bool toFile = false)
        : m_script([this, file, toFile](CDialog* d) {
              auto* print = dynamic_cast<CGLPrintDialog*>(d);
              if (!print)
                  return;
              ++m_dialogs;
              print->m_strOutputFile = CString(file);
              print->CheckDlgButton(IDC_PRN_TOFILE, toFile ? BST_CHECKED : BST_UNCHECKED);
              print->SendMessage(WM_COMMAND, IDOK, 0);
          })
    {
    }
    int Dialogs() const { return m_dialogs; }

private:
    int m_dialogs = 0;
    ModalScript m_script;
};

} // namespace tv::test
