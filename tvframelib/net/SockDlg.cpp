// CSockDlg: the chat controller's notices as virtual calls of a dialog.
#include "tvframelib/net/SockDlg.h"

#include "tvframelib/net/NetIds.h"

IMPLEMENT_DYNAMIC(CSockDlg, CDialog)

BEGIN_MESSAGE_MAP(CSockDlg, CDialog)
    ON_WM_DESTROY()
    ON_MESSAGE(WM_SOCKDLG_MESSAGE, OnIncommingMsg)
    ON_MESSAGE(WM_SOCKDLG_CONNECTION, OnIncommingCon)
END_MESSAGE_MAP()

namespace {

bool QueueHolds(const CStringList& queue, POSITION position)
{
    for (POSITION p = queue.GetHeadPosition(); p; queue.GetNext(p)) {
        if (p == position)
            return true;
    }
    return false;
}

template <class Call>
void Guarded(Call call)
{
    try {
        call();
    } catch (CException* e) {
        e->Delete();
    } catch (...) {
    }
}

} // namespace

CSockDlg::CSockDlg(UINT templateId, CWnd* parent) : CDialog(templateId, parent)
{
    m_chat.InitCall(TRUE, 0);
}

CSockDlg::~CSockDlg()
{
    m_chat.ShutDown();
    m_pInterface.reset();
}

void CSockDlg::RegisterMsgs()
{
    m_chat.RegIncommingCon(this, WM_SOCKDLG_CONNECTION);
    m_chat.RegIncommingMsg(this, WM_SOCKDLG_MESSAGE);
}

void CSockDlg::OnInCommMsg(CClientSocket*, CString) {}

void CSockDlg::OnInCommCon(CSocket*, POSITION) {}

int CSockDlg::InitCall(UINT port)
{
    return m_chat.InitCall(TRUE, port);
}

void CSockDlg::OnDestroy()
{
    CDialog::OnDestroy();
    m_chat.ShutDown();
}

LRESULT CSockDlg::OnIncommingCon(WPARAM wParam, LPARAM lParam)
{
    if (lParam == 0)
        return 0;
    auto* connection = reinterpret_cast<CClientSocket*>(wParam);
    const auto position = reinterpret_cast<POSITION>(lParam);
    Guarded([&] { OnInCommCon(connection, position); });
    return 0;
}

LRESULT CSockDlg::OnIncommingMsg(WPARAM wParam, LPARAM lParam)
{
    if (lParam == 0)
        return 0;
    auto* connection = reinterpret_cast<CClientSocket*>(wParam);
    CChatControler* owner = connection ? connection->GetControler() : &m_chat;
    const auto position = reinterpret_cast<POSITION>(lParam);
    if (!owner || !QueueHolds(owner->m_msgList, position))
        return 0;   // not a text of that queue (any more)
    const CString text = owner->m_msgList.GetAt(position);
    const std::shared_ptr<const bool> ownerAlive = owner->LifeToken();
    Guarded([&] { OnInCommMsg(connection, text); });
    // The handler may have shut the owner down (emptying its queue) or destroyed it.
    if (!*ownerAlive || owner->m_msgList.IsEmpty() || !QueueHolds(owner->m_msgList, position))
        return 0;
    owner->m_msgList.RemoveAt(position);
    return 0;
}
