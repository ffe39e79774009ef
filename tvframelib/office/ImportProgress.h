// The progress window of an import: the catalogue's title (message 742) and one step for each
// of the four phases (messages 743 to 746), closed when the object goes away.
#pragma once

#include "tvframelib/controls/ProgressWnd.h"

namespace tv::office {

class ImportProgress {
public:
    ImportProgress();
    ~ImportProgress();
    ImportProgress(const ImportProgress&) = delete;
    ImportProgress& operator=(const ImportProgress&) = delete;

    // The phases of an import, by their catalogue messages.
    enum Phase { Structure = 743, Table = 744, Reading = 745, Processing = 746 };
    // Shows the phase's text, steps the bar and lets the window paint.
    void Next(Phase phase);
    CProgressWnd& Window() { return m_window; }

private:
    CProgressWnd m_window;
};

} // namespace tv::office
