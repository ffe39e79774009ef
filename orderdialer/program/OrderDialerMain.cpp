// The program OrderDialer: its one application object, its main dialog and the entry point.
#include "orderdialer/OrderDialerApp.h"
#include "orderdialer/OrderDialerDlg.h"

namespace {
COrderDialerApp theApp;
} // namespace

int main(int argc, char** argv)
{
    COrderDialerApp::SetMainDialogFactory([] { return std::make_unique<COrderDialerDlg>(); });
    return AfxWinMain(argc, argv);
}
