// Fax sending: the static operations of CPrint2Txt that send a file through one of three fax
// back-ends reached by automation, the WinFax SDK, the Windows fax service and the Zetafax API.
// They run on the calling thread, block it while the back-end works, and show their own
// messages; none of them uses a report object.
//
//  1. WinFax is driven by dispatch id; a method answering 1 has failed. The first failed
//     set-up step shows its message and the job is still waited for and ended; a failed send
//     returns at once.
//  2. The Windows fax service shows nothing: any automation error is a FALSE.
//  3. Zetafax sends with retries: attempts 1 and 2 are followed by a pause of 1000 ms, later
//     ones by the question whether to try again. An automation error outside the attempts
//     shows the error's source, description and message.
//  4. File names, fax numbers, names and users are passed to the back-ends as data only.
#include "tvframelib/print/Print2Txt.h"

#include "platform/com/Dispatch.h"
#include "platform/mfc/MsgBox.h"
#include "platform/office/FaxServers.h"
#include "platform/win32/Clock.h"
#include "platform/win32/Path.h"
#include "tvframelib/controls/ProgressWnd.h"
#include "tvframelib/data/TVSession.h"

#include <QtCore/QFileInfo>

#include <vector>

#ifndef E_NOINTERFACE
// Standard COM code for a missing interface, supplied for platform headers that lack it.
// ZetafaxSession and ZetaFaxAPI both compare the start-up error with it.
#define E_NOINTERFACE (static_cast<HRESULT>(0x80004002u))
#endif

namespace {

// The hook lives in a function-local static, built at the first call, so it can be set or read
// whatever the start-up order of other units. The returned reference is what SetFaxPauseHook
// assigns through.
std::function<void(DWORD)>& PauseHook()
{
    static std::function<void(DWORD)> hook;
    return hook;
}

// Both the WinFax polling and the Zetafax retries wait through here. A set hook replaces the sleep
// altogether: it gets the milliseconds and decides for itself whether any time passes.
void Pause(DWORD milliseconds)
{
    if (PauseHook())
        PauseHook()(milliseconds);
    else
        ::Sleep(milliseconds);
}

// ---- WinFax ----

constexpr DISPID kWinFaxKeepRunning = 37;
constexpr DISPID kWinFaxSend = 6;
constexpr DISPID kWinFaxReady = 39;
constexpr DISPID kWinFaxDone = 30;
constexpr DISPID kWinFaxEnd = 32;
constexpr DISPID kWinFaxReset = 41;
// WinFaxFinish relies on this being 1: WinFaxCall returns it after an automation error, and there
// it ends both waiting loops.
constexpr short kWinFaxFailed = 1;
constexpr DWORD kWinFaxWaitStep = 2000;

// A WinFax method's answer; an automation error counts as a failure.
short WinFaxCall(const COleDispatchDriver& fax, DISPID id, std::initializer_list<_variant_t> args = {})
{
    // The call itself can throw, and so can turning the returned variant into a short. Both end in
    // the failed answer, so callers compare one value and need no handlers of their own.
    try {
        return static_cast<short>(fax.InvokeHelper(id, DISPATCH_METHOD, args));
    } catch (CException* e) {
        e->Delete();
    } catch (const _com_error&) {
    }
    return kWinFaxFailed;
}

// Waits until WinFax has taken the job and finished it, then ends the session.
void WinFaxFinish(const COleDispatchDriver& fax)
{
    const _variant_t zero(short(0));
    // Only the answer 0 keeps this loop waiting. An automation error arrives as 1 and ends it, so
    // a WinFax that has gone away is not polled for ever.
    while (WinFaxCall(fax, kWinFaxReady) == 0) {
        WinFaxCall(fax, kWinFaxKeepRunning, {zero});
        Pause(kWinFaxWaitStep);
    }
    Pause(kWinFaxWaitStep);
    // Here the test is the other way round: anything but 1 means that the job is still running. An
    // automation error also gives 1 and so counts as the end of the wait.
    while (WinFaxCall(fax, kWinFaxDone, {zero}) != 1) {
        WinFaxCall(fax, kWinFaxKeepRunning, {zero});
        Pause(kWinFaxWaitStep);
    }
    // The answers are not looked at, so a failing end call does not change the result that
    // SendWinFaxS returns.
    for (int i = 0; i < 3; ++i)
        WinFaxCall(fax, kWinFaxEnd);
}

// ---- Zetafax ----

constexpr long kZetafaxFailedStatus = 31;
constexpr int kZetafaxQuietAttempts = 2;
constexpr DWORD kZetafaxRetryPause = 1000;
constexpr int kZetafaxMsgTextLength = 50;
const CString kRetryQuestion = CString("Αποτυχία αποστολής FAX!\n\nΝα γίνει επανάληψη;");

// The three-line warning of an automation error.
void ShowComError(const CString& source, const CString& description, HRESULT code)
{
    // The labels stay even when a text is empty, as for a plain COleException, where
    // ZetafaxGuarded has only the error code to show.
    CString text = CString("Source : ") + source + CString("\n");
    text += CString("Description : ") + description + CString("\n");
    text += CString("ErrorMessage : ") + _com_error(code).ErrorMessage() + CString("\n");
    AfxMessageBox(text, MB_ICONWARNING);
}

// Runs a Zetafax operation: an automation error shows the warning, anything else is silent;
// both give `failed`.
template <typename Result, typename Body>
Result ZetafaxGuarded(Result failed, Body body)
{
    // The order of the handlers matters: both OLE exceptions derive from CException, so the
    // general handler placed first would swallow them without the warning. Each handler deletes
    // its exception, which MFC throws by pointer. Result is deduced from `failed`, so its type
    // fixes what the body's value is converted to; ZetaFaxResendFailed passes -1L to get a long.
    try {
        return body();
    } catch (COleDispatchException* e) {
        ShowComError(e->m_strSource, e->m_strDescription, e->m_scError);
        e->Delete();
    } catch (COleException* e) {
        ShowComError(CString(), CString(), e->m_sc);
        e->Delete();
    } catch (CException* e) {
        e->Delete();
    } catch (...) {
    }
    return failed;
}

// The Zetafax API object and the user's session on it.
struct ZetafaxSession {
    COleDispatchDriver api;
    COleDispatchDriver session;

