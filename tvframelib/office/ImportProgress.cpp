/*
 * Shows how far an import has come, in a window that lives as long as the object. The caller calls
 * Next as each phase begins; the text comes from the message catalogue, with a Greek default
 * passed along.
 */
#include "tvframelib/office/ImportProgress.h"

#include "tvframelib/data/TVSession.h"

namespace tv::office {

namespace {

const char* DefaultText(ImportProgress::Phase phase)
{
    switch (phase) {
    case ImportProgress::Structure: return "Ανάγνωση της δομής του αρχείου προς μεταφορά.";
    case ImportProgress::Table: return "Δημιουργία προσωρινού πίνακα μεταφοράς.";
    case ImportProgress::Reading: return "Ανάγνωση των δεδομένων.";
    case ImportProgress::Processing: return "Επεξεργασία των δεδομένων.";
    }
    return "";
}

} // namespace

ImportProgress::ImportProgress()
{
    const CString title = CTVSession::m_GenMsgs.GetMessageStr(742, CString("Μεταφορά των δεδομένων")).strPrompt;
    m_window.Create(nullptr, title.GetString());
    // Four steps of 1 match the four phases, so the last Next fills the bar.
    m_window.SetRange(0, 4, 1);
    if (m_window.GetSafeHwnd())
        m_window.SetFocus();
}

ImportProgress::~ImportProgress()
{
    if (m_window.GetSafeHwnd())
        m_window.DestroyWindow();
}

void ImportProgress::Next(Phase phase)
{
    m_window.SetText(CTVSession::m_GenMsgs.GetMessageStr(static_cast<UINT>(phase), CString(DefaultText(phase))).strPrompt);
    m_window.StepIt();
    // Waiting messages are handled here, so the window can repaint while the import keeps the
    // thread busy.
    m_window.PeekAndPump(FALSE);
}

} // namespace tv::office
