// CSockDlg: a dialog serving chat clients on loopback, its handling of the controller's
// notices (positions, its own notices, failing handlers) and the shut-down with its window.
#include "tvframelib/net/NetIds.h"
#include "tvframelib/net/SockDlg.h"

#include "platform/mfc/WinThread.h"
#include "tests/support/GuiHelpers.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

constexpr UINT kTemplate = 9301;

class ChatDlg : public CSockDlg {
public:
    ChatDlg() : CSockDlg(kTemplate) {}

    std::vector<std::pair<CClientSocket*, CString>> received;
    std::vector<CSocket*> connected;
    bool failing = false;

    void OnInCommMsg(CClientSocket* connection, CString text) override
    {
        received.emplace_back(connection, text);
        if (failing)
            throw std::runtime_error("handler failed");
        if (connection)
            m_chat.Answer(connection, CString("OK ") + text);
    }
    void OnInCommCon(CSocket* connection, POSITION) override
    {
        connected.push_back(connection);
        if (failing)
            throw new CUserException;
    }
};

class SockDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(tv::test::LoadResourceScript(qEnvironmentVariable("TV_TEST_DATA") + "/SockDlgTest.rc", &error))
            << error.toStdString();
        ASSERT_TRUE(m_dlg.Create(kTemplate));
    }
    void TearDown() override
    {
        if (::IsWindow(m_dlg.GetSafeHwnd()))
            m_dlg.DestroyWindow();
    }

    static UINT FreePort()
    {
        CAsyncSocket probe;
        EXPECT_TRUE(probe.Create(0, TV_SOCK_STREAM, FD_ALL_EVENTS, u"127.0.0.1"));
        CString address;
        UINT port = 0;
        probe.GetSockName(address, port);
        return port;
    }

    ChatDlg m_dlg;
};

TEST_F(SockDlgTest, ServesClientsAndStopsWithItsWindow)
{
    const UINT port = FreePort();
    EXPECT_EQ(m_dlg.InitCall(port), 1);
    m_dlg.RegisterMsgs();
    ASSERT_EQ(m_dlg.m_chat.StartServer(), 1);

    CChatControler client;
    client.InitCall(FALSE, 0);
    ASSERT_EQ(client.StartClient(CString("127.0.0.1"), port), 1);
    ASSERT_EQ(client.SendMsg2Srv(CString("ΓΕΙΑ")), 1);
    EXPECT_TRUE(client.ClientWait4Ans(5));
    ASSERT_EQ(m_dlg.received.size(), 1u);
    EXPECT_EQ(m_dlg.received[0].second, CString("ΓΕΙΑ"));
    ASSERT_EQ(m_dlg.connected.size(), 1u);
    EXPECT_EQ(m_dlg.connected[0], m_dlg.received[0].first);
    EXPECT_TRUE(m_dlg.m_chat.m_msgList.IsEmpty());   // handled texts leave the queue

    // A sub-server reports to the dialog too; its text leaves the sub-server's queue.
    const UINT subPort = FreePort();
    ASSERT_EQ(m_dlg.m_chat.CreateSrvAtPort(subPort), 1);
    CChatControler subClient;
    subClient.InitCall(FALSE, 0);
    ASSERT_EQ(subClient.StartClient(CString("127.0.0.1"), subPort), 1);
    ASSERT_EQ(subClient.SendMsg2Srv(CString("SUB")), 1);
    EXPECT_TRUE(subClient.ClientWait4Ans(5));
    ASSERT_EQ(m_dlg.received.size(), 2u);
    CChatControler* sub = m_dlg.received[1].first->GetControler();
    EXPECT_NE(sub, &m_dlg.m_chat);
    EXPECT_TRUE(sub->m_msgList.IsEmpty());

    m_dlg.DestroyWindow();
    EXPECT_TRUE(m_dlg.m_chat.IsStopped());
    EXPECT_TRUE(m_dlg.m_chat.m_srvPorts.empty());
    EXPECT_TRUE(tv::WaitWithMessageLoop([&] { return client.IsStopped() && subClient.IsStopped(); }, 5000) == 0);
}

TEST_F(SockDlgTest, NoticesWithoutPositionAreIgnoredAndOwnNoticesUseItsQueue)
{
    m_dlg.SendMessage(WM_SOCKDLG_MESSAGE, 0, 0);
    m_dlg.SendMessage(WM_SOCKDLG_CONNECTION, 0, 0);
    EXPECT_TRUE(m_dlg.received.empty());
    EXPECT_TRUE(m_dlg.connected.empty());

    // The controller's own notice (the shut-down error) comes without a connection.
    const POSITION position = m_dlg.m_chat.m_msgList.AddTail(m_dlg.m_chat.m_strShutDownError);
    m_dlg.SendMessage(WM_SOCKDLG_MESSAGE, 0, reinterpret_cast<LPARAM>(position));
    ASSERT_EQ(m_dlg.received.size(), 1u);
    EXPECT_EQ(m_dlg.received[0].first, nullptr);
    EXPECT_EQ(m_dlg.received[0].second, CString("Shut down error. Please shut down the system !"));
    EXPECT_TRUE(m_dlg.m_chat.m_msgList.IsEmpty());

    // A position the queue does not hold is not read.
    m_dlg.SendMessage(WM_SOCKDLG_MESSAGE, 0, reinterpret_cast<LPARAM>(position));
    EXPECT_EQ(m_dlg.received.size(), 1u);
}

TEST_F(SockDlgTest, FailingHandlersAreSwallowed)
{
    m_dlg.failing = true;
    const POSITION first = m_dlg.m_chat.m_msgList.AddTail(CString("one"));
    const POSITION second = m_dlg.m_chat.m_msgList.AddTail(CString("two"));
    EXPECT_EQ(m_dlg.SendMessage(WM_SOCKDLG_MESSAGE, 0, reinterpret_cast<LPARAM>(first)), 0);
    EXPECT_EQ(m_dlg.SendMessage(WM_SOCKDLG_MESSAGE, 0, reinterpret_cast<LPARAM>(second)), 0);
    EXPECT_EQ(m_dlg.received.size(), 2u);
    EXPECT_TRUE(m_dlg.m_chat.m_msgList.IsEmpty());
    EXPECT_EQ(m_dlg.SendMessage(WM_SOCKDLG_CONNECTION, 0, 1), 0);
    EXPECT_EQ(m_dlg.connected.size(), 1u);
}

} // namespace
