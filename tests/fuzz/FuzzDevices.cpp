// Device replies: the input is what a cash register or fiscal printer answers while a driver
// runs a fixed sequence of operations (status, identity, a sale line, the close of the
// receipt, an X report; the NCR register also reads its fiscal memory into files). The leading
// byte chooses the driver; the rest is the device's answers, each a length byte and that many
// bytes, the next one sent each time the driver writes. The driver's port talks to this line
// instead of a device and every deadline and pause is zero, so the run never waits and is the
// same every time. A driver may fail an operation or throw the port's exception; it must not
// crash, hang or write a file outside the folder it was given.
#include "tests/fuzz/FuzzTargets.h"

#include "tvframelib/devices/EpsonDevices.h"
#include "tvframelib/devices/EuroSmart.h"
#include "tvframelib/devices/ICS.h"
#include "tvframelib/devices/StarSP300.h"

#include <QtCore/QDir>

#include <algorithm>
#include <cstring>
#include <functional>

namespace tv::fuzz {

namespace {

// The device's side: answers released one per write of the driver.
class ReplyLine : public CPortLine {
public:
    ReplyLine(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    DWORD Read(void* buffer, DWORD count) override
    {
        const DWORD n = std::min<DWORD>(count, static_cast<DWORD>(m_sent.size()));
        std::memcpy(buffer, m_sent.constData(), n);
        m_sent.remove(0, n);
        return n;
    }
    DWORD Write(const void*, DWORD count) override
    {
        if (m_next < m_size) {
            const std::size_t length = std::min<std::size_t>(m_data[m_next], m_size - m_next - 1);
            m_sent.append(reinterpret_cast<const char*>(m_data + m_next + 1), static_cast<qsizetype>(length));
            m_next += 1 + length;
        }
        return count;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_next = 0;
    QByteArray m_sent;
};

using Operation = std::function<void()>;

template <class Driver>
std::vector<Operation> EpsonOperations(Driver& d)
{
    return {
        [&] { d.GetID(); },
        [&] { d.GetStatus(); },
        [&] { d.IsSaleOpened(1); },
        [&] { d.GetParNBR(); },
        [&] { SYSTEMTIME t{}; d.GetDateTime(t); },
        [&] { d.SaleToDepart(2, 1.25, CString("ΑΣΠΙΡΙΝΗ 500"), 1, 10); },
        [&] { d.CloseSale(1, 10); },
        [&] { d.ReportXZ(0); },
    };
}

// Runs the operations on a driver whose port talks to the line; a port exception ends the run
// as it ends the application's.
template <class Driver, class Operations>
void RunDriver(ReplyLine& line, Operations operations)
{
    Driver driver;
    driver.SetDeadlines(DEVICE_DEADLINES{0, 0, 0});
    driver.m_nTimeout = 0;
    driver.m_Port.AttachLine(&line);
    try {
        for (const Operation& operation : operations(driver))
            operation();
    } catch (CSerialCommException* e) {
        e->Delete();
    }
    driver.Close();
}

} // namespace

void FuzzDevices(const std::uint8_t* data, std::size_t size)
{
    const std::uint8_t mode = TakeMode(data, size);
    const QString journals = DriveRoot() + QStringLiteral("/Journal");
    QDir().mkpath(journals);
    ReplyLine line(data, size);
    switch (mode % 8) {
    case 0: RunDriver<CEpsonDM60>(line, [](CEpsonDM60& d) { return EpsonOperations(d); }); break;
    case 1: RunDriver<CEpsonFiscal210>(line, [](CEpsonFiscal210& d) { return EpsonOperations(d); }); break;
    case 2: RunDriver<CHitec458G>(line, [](CHitec458G& d) { return EpsonOperations(d); }); break;
    case 3:
        RunDriver<CNCRRealPos>(line, [](CNCRRealPos& d) {
            std::vector<Operation> operations = EpsonOperations(d);
            operations.push_back([&] { CString name; d.GetFileName(name); });
            operations.push_back([&] { d.ReadFlash(CString("C:\\Journal")); });
            return operations;
        });
        break;
    case 4:
    case 5:
        RunDriver<CICSMicro>(line, [](CICSMicro& d) {
            return std::vector<Operation>{
                [&] { d.IsConnected(); },
                [&] { d.SaleToDepart(2, 1.25, CString("ΑΣΠΙΡΙΝΗ 500"), 1, 10); },
                [&] { d.CloseSale(1, 10); },
                [&] { d.ReportXZ(0); },
            };
        });
        break;
    case 6:
        RunDriver<CStarSP300>(line, [](CStarSP300& d) {
            return std::vector<Operation>{
                [&] { d.IsSaleOpened(1); },
                [&] { d.SaleToDepart(2, 1.25, CString("ΑΣΠΙΡΙΝΗ 500"), 1, 10); },
                [&] { d.CloseSale(1, 10, CString("ΜΕΤΡΗΤΑ")); },
                [&] { d.ReportXZ(0); },
            };
        });
        break;
    default:
        RunDriver<CEuroSmart>(line, [](CEuroSmart& d) {
            return std::vector<Operation>{
                [&] { d.IsConnected(); },
                [&] { d.SaleToDepart(2, 1.25, CString("ΑΣΠΙΡΙΝΗ 500"), 1, 10); },
                [&] { d.CloseSale(1, 10); },
                [&] { d.ReportXZ(0); },
            };
        });
        break;
    }
    const QStringList outside = FilesOutside({journals});
    FuzzCheck(outside.isEmpty(), "devices", QStringLiteral("the driver wrote %1").arg(outside.join(u',')));
    CleanDrive();
}

} // namespace tv::fuzz
