// The window of a backup or restore run where nobody watches: it shows nothing, and its file
// dialog picks the file it was given.
#pragma once

#include "tvframelib/backup/BkpCommon.h"

namespace tv::test {

class PickingRunWindow : public CBkpRunWindow {
public:
    explicit PickingRunWindow(const CString& choice) : m_choice(choice) {}
    void SetStatusMsg(const CString&) override {}
    void StartWork() override {}
    void EndWork() override {}
    void PauseWork(BOOL) override {}
    void Animate(BOOL) override {}
    void ShowProgress(const CString&, LONGLONG, LONGLONG) override {}
    void SetNumberLabel(const CString&, COLORREF, COLORREF) override {}
    void SetSizeLabel(int, const CString&, COLORREF, COLORREF) override {}
    BOOL ChooseRestoreFile(const CString&, const CString&, CString& chosen) override
    {
        chosen = m_choice;
        return TRUE;
    }

private:
    CString m_choice;
};

} // namespace tv::test
