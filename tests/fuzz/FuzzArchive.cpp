// Archives and the chat framing: the bytes are loaded through CArchive, either as a stream of
// chat messages (a 2-byte flag and a string each) or as a sequence of values whose kinds the
// leading bytes choose. A loaded string stores and loads back to the same bytes.
#include "tests/fuzz/FuzzTargets.h"

#include "platform/mfc/Archive.h"
#include "platform/mfc/Exception.h"
#include "platform/mfc/File.h"
#include "platform/mfc/FileException.h"
#include "tvframelib/net/ChatMsg.h"

#include <QtCore/QFile>

#include <functional>

namespace tv::fuzz {

namespace {

const CString kInput(u"C:\\in.bin");
const CString kStored(u"C:\\stored.bin");

bool WriteInput(const QByteArray& bytes)
{
    QFile file(DriveRoot() + QStringLiteral("/in.bin"));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Runs `load` on an archive over the input file; false when it ended in an archive or file
// exception (a short or malformed stream).
bool Load(const std::function<void(CArchive&)>& load)
{
    CFile file(kInput, CFile::modeRead);
    CArchive ar(&file, CArchive::load);
    try {
        load(ar);
    } catch (CArchiveException* e) {
        e->Delete();
        return false;
    } catch (CFileException* e) {
        e->Delete();
        return false;
    }
    return true;
}

QByteArray StoreString(const CString& text)
{
    {
        CFile file(kStored, CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&file, CArchive::store);
        ar << text;
        ar.Close();
    }
    QFile file(DriveRoot() + QStringLiteral("/stored.bin"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Stores the text, loads it again and stores that: both stores give the same bytes.
void CheckStringRoundTrip(const CString& text)
{
    const QByteArray first = StoreString(text);
    if (!WriteInput(first))
        return;
    CString back;
    FuzzCheck(Load([&](CArchive& ar) { ar >> back; }), "archive", QStringLiteral("a stored string does not load"));
    FuzzCheck(StoreString(back) == first, "archive", QStringLiteral("a stored string loads back differently"));
}

void LoadMessages()
{
    std::vector<CString> texts;
    Load([&](CArchive& ar) {
        for (int i = 0; i < 64; ++i) {
            CMsg msg;
            msg.Serialize(ar);
            texts.push_back(msg.m_strText);
        }
    });
    for (const CString& text : texts)
        CheckStringRoundTrip(text);
}

void LoadValues(const QByteArray& kinds)
{
    std::vector<CString> texts;
    Load([&](CArchive& ar) {
        for (const char kind : kinds) {
            switch (static_cast<unsigned char>(kind) % 8) {
            case 0: { BYTE v; ar >> v; break; }
            case 1: { WORD v; ar >> v; break; }
            case 2: { DWORD v; ar >> v; break; }
            case 3: { ULONGLONG v; ar >> v; break; }
            case 4: { float v; ar >> v; break; }
            case 5: { double v; ar >> v; break; }
            case 6: { int charSize = 0; ar.ReadStringLength(charSize); break; }
            default: { CString v; ar >> v; texts.push_back(v); break; }
            }
        }
    });
    for (const CString& text : texts)
        CheckStringRoundTrip(text);
}

} // namespace

void FuzzArchive(const std::uint8_t* data, std::size_t size)
{
    const std::uint8_t mode = TakeMode(data, size);
    if (mode & 1) {
        // The kinds of the values first, up to a NUL, then the stream.
        const std::vector<QByteArray> parts = SplitParts(data, size, 2);
        if (WriteInput(parts[1]))
            LoadValues(parts[0]);
    } else if (WriteInput(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)))) {
        LoadMessages();
    }
    CleanDrive();
}

} // namespace tv::fuzz
