// Our automation servers of the three fax back-ends: the WinFax SDK ("WinFax.SDKSend"), the
// Windows fax service ("FaxComEx.FaxServer", "FaxComEx.FaxDocument") and the Zetafax API
// ("ZfAPI32.ZfAPI"). Each queues the faxes it is asked to send in the user's fax outbox
// (FaxOutbox.h), marked with the back-end's name; Zetafax also reads its failed messages back
// from there.
//
//  1. WinFax is reached by dispatch id; each of its methods answers the 16-bit integer 0 on
//     success and 1 on failure (an empty recipient number, a missing attachment, a send
//     without recipients or attachments). A job is queued by Send; the object then reports it
//     ready (39) and done (30) at once.
//  2. The fax service answers a bad call with the object's error: submitting without a
//     connected server, a recipient without a number, a body file that does not exist, or
//     while the sending device is switched off. Its queue and device settings are kept for
//     the process (FaxServiceState).
//  3. Zetafax: the API logs a user on (a non-empty user id) and gives a session; the session
//     makes new messages and gives the outbox, whose message list holds the user's Zetafax jobs
//     (users compared ignoring case) in the order they were queued. A message's information is
//     its status (31 failed) and its two texts, name and subject.
//  4. Names, numbers and users are data of the jobs; none takes part in a path or a command.
#pragma once

#include <QtCore/QString>

namespace tv::office {

inline const QString kWinFaxProgId = QStringLiteral("WinFax.SDKSend");
inline const QString kFaxServerProgId = QStringLiteral("FaxComEx.FaxServer");
inline const QString kFaxDocumentProgId = QStringLiteral("FaxComEx.FaxDocument");
inline const QString kZetafaxProgId = QStringLiteral("ZfAPI32.ZfAPI");
inline const QString kWinFaxService = QStringLiteral("WinFax");
inline const QString kFaxService = QStringLiteral("FaxService");
inline const QString kZetafaxService = QStringLiteral("Zetafax");

// Registers the four servers (again: replaces them).
void RegisterFaxServers();
// Registers them the first time it is called in the process; later calls do nothing.
void EnsureFaxServers();

// The fax service's settings as its objects saved them (invariant 2).
struct FaxServiceSettings {
    long retries = 3;
    long retryDelay = 10;     // minutes
    int queueSaves = 0;       // how often the outgoing queue was saved
    bool sendEnabled = false; // device 1 may send
};
FaxServiceSettings& FaxServiceState();

// Test seams: the WinFax method (dispatch id) that answers failure from now on (0: none), and
// how many of the next Zetafax send attempts fail.
void SetWinFaxFailingMethod(long dispid);
void SetZetafaxSendFailures(int attempts);

} // namespace tv::office