    // Starts the API and logs the user on. The constructor reports failure only by throwing, so
    // each caller builds the session inside its own try block or inside ZetafaxGuarded.
    explicit ZetafaxSession(const CString& user)
    {
        COleException why;
        // E_NOINTERFACE is let through and Logon is still tried; ZetaFaxAPI applies the same rule
        // when it says whether Zetafax is there, so the two must change together.
        if (!api.CreateDispatch(_T("ZfAPI32.ZfAPI"), &why) && why.m_sc != E_NOINTERFACE)
            AfxThrowOleException(why.m_sc);
        session.AttachDispatch(api.GetObject(QStringLiteral("Logon"), {_variant_t(user), _variant_t(short(0))}));
    }
    // The outbox's message list as it stands now.
    COleDispatchDriver Messages() const
    {
        COleDispatchDriver outbox(session.GetObject(QStringLiteral("Outbox")));
        return COleDispatchDriver(outbox.GetObject(QStringLiteral("GetMsgList")));
    }
};

struct MessageInfo {
    long status = 0;
    CString name;     // the first text
    CString subject;  // the second text
};

// The texts are returned untrimmed on purpose: DeleteByName compares the name exactly, while
// callers that list or match names trim their own copy.
MessageInfo InfoOf(const COleDispatchDriver& message)
{
    COleDispatchDriver info(message.GetObject(QStringLiteral("GetMsgInfo")));
    MessageInfo out;
    out.status = static_cast<long>(info.GetProperty(QStringLiteral("Status")));
    out.name = CString(info.GetProperty(QStringLiteral("Name")).BstrText());
    out.subject = CString(info.GetProperty(QStringLiteral("Subject")).BstrText());
    return out;
}

// Calls `each` for every failed message with a name of the list (trimmed name and the info).
template <typename Each>
void ForEachFailed(const COleDispatchDriver& list, Each each)
{
    // Positions run from 0 to count - 1 and the count is read once. A callback must therefore not
    // delete messages during the walk, as later positions could shift; callers that delete collect
    // first and delete afterwards.
    const long count = static_cast<long>(list.GetProperty(QStringLiteral("Count")));
    for (long i = 0; i < count; ++i) {
        COleDispatchDriver message(list.GetObject(QStringLiteral("Item"), {_variant_t(i)}));
        MessageInfo info = InfoOf(message);
        if (info.status != kZetafaxFailedStatus)
            continue;
        // The info belongs to this one message and is passed as a modifiable reference, so a
        // callback may trim its texts in place.
        each(message, info);
    }
}

// Sends with the retry rule; FALSE when the user gave up.
BOOL SendWithRetries(const COleDispatchDriver& message)
{
    // Traced with a send that keeps failing: attempts 1 and 2 each pause and go round again,
    // attempt 3 asks the user, and a Yes starts attempt 4 at once, without a pause. From then on
    // each failure asks again, so only a success or a No ends the loop.
    for (int attempt = 1;; ++attempt) {
        try {
            message.Call(QStringLiteral("Send"));
            return TRUE;
        } catch (CException* e) {
            e->Delete();
        } catch (...) {
        }
        if (attempt <= kZetafaxQuietAttempts) {
            Pause(kZetafaxRetryPause);
            continue;
        }
        if (AfxMessageBox(kRetryQuestion, MB_ICONERROR | MB_YESNO) != IDYES)
            return FALSE;
    }
}

// A new message of the session with one recipient, its files and its texts.
COleDispatchDriver NewMessage(const ZetafaxSession& zf, const std::vector<_variant_t>& recipient, const QStringList& files,
                              const CString& sender, const CString& msgText, const CString& msgName)
{
    // Builds the message completely but does not send it; the caller passes it to SendWithRetries.
    // An automation error on the way leaves by exception.
    COleDispatchDriver message(zf.session.GetObject(QStringLiteral("CreateNewMsg")));
    COleDispatchDriver recipients(message.GetObject(QStringLiteral("Recipients")));
    // The recipient's values go by position. ZetaFaxResendFailed fills them from Name,
    // Organisation and Fax, in that order, so other callers must keep to it.
    recipients.Invoke(QStringLiteral("AddFaxRecipient"), DISPATCH_METHOD, recipient);
    COleDispatchDriver fileList(message.GetObject(QStringLiteral("Files")));
    for (const QString& file : files)
        fileList.Call(QStringLiteral("Add"), {_variant_t(file)});
    message.SetProperty(QStringLiteral("Sender"), _variant_t(sender));
    message.SetProperty(QStringLiteral("Subject"), _variant_t(msgText));
    message.SetProperty(QStringLiteral("Priority"), _variant_t(1L));
    message.SetProperty(QStringLiteral("Name"), _variant_t(msgName));
    return message;
}

// One copy of a failed message: the new message and what the progress window shows of it.
struct ResendCopy {
    COleDispatchDriver message;
    // Kept as read, blanks included, because DeleteByName searches for exactly this text.
    CString name;
    CString recipient;
};

// Called before the work on a copy, so the window names the item in progress. With 3 copies the
// bar stands at 3 while the third is still being handled. Messages are pumped here because the
// automation calls in between block the thread.
void ShowStep(CProgressWnd& window, const ResendCopy& copy)
{
    CString text;
    text.Format(CString("FAX: [%s] - %s"), copy.name, copy.recipient);
    window.SetText(text);
    window.StepIt();
    window.PeekAndPump(TRUE);
}

// Deletes the first message of a fresh outbox list whose name is `name` exactly; errors are
// ignored.
void DeleteByName(const ZetafaxSession& zf, const CString& name)
{
    // Errors stop here so that the loop in ZetaFaxResendFailed goes on to the next copy.
    try {
        const COleDispatchDriver list = zf.Messages();
        const long count = static_cast<long>(list.GetProperty(QStringLiteral("Count")));
        for (long i = 0; i < count; ++i) {
            COleDispatchDriver message(list.GetObject(QStringLiteral("Item"), {_variant_t(i)}));
            if (InfoOf(message).name == name) {
                message.Call(QStringLiteral("Delete"), {_variant_t(1L)});
                // Leaving at once avoids walking on over positions that the deletion may have
                // shifted.
                return;
            }
        }
    } catch (CException* e) {
        e->Delete();
    } catch (...) {
    }
}

} // namespace

