// The program OrderDialer: its one application object and the entry point.
#include "orderdialer/OrderDialerApp.h"

namespace {
COrderDialerApp theApp;
} // namespace

int main(int argc, char** argv)
{
    return AfxWinMain(argc, argv);
}
