// The device simulators check every frame they receive by the protocol's rule, so a driver that
// sends one wrong byte fails its test even where no golden transcript shows that byte.
#include "tests/peers/devices/DeviceFamilies.h"
#include "tests/peers/devices/LD90Family.h"
#include "tvframelib/devices/tests/FrameBytes.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <unistd.h>

using tv::peers::DeviceFamily;
using tv::peers::DevicePeer;

namespace {

// Writes `bytes` into the line as a driver would and returns the faults the simulator found.
QStringList FaultsOf(std::unique_ptr<DeviceFamily> family, const QByteArray& bytes)
{
    DevicePeer peer(std::move(family));
    const int fd = ::open(peer.DeviceFile().toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    EXPECT_GE(fd, 0);
    if (fd < 0)
        return {};
    EXPECT_EQ(::write(fd, bytes.constData(), static_cast<size_t>(bytes.size())), bytes.size());
    peer.Settle(150);
    ::close(fd);
    return peer.Faults();
}

} // namespace

TEST(DeviceSimulators, CheckEveryFrameByTheProtocolsRule)
{
    using Make = std::function<std::unique_ptr<DeviceFamily>()>;
    const Make epson = [] { return std::make_unique<tv::peers::EpsonFamily>(); };
    const Make euroSmart = [] { return std::make_unique<tv::peers::EuroSmartFamily>(); };
    const Make star = [] { return std::make_unique<tv::peers::StarFamily>(); };
    const Make ld90 = [] { return std::make_unique<tv::peers::LD90Family>(); };
    const Make ics = [] { return std::make_unique<tv::peers::IcsFamily>(); };
    const struct Case {
        const char* name;
        Make family;
        QByteArray bytes;
        const char* fault;   // null: the frame is right
    } cases[] = {
        // "?/" sums to 110, checksum 10.
        {"Epson status", epson, "\x02?/10\x03", nullptr},
        {"Epson wrong checksum", epson, "\x02?/11\x03", "checksum 11, the text gives 10"},
        // Sequence 1, data 'A' DLE DLE 01h: 01h ^ 'A' ^ 01h ^ 03h = 42h, the doubled DLE cancelling out.
        {"EuroSmart doubled DLE", euroSmart, Bytes({0x10, 0x02, 0x01, 0, 0, 0, 'A', 0x10, 0x10, 0x01, 0x10, 0x03, 0x42}), nullptr},
        {"EuroSmart DLE counted once", euroSmart, Bytes({0x10, 0x02, 0x01, 0, 0, 0, 'A', 0x10, 0x10, 0x01, 0x10, 0x03, 0x52}),
         "check byte 52h, the frame's bytes give 42h"},
        {"EuroSmart sequence skipped", euroSmart, Bytes({0x10, 0x02, 0x02, 0, 0, 0, 'A', 0x01, 0x10, 0x03, 0x41}),
         "sequence 02h, the one after the last frame is 01h"},
        {"EuroSmart lone DLE", euroSmart, Bytes({0x10, 0x02, 0x01, 0, 0, 0, 'A', 0x10, 0x01, 0x10, 0x03, 0x52}), "not doubled"},
        // The X report: 90h 01h, XOR 91h and sum 91h.
        {"SP300 X report", star, Bytes({0xE5, 0xF1, 0xFE, 0x90, 0x01, 0x91, 0x91}), nullptr},
        {"SP300 wrong sum", star, Bytes({0xE5, 0xF1, 0xFE, 0x90, 0x01, 0x91, 0x90}), "check bytes 91h 90h, the command gives 91h 91h"},
        // The identification and the acknowledgement of a block, CRC-16/ARC high byte first.
        {"LD90 identification", ld90, Bytes({0x1B, 0xB0, 0x3A, 0x02, 0x73, 0x00, 0x00, 0xDB, 0xF1, 0x03, 0x1B, 0xB3}), nullptr},
        {"LD90 acknowledgement", ld90, Bytes({0x1B, 0xB0, 0x3A, 0x02, 0x61, 0x01, 0x00, 0x4E, 0x50, 0x03, 0x1B, 0xB3}), nullptr},
        {"LD90 CRC low byte first", ld90, Bytes({0x1B, 0xB0, 0x3A, 0x02, 0x73, 0x00, 0x00, 0xF1, 0xDB, 0x03, 0x1B, 0xB3}),
         "CRC f1db, the frame gives dbf1"},
        {"LD90 status before any reply", ld90,
         Bytes({0x1B, 0xB0, 0x3A, 0x02, 'R', 0x10, 0x01, 'S', 0xD0, 0x50, 0x03, 0x1B, 0xB3}), "sequence 10h, expected 00h"},
        {"LD90 text frame", ld90, Bytes({0x1B, 0xB0, 'C', 0x1B, 0xB3}), nullptr},
        {"ICS clear", ics, "KXCL\r", nullptr},
        {"ICS without KX", ics, "XCL\r", "not \"KX\""},
    };
    for (const Case& c : cases) {
        const QStringList faults = FaultsOf(c.family(), c.bytes);
        if (!c.fault) {
            EXPECT_TRUE(faults.isEmpty()) << c.name << ": " << faults.join('\n').toStdString();
            continue;
        }
        ASSERT_EQ(faults.size(), 1) << c.name << ": " << faults.join('\n').toStdString();
        EXPECT_TRUE(faults[0].contains(QString::fromUtf8(c.fault))) << c.name << ": " << faults[0].toStdString();
    }
}