// An empty function brings back the real sleep, since Pause tests the hook before calling it.
void CPrint2Txt::SetFaxPauseHook(std::function<void(DWORD)> hook) { PauseHook() = std::move(hook); }

// Tests for WinFax by really creating its automation object; the local driver releases it on
// return. Any error simply means not available.
BOOL CPrint2Txt::WinFaxAPI()
{
    tv::office::EnsureFaxServers();
    try {
        COleDispatchDriver fax;
        return fax.CreateDispatch(_T("WinFax.SDKSend"));
    } catch (CException* e) {
        e->Delete();
    } catch (...) {
    }
    return FALSE;
}

// The unnamed parameters are ignored. They keep the list in step with SendFaxS, which takes the
// same eleven types in the same order.
BOOL CPrint2Txt::SendWinFaxS(CString file, CString, CString subject, CString faxNumber, CString recipient, CString, CString,
                             CString, CString, long, long)
{
    tv::office::EnsureFaxServers();
    // Only the existence test uses the native path; the attachment step below hands WinFax the
    // name as the caller gave it.
    const QString native = tv::NativePath(file.qt());
    if (native.isEmpty() || !QFileInfo(native).isFile()) {
        CString text;
        text.Format(CString("Mising File : %s"), file);
        AfxMessageBox(text);
        return FALSE;
    }
    COleDispatchDriver fax;
    try {
        if (!fax.CreateDispatch(_T("WinFax.SDKSend"))) {
            AfxMessageBox(CString("WinFax.SDKSend - Create Dispatch Failed"));
            return FALSE;
        }
    } catch (CException* e) {
        e->Delete();
        WinFaxCall(fax, kWinFaxReset);
        AfxMessageBox(CString("WinFax.SDKSend - Create Dispatch Failed"));
        return FALSE;
    }
    const _variant_t zero(short(0)), one(short(1));
    WinFaxCall(fax, kWinFaxKeepRunning, {zero});

    struct Step {
        DISPID id;
        std::vector<_variant_t> args;
        const char* failure;
    };
    // The table's order is the order of the calls. The recipient's name and number are set before
    // the step that adds the recipient, and old attachments are removed before the new file is
    // added. Each row carries the message for its own failure.
    const Step steps[] = {
        {22, {zero}, "WinFax.SDKSend - Could not set ues Cover"},
        {4, {_variant_t(subject)}, "WinFax.SDKSend - Could not set Subject Text"},
        {28, {zero}, "WinFax.SDKSend - Could not set Preview"},
        {17, {zero}, "WinFax.SDKSend - Could not set no Credit card"},
        {18, {one}, "WinFax.SDKSend - Could not set Fax resolution"},
        {2, {_variant_t(recipient)}, "WinFax.SDKSend - Could not set recipient Name"},
        {3, {_variant_t(faxNumber)}, "WinFax.SDKSend - Could not set recipient Local number"},
        {34, {_variant_t(CString())}, "WinFax.SDKSend - Could not set recipient Area Code"},
        {14, {one}, "WinFax.SDKSend - Could not set event on hold"},
        {33, {}, "WinFax.SDKSend - Could not Add recipient"},
        {43, {}, "WinFax.SDKSend - Could not remove Attachments"},
        {21, {_variant_t(file)}, "WinFax.SDKSend - Could not Add Attachment File"},
    };
    BOOL result = TRUE;
    for (const Step& step : steps) {
        // Starting from the failed value makes a step that throws count as failed, just like one
        // that answers 1.
        short answer = kWinFaxFailed;
        try {
            answer = static_cast<short>(fax.InvokeHelper(step.id, DISPATCH_METHOD, step.args));
        } catch (CException* e) {
            e->Delete();
        }
        if (answer == kWinFaxFailed) {
            AfxMessageBox(CString(step.failure));
            result = FALSE;
            break;
        }
    }
    if (result && WinFaxCall(fax, kWinFaxSend, {one}) == kWinFaxFailed) {
        AfxMessageBox(CString("WinFax.SDKSend - Could not Send the Fax Job..to WinFax"));
        fax.ReleaseDispatch();
        return FALSE;
    }
    // Reached after a failed set-up step too, so the session is ended in that case as well;
    // `result` still carries the FALSE.
    WinFaxFinish(fax);
    fax.ReleaseDispatch();
    return result;
}

