// CSockDlg: a dialog that serves as a chat server. It embeds a server-role CChatControler,
// receives the controller's notices as WM_SOCKDLG_MESSAGE / WM_SOCKDLG_CONNECTION and turns
// them into OnInCommMsg / OnInCommCon, and shuts the server down when its window is
// destroyed.
//
//  1. A derived dialog starts serving with InitCall(port), RegisterMsgs() and
//     m_chat.StartServer(); sub-servers of m_chat report to the same dialog.
//  2. A received text is handed over as a copy and then removed from the queue of the
//     controller that owns the connection (m_chat's own queue for wParam 0, the controller's
//     own notices). Exceptions thrown by the derived handlers are swallowed, so that a
//     failing handler cannot break the controller's read loop.
#pragma once

#include "tvframelib/data/GenData.h"
#include "tvframelib/net/ChatControler.h"

#include "platform/mfc/Dialog.h"

#include <memory>

class CSockDlg : public CDialog {
    DECLARE_DYNAMIC(CSockDlg)
public:
    CSockDlg(UINT templateId, CWnd* parent = nullptr);
    ~CSockDlg() override;

    // Registers this dialog with m_chat for both notices.
    void RegisterMsgs();

    // A received message (connection null for a notice of the controller itself).
    virtual void OnInCommMsg(CClientSocket* connection, CString text);
    // A new connection and its position in its controller's connection list.
    virtual void OnInCommCon(CSocket* connection, POSITION position);
    // m_chat.InitCall with server role and `port`; its result (1).
    virtual int InitCall(UINT port);

    // An interface of the derived dialog's choice; empty at construction, released with the
    // dialog.
    std::shared_ptr<void> m_pInterface;
    CGenData m_genData;
    CChatControler m_chat;

protected:
    void OnDestroy();
    LRESULT OnIncommingMsg(WPARAM wParam, LPARAM lParam);
    LRESULT OnIncommingCon(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};
