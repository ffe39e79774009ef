// The pharmacy back office: a program on the installed library that starts the way the
// library's applications start. Its "Tarvo.ini" and databases live in the current folder (made
// on the first start, PharmacyData.h); then the library session logs the user in on the root
// database, loads its catalogue and subsystem menus, the main frame is made over the main
// connection, the user chooses the company and the frame shows the menus with the user's rights.
//
//   Pharmacy [--journey <name>]    a journey (Journey.h) plays the user's keys
#include "Journey.h"
#include "PharmacyData.h"
#include "PharmacyIds.h"
#include "ProductsView.h"

#include "tvframelib/data/TVSession.h"
#include "tvframelib/data/TVWinApp.h"

#include "platform/win32/Path.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>

#include <cstdio>

namespace {

constexpr int kExitStartFailed = 2;

class CPharmacyApp : public CTVWinApp {
public:
    BOOL InitInstance() override
    {
        CTVWinApp::InitInstance();
        if (!Prepare() || !Start()) {
            m_frame.reset();
            return FALSE;
        }
        return TRUE;
    }
    int ExitInstance() override
    {
        // The main connection goes while the database drivers are still there.
        CTVSession::CloseMainConnection();
        CTVSession::m_ptrConnection.Release();
        m_frame.reset();
        CTVWinApp::ExitInstance();
        return m_code != 0 ? m_code : pharmacy::JourneyResult();
    }

private:
    bool Prepare()
    {
        QString error;
        const QStringList arguments = QCoreApplication::arguments();
        const qsizetype at = arguments.indexOf(QStringLiteral("--journey"));
        if (at > 0 && (at + 1 >= arguments.size() || !pharmacy::StartJourney(arguments.at(at + 1), &error))) {
            Fail(error.isEmpty() ? QStringLiteral("--journey needs a name") : error);
            return false;
        }
        if (!pharmacy::PrepareFirstStart(&error)) {
            Fail(error);
            return false;
        }
        return true;
    }

    // Login, the main parameters, the frame over the main connection, the company.
    bool Start()
    {
        const CString folder(QDir::currentPath());
        if (!CTVSession::Login(static_cast<int>(QCoreApplication::applicationPid()), folder))
            return Stopped("the login did not complete");
        CTVSession::LoadMainParams(0);
        if (!CTVSession::InitDBConnections())
            return Stopped("the main connection cannot be made");
        CString title;
        title.LoadString(IDS_PHARMACY_TITLE);
        m_frame = std::make_unique<pharmacy::CPharmacyFrame>();
        if (!m_frame->LoadFrame(title, CRect(0, 0, 1000, 680)))
            return Stopped("the main window cannot be made");
        // The application's folder is the one of its start-up file, not the program's: the
        // server's backup files are found in its "Bkp" folder.
        CTVSession::m_strAppPath = CString(tv::WindowsPath(QDir::currentPath()));
        m_frame->LoadMenuID(IDR_PHARMACY_MAIN);
        m_frame->CreateStatusBar();
        m_pMainWnd = m_frame.get();
        if (!CTVSession::LoadEtaireia(0))
            return Stopped("no company was chosen");
        m_frame->SetWindowText(title + CString(" - ") + CTVSession::m_recEtaireia.Epon);
        m_frame->InitialUserRight(TRUE);
        m_frame->ShowWindow(SW_SHOW);
        m_frame->RecalcLayout();
        return true;
    }

    bool Stopped(const char* why)
    {
        pharmacy::Say(QStringLiteral("start stopped: ") + QString::fromUtf8(why));
        m_code = kExitStartFailed;
        m_pMainWnd = nullptr;
        return false;
    }

    void Fail(const QString& why)
    {
        std::fprintf(stderr, "Pharmacy: %s\n", why.toUtf8().constData());
        m_code = kExitStartFailed;
    }

    std::unique_ptr<pharmacy::CPharmacyFrame> m_frame;
    int m_code = 0;
};

CPharmacyApp theApp;

} // namespace

int main(int argc, char** argv)
{
    return AfxWinMain(argc, argv);
}