BOOL CPrint2Txt::FaxXPAPI()
{
    tv::office::EnsureFaxServers();
    try {
        COleDispatchDriver server;
        return server.CreateDispatch(_T("FaxComEx.FaxServer"));
    } catch (CException* e) {
        e->Delete();
    } catch (...) {
    }
    return FALSE;
}

// Sends through the service in a fixed order: connect, save the queue and device settings, fill
// the document, submit. The first error abandons the rest, but settings already saved are not put
// back.
BOOL CPrint2Txt::SendFaxS(CString file, CString documentName, CString subject, CString faxNumber, CString recipient,
                          CString senderName, CString senderBillingCode, CString senderDepartment, CString senderFaxNumber,
                          long retries, long retryDelay)
{
    tv::office::EnsureFaxServers();
    try {
        COleDispatchDriver server, document;
        if (!server.CreateDispatch(_T("FaxComEx.FaxServer")) || !document.CreateDispatch(_T("FaxComEx.FaxDocument")))
            return FALSE;
        server.Call(QStringLiteral("Connect"), {_variant_t(CString())});

        COleDispatchDriver folders(server.GetObject(QStringLiteral("Folders")));
        COleDispatchDriver queue(folders.GetObject(QStringLiteral("OutgoingQueue")));
        // A negative value leaves the queue's own setting alone, while 0 is a real value and is
        // written. Both settings belong to the outgoing queue, not to this document, so they reach
        // beyond this one fax.
        if (retries > -1)
            queue.SetProperty(QStringLiteral("Retries"), _variant_t(retries));
        if (retryDelay > -1)
            queue.SetProperty(QStringLiteral("RetryDelay"), _variant_t(retryDelay));
        queue.Call(QStringLiteral("Save"));

        COleDispatchDriver devices(server.GetObject(QStringLiteral("GetDevices")));
        // The service counts its devices from 1, so this is the first one. It is the only device
        // enabled here, and the change is saved before the submit.
        COleDispatchDriver device(devices.GetObject(QStringLiteral("Item"), {_variant_t(1L)}));
        device.SetProperty(QStringLiteral("SendEnabled"), _variant_t(true));
        device.Call(QStringLiteral("Save"));

        document.SetProperty(QStringLiteral("Body"), _variant_t(file));
        document.SetProperty(QStringLiteral("DocumentName"), _variant_t(documentName));
        document.SetProperty(QStringLiteral("Subject"), _variant_t(subject));
        document.SetProperty(QStringLiteral("ScheduleType"), _variant_t(2L));
        document.SetProperty(QStringLiteral("Priority"), _variant_t(1L));
        COleDispatchDriver recipients(document.GetObject(QStringLiteral("Recipients")));
        COleDispatchDriver added(recipients.GetObject(QStringLiteral("Add"), {_variant_t(faxNumber), _variant_t(recipient)}));
        COleDispatchDriver sender(document.GetObject(QStringLiteral("Sender")));
        // An empty text is skipped rather than written, so the Sender object keeps whatever it
        // already holds for that property.
        const std::pair<const char*, const CString*> senderTexts[] = {
            {"Name", &senderName}, {"BillingCode", &senderBillingCode}, {"Department", &senderDepartment}, {"FaxNumber", &senderFaxNumber}};
        for (const auto& [property, value] : senderTexts)
            if (!value->IsEmpty())
                sender.SetProperty(QString::fromLatin1(property), _variant_t(*value));
        // Submits over the connection opened above, which is why the server object is passed and
        // must still be alive here.
        document.Call(QStringLiteral("ConnectedSubmit"), {_variant_t(server.m_lpDispatch)});
        return TRUE;
    } catch (CException* e) {
        e->Delete();
    } catch (...) {
    }
    return FALSE;
}

