// The communications port class on a pseudo-terminal.
#include "tvframelib/devices/SerialCommPort.h"
#include "tvframelib/devices/tests/DeviceTestSupport.h"

#include "platform/win32/Clock.h"
#include "platform/win32/Error.h"

#include <chrono>

using namespace devtest;
using tv::peers::DeviceAction;
using tv::peers::LineFamily;

TEST(SerialCommPort, OpenCloseAttachDetach)
{
    SimulatedDevice<LineFamily> device(LineFamily::Collector);
    CSerialCommPort port;
    port.Close();
    EXPECT_FALSE(port.IsOpen());
    port.Open(TestPort, 19200, EVENPARITY, 7, TWOSTOPBITS, CSerialCommPort::XonXoffFlowControl);
    ASSERT_TRUE(port.IsOpen());
    DCB dcb;
    port.GetState(dcb);
    EXPECT_EQ(dcb.BaudRate, 19200u);
    EXPECT_EQ(dcb.Parity, EVENPARITY);
    EXPECT_EQ(dcb.ByteSize, 7);
    EXPECT_EQ(dcb.StopBits, TWOSTOPBITS);
    EXPECT_TRUE(dcb.fOutX && dcb.fInX);
    EXPECT_EQ(dcb.XonLim, 100);

    // Unshared: a second opening of the port fails as "access denied".
    CSerialCommPort second;
    EXPECT_EQ(PortErrorOf([&] { second.Open(TestPort); }), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(second.IsOpen());

    const HANDLE handle = port.Detach();
    EXPECT_FALSE(port.IsOpen());
    port.Attach(handle);
    EXPECT_TRUE(port.IsOpen());
    port.Close();
    second.Open(TestPort);
    EXPECT_TRUE(second.IsOpen());
}

TEST(SerialCommPort, FlowControlKinds)
{
    SimulatedDevice<LineFamily> device(LineFamily::Collector);
    struct Case {
        CSerialCommPort::FlowControl kind;
        bool cts, dsr;
        DWORD dtr, rts;
    } cases[] = {{CSerialCommPort::NoFlowControl, false, false, DTR_CONTROL_ENABLE, RTS_CONTROL_ENABLE},
                 {CSerialCommPort::CtsRtsFlowControl, true, false, DTR_CONTROL_ENABLE, RTS_CONTROL_HANDSHAKE},
                 {CSerialCommPort::CtsDtrFlowControl, true, false, DTR_CONTROL_HANDSHAKE, RTS_CONTROL_ENABLE},
                 {CSerialCommPort::DsrRtsFlowControl, false, true, DTR_CONTROL_ENABLE, RTS_CONTROL_HANDSHAKE},
                 {CSerialCommPort::DsrDtrFlowControl, false, true, DTR_CONTROL_HANDSHAKE, RTS_CONTROL_ENABLE}};
    for (const Case& c : cases) {
        CSerialCommPort port;
        port.Open(TestPort, 9600, NOPARITY, 8, ONESTOPBIT, c.kind);
        DCB dcb;
        port.GetState(dcb);
        EXPECT_EQ(bool(dcb.fOutxCtsFlow), c.cts) << c.kind;
        EXPECT_EQ(bool(dcb.fOutxDsrFlow), c.dsr) << c.kind;
        EXPECT_EQ(dcb.fDtrControl, c.dtr) << c.kind;
        EXPECT_EQ(dcb.fRtsControl, c.rts) << c.kind;
        EXPECT_FALSE(dcb.fOutX || dcb.fInX || dcb.fDsrSensitivity) << c.kind;
    }
}

TEST(SerialCommPort, PortsWithoutDeviceThrow)
{
    ForgetTestPort();
    COMMCONFIG config;
    EXPECT_EQ(PortErrorOf([&] { CSerialCommPort::GetDefaultConfig(TestPort, config); }), ERROR_FILE_NOT_FOUND);
    CSerialCommPort port;
    EXPECT_EQ(PortErrorOf([&] { port.Open(TestPort); }), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(port.IsOpen());
    // Calls on a closed port fail with the invalid handle.
    DWORD errors = 0;
    EXPECT_EQ(PortErrorOf([&] { port.ClearError(errors); }), ERROR_INVALID_HANDLE);

    CSerialCommException e(ERROR_ACCESS_DENIED);
    TCHAR buffer[8];
    UINT help = 99;
    EXPECT_TRUE(e.GetErrorMessage(buffer, 8, &help));
    EXPECT_EQ(CString(buffer), CString("Access "));
    EXPECT_EQ(help, 0u);
    EXPECT_EQ(e.GetErrorMessage(), CString("Access is denied.\r\n"));
    EXPECT_FALSE(CSerialCommException(0xDEAD).GetErrorMessage(buffer, 8));
    EXPECT_EQ(CString(buffer), CString());
}

TEST(SerialCommPort, ZeroTimeoutReadsReturnAtOnce)
{
    SimulatedDevice<LineFamily> device(LineFamily::Scale);
    CSerialCommPort port;
    port.Open(TestPort);
    port.Set0Timeout();
    char buffer[16];
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(port.Read(buffer, 1), 0u);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
    COMMTIMEOUTS t;
    port.GetTimeouts(t);
    EXPECT_EQ(t.ReadIntervalTimeout, MAXDWORD);
    t.WriteTotalTimeoutConstant = 5;
    port.SetTimeouts(t);
    port.Set0WriteTimeout();
    port.GetTimeouts(t);
    EXPECT_EQ(t.WriteTotalTimeoutConstant, 0u);

    device.peer->Send("abc");
    COMMTIMEOUTS wait {MAXDWORD, MAXDWORD, 300, 0, 0};
    port.SetTimeouts(wait);
    EXPECT_EQ(port.Read(buffer, 16), 3u);
    EXPECT_EQ(port.Read(buffer, 16), 0u); // waited the constant for a first byte
}

TEST(SerialCommPort, WriteToPort)
{
    SimulatedDevice<LineFamily> device(LineFamily::Collector);
    device.peer->Script({DeviceAction::Reply("0123456789"), DeviceAction::Reply(QByteArray(300, 'z'))});
    CSerialCommPort port;
    EXPECT_EQ(port.WriteToPort(CString("W"), 10, 0, 0, 3), CString());
    port.Open(TestPort);
    EXPECT_EQ(port.WriteToPort(CString("W"), 10, 3, 0, 0), CString());
    EXPECT_EQ(port.WriteToPort(CString("W"), 150, 4, 2, 3), CString("2345"));
    EXPECT_EQ(port.WriteToPort(CString("W"), 150, 0, 0, 3), CString(QString(256, u'z')));
    ::Sleep(100);
    EXPECT_EQ(port.WriteToPort(CString("W"), 150, 5, 400, 3), CString());
}
