// The polling of the tax-signature exchange (CStringEx::GetTaxSignFrom): an answer file is
// looked for every interval, and the user is asked what to do after each run of tries.
//
// Exchange: command file removed -> a stale answer without error is used at once -> command
// written under a temporary name -> moved to the command name -> answer awaited -> answer read
// -> command and answer removed.
#pragma once

#include "platform/win32/WinTypes.h"

namespace tv::devices {

struct TAXSIGN_POLLING {
    DWORD dwIntervalMs = 100; // between looks for the answer file
    int nTriesPerPrompt = 6000; // looks before the user is asked (about ten minutes)
};

// The polling in force; tests shorten it. SetTaxSignPolling with the defaults restores them.
TAXSIGN_POLLING TaxSignPolling();
void SetTaxSignPolling(const TAXSIGN_POLLING& polling);

} // namespace tv::devices