// E_NOINTERFACE counts as present, matching what ZetafaxSession accepts at start-up.
BOOL CPrint2Txt::ZetaFaxAPI()
{
    tv::office::EnsureFaxServers();
    COleDispatchDriver api;
    COleException why;
    return api.CreateDispatch(_T("ZfAPI32.ZfAPI"), &why) || why.m_sc == E_NOINTERFACE;
}

BOOL CPrint2Txt::SendZetaFaxS(CString user, CString msgName, CString file, CString, CString msgText, CString recipient2,
                              CString recipient1, CString sender, CString, CString, CString, long, long)
{
    tv::office::EnsureFaxServers();
    return ZetafaxGuarded(FALSE, [&] {
        ZetafaxSession zf(user);
        // Mind the order: recipient2 comes first in the parameter list but takes the third place
        // here, where a resend puts the fax number; recipient1 takes the place of the name.
        const std::vector<_variant_t> recipient{_variant_t(recipient1), _variant_t(CString()), _variant_t(recipient2)};
        // Only the first 50 characters of the text are used: of 60, the last 10 are dropped.
        const COleDispatchDriver message =
            NewMessage(zf, recipient, {file.qt()}, sender, msgText.Left(kZetafaxMsgTextLength), msgName);
        return SendWithRetries(message);
    });
}

long CPrint2Txt::ZetaFaxGetFailed(CString user, ZETAFAX_ARRAY& records)
{
    tv::office::EnsureFaxServers();
    // Cleared before anything can fail, so old entries never survive. An error part-way returns -1
    // with the records added so far still in the array.
    records.RemoveAll();
    try {
        ZetafaxSession zf(user);
        ForEachFailed(zf.Messages(), [&records](const COleDispatchDriver&, MessageInfo& info) {
            tagZETAFAX_REC record;
            record.strMsgName = info.name;
            record.strMsgName.Trim();
            record.strMsgText = info.subject;
            record.strMsgText.Trim();
            records.Add(record);
        });
        return 0;
    } catch (CException* e) {
        e->Delete();
    } catch (...) {
    }
    return -1;
}

