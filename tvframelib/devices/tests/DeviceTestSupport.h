// Shared pieces of the device driver tests: a simulated device on a port, short deadlines,
// golden transcripts.
#pragma once

#include "tests/peers/devices/DeviceFamilies.h"
#include "tvframelib/devices/DeviceLink.h"

#include <gtest/gtest.h>

#include <memory>

namespace devtest {

constexpr int TestPort = 7;

// Deadlines short enough for tests, long enough for a loaded machine.
DEVICE_DEADLINES ShortDeadlines();

// A simulated device of one family on COM7; the port mapping is removed again at the end, and
// the test fails when the simulator found a frame that breaks the protocol's rule.
template <class Family>
struct SimulatedDevice {
    template <class... Args>
    explicit SimulatedDevice(Args&&... args)
    {
        auto owned = std::make_unique<Family>(std::forward<Args>(args)...);
        family = owned.get();
        peer = std::make_unique<tv::peers::DevicePeer>(std::move(owned));
        peer->AttachAsPort(TestPort);
    }
    ~SimulatedDevice();
    QByteArray Transcript()
    {
        peer->Settle();
        return peer->Transcript();
    }
    Family* family;
    std::unique_ptr<tv::peers::DevicePeer> peer;
};

void ForgetTestPort();

// A register driver opened on a simulated device, with short deadlines.
template <class Family, class Driver>
struct DriverOnLine : SimulatedDevice<Family> {
    template <class... Args>
    explicit DriverOnLine(Args&&... args) : SimulatedDevice<Family>(std::forward<Args>(args)...)
    {
        driver.SetDeadlines(ShortDeadlines());
        EXPECT_TRUE(driver.Initial(TestPort, 1));
    }
    Driver driver;
};

// Every frame the driver sent must have passed the simulator's check of the protocol's rule.
template <class Family>
SimulatedDevice<Family>::~SimulatedDevice()
{
    peer->Settle(20);
    const QStringList faults = peer->Faults();
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    ForgetTestPort();
}

// Compares with tests/data/<name>; TV_UPDATE_GOLDEN=1 writes the file instead.
void ExpectGolden(const char* name, const QByteArray& actual);

// Runs `call`, expecting it to throw the port's exception; deletes it and returns its code.
template <class Call>
DWORD PortErrorOf(Call call)
{
    try {
        call();
    } catch (CSerialCommException* e) {
        const DWORD code = e->m_dwError;
        e->Delete();
        return code;
    }
    return 0;
}

} // namespace devtest
