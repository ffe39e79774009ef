// A program without windows (a QCoreApplication and no QApplication) that meets the library's
// questions on one road a run, with nobody there to answer them, and prints what came of the
// road, so that its caller sees what was kept and that every loop that asks again ends.
//
//   tv_console_questions delete <folder>         deletes the folder, a read-only file in it
//   tv_console_questions restore <connection> <database> <drives> <archive>
//                                                restores the archive over the database, with
//                                                drive C, the data and the temporary folders
//                                                under <drives> as the tests' drives have them
//   tv_console_questions disk <drive A>          takes drive A, which holds files, for a backup disk
//   tv_console_questions slices <drive A>        waits for the first disk of a restore from disks
//   tv_console_questions logoff <connection> <database>
//                                                waits for the users of the database to leave
//   tv_console_questions taxsign <folder>        waits for a tax signature that never comes
//   tv_console_questions fax <outbox> <file>     sends a fax that Zetafax always refuses
//
// It prints "<road>: <result>" and ends with 0; 2 for bad arguments.
#include "tvframelib/backup/BkpCommon.h"
#include "tvframelib/core/FileOperation.h"
#include "tvframelib/core/StringEx.h"
#include "tvframelib/data/FrameworkSchema.h"
#include "tvframelib/data/TVSession.h"
#include "tvframelib/devices/TaxSignature.h"
#include "tvframelib/print/Print2Txt.h"

#include "platform/ado/Ado.h"
#include "platform/office/FaxServers.h"
#include "platform/win32/FileSystem.h"
#include "platform/win32/Path.h"
#include "tests/support/PickingRunWindow.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>

#include <climits>
#include <cstdio>

namespace {

_ConnectionPtr Connect(const QString& connectionString)
{
    _ConnectionPtr c;
    c.CreateInstance();
    c->Open(_bstr_t(connectionString), _bstr_t(), _bstr_t(), 0);
    return c;
}

// A floppy drive A: on `folder`.
void InsertDisk(const QString& folder)
{
    tv::SetDriveRoot(u'A', folder);
    tv::SetDriveType(u'A', DRIVE_REMOVABLE);
    tv::SetDriveCapacity(u'A', 1457664);
}

// The road's result, or INT_MIN for arguments it cannot take.
int Run(const QString& road, const QStringList& args)
{
    if (road == QLatin1String("delete") && args.size() == 1) {
        CFileOperation operation;
        operation.SetAskIfReadOnly();
        return operation.Delete(CString(args[0])) ? 1 : 0;
    }
    if (road == QLatin1String("restore") && args.size() == 4) {
        tv::SetDataRoot(args[2] + QStringLiteral("/data"));
        tv::SetTempFolder(args[2] + QStringLiteral("/temp"));
        tv::SetDriveRoot(u'C', args[2] + QStringLiteral("/c"));
        CTVSession::m_strAppPath = "C:\\TV";
        CTVSession::m_strBkpBkpPath = "C:\\TV\\Bkp";
        CBkpCommon engine;
        engine.m_Params.strDrive = "C:";
        engine.m_Params.strWorkPath = "\\Work";
        engine.m_Params.strDatabase = CString(args[1]);
        engine.m_Params.strServer = "SRV";
        engine.m_Params.strLogName = "Bkp";
        engine.m_Params.strServerPath = "C:\\TV\\Bkp";
        engine.m_Params.strNewDatabasePath = "C:\\Data";
        engine.m_pConnection = Connect(args[0]);
        tv::test::PickingRunWindow window{CString(args[3])};
        engine.m_pRestoreDlg = &window;
        return engine.DoRestoreDB();
    }
    if (road == QLatin1String("disk") && args.size() == 1) {
        InsertDisk(args[0]);
        CBkpCommon engine;
        engine.m_Params.strDrive = "A:";
        LONGLONG capacity = 0;
        return engine.GetNextEmptyDisk(CString("A:\\"), capacity);
    }
    if (road == QLatin1String("slices") && args.size() == 1) {
        InsertDisk(args[0]);
        CBkpCommon engine;
        engine.m_Params.strDrive = "A:";
        int more = 0;
        CString label;
        return engine.GetNextSlicedDisk(more, label);
    }
    if (road == QLatin1String("logoff") && args.size() == 2) {
        CBkpCommon engine;
        engine.m_pConnection = Connect(args[0]);
        CString text;
        return engine.WaitUsersLogoff(CString(), CString(args[1]), 0, text);
    }
    if (road == QLatin1String("taxsign") && args.size() == 1) {
        const QString document = QDir(args[0]).filePath(QStringLiteral("doc.txt"));
        QFile file(document);
        if (!file.open(QIODevice::WriteOnly) || file.write("LINE 1\r\n") < 0)
            return INT_MIN;
        file.close();
        tv::devices::SetTaxSignPolling({1, 0});
        CString signature;
        return CStringEx().GetTaxSignFrom(CString(document), CString("N"), CString(args[0]), signature, 1);
    }
    if (road == QLatin1String("fax") && args.size() == 2) {
        qputenv("TV_FAX_OUTBOX", QFile::encodeName(args[0]));
        tv::office::RegisterFaxServers();
        tv::office::SetZetafaxSendFailures(INT_MAX);
        CPrint2Txt::SetFaxPauseHook([](DWORD) {});
        const CString none;
        return CPrint2Txt::SendZetaFaxS(CString("maria"), CString("x"), CString(args[1]), none, CString("y"), CString("2101234567"),
                                        CString("Φαρμακείο Αλεξίου"), CString("Μαρία"), none, none, none, 0, 0);
    }
    return INT_MIN;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // As a program on the framework does before it opens a database (sp_who among them).
    tv::data::RegisterFrameworkProcedures();
    const QStringList args = app.arguments();
    const int result = args.size() < 2 ? INT_MIN : Run(args[1], args.mid(2));
    if (result == INT_MIN) {
        std::fprintf(stderr, "usage: tv_console_questions delete|restore|disk|slices|logoff|taxsign|fax <arguments>\n");
        return 2;
    }
    std::printf("%s: %d\n", args[1].toUtf8().constData(), result);
    return 0;
}