long CPrint2Txt::ZetaFaxDeleteFailed(CString user, ZETAFAX_ARRAY& records)
{
    tv::office::EnsureFaxServers();
    try {
        ZetafaxSession zf(user);
        // Matches are collected first and deleted after the walk, so that the list does not change
        // under ForEachFailed. The drivers in the vector keep the messages referenced until then.
        std::vector<COleDispatchDriver> doomed;
        ForEachFailed(zf.Messages(), [&](const COleDispatchDriver& message, MessageInfo& info) {
            info.name.Trim();
            if (info.name.IsEmpty())
                return;
            for (INT_PTR i = 0; i < records.GetSize(); ++i) {
                tagZETAFAX_REC& record = records[i];
                // Upper and lower case are treated alike, and the first selected record that fits
                // is marked. Two failed messages of the same name match the same record, and both
                // are collected.
                if (record.bSelected == 1 && record.strMsgName.CompareNoCase(info.name) == 0) {
                    doomed.push_back(message);
                    // Set at the match, before the deletions run; only a return of 0 says that the
                    // Delete calls went through as well.
                    record.bDone = 1;
                    return;
                }
            }
        });
        for (const COleDispatchDriver& message : doomed)
            message.Call(QStringLiteral("Delete"), {_variant_t(0L)});
        return 0;
    } catch (CException* e) {
        e->Delete();
    } catch (...) {
    }
    return -1;
}

// Works in three passes: copy the failed messages, delete the originals, send the copies. The
// copies must come first, because recipient, files and texts are read from the originals. A return
// of 0 means the passes were run, not that each copy was sent: the user may have declined a retry.
long CPrint2Txt::ZetaFaxResendFailed(CString user)
{
    tv::office::EnsureFaxServers();
    return ZetafaxGuarded(-1L, [&] {
        ZetafaxSession zf(user);
        std::vector<ResendCopy> copies;
        ForEachFailed(zf.Messages(), [&](const COleDispatchDriver& message, MessageInfo& info) {
            // Trimmed only to skip blank names; the copy keeps the untrimmed name for the exact
            // search in DeleteByName.
            CString trimmed = info.name;
            trimmed.Trim();
            if (trimmed.IsEmpty())
                return;
            COleDispatchDriver recipients(message.GetObject(QStringLiteral("Recipients")));
            COleDispatchDriver first(recipients.GetObject(QStringLiteral("Item"), {_variant_t(0L)}));
            const std::vector<_variant_t> recipient{first.GetProperty(QStringLiteral("Name")),
                                                    first.GetProperty(QStringLiteral("Organisation")),
                                                    first.GetProperty(QStringLiteral("Fax"))};
            COleDispatchDriver files(message.GetObject(QStringLiteral("Files")));
            QStringList paths;
            const long count = static_cast<long>(files.GetProperty(QStringLiteral("Count")));
            for (long i = 0; i < count; ++i)
                paths.append(files.GetProperty(QStringLiteral("Item"), {_variant_t(i)}).BstrText());
            CString subject = info.subject;
            subject.TrimRight();
            // The sender is the current session's m_strUsrEponymia, not the sender of the failed
            // message. The recipient's first value, the name, is kept for the progress text.
            copies.push_back({NewMessage(zf, recipient, paths, CTVSession::m_strUsrEponymia, subject, info.name), info.name,
                              CString(recipient[0].BstrText())});
        });
        if (copies.empty())
            return 0L;
        const int steps = static_cast<int>(copies.size());
        {
            // The inner block destroys this window before the one for sending opens; each bar runs
            // from 0 to the number of copies.
            CProgressWnd window;
            window.GoModal(_T("Διαγραφή Αποτυχημένων FAX..."));
            window.SetRange(0, steps, 1);
            for (const ResendCopy& copy : copies) {
                ShowStep(window, copy);
                DeleteByName(zf, copy.name);
            }
        }
        CProgressWnd window;
        window.GoModal(_T("Επαναποστολή FAX..."));
        window.SetRange(0, steps, 1);
        for (const ResendCopy& copy : copies) {
            ShowStep(window, copy);
            SendWithRetries(copy.message);
        }
        return 0L;
    });
}
