// The libFuzzer program of one target (TV_FUZZ_TARGET names it): an offscreen application for
// the platform layer, the fuzz environment, then one entry function per input.
#include "tests/fuzz/FuzzTargets.h"

#include <QtWidgets/QApplication>

#include <cstdio>
#include <cstdlib>

namespace {
const tv::fuzz::Target* g_target = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int appArgc = 1;
    static char* appArgv[] = {(*argv)[0], nullptr};
    (void)argc;
    // Never destroyed: libFuzzer ends the process with exit(), which destroys the statics of
    // Qt's modules that came to life while inputs ran (Qt SQL's connection list among them)
    // before a static application would go, and the application's destructor then runs those
    // modules' clean-up routines over them.
    new QApplication(appArgc, appArgv);
    g_target = tv::fuzz::FindTarget(QStringLiteral(TV_FUZZ_TARGET));
    if (!g_target) {
        std::fprintf(stderr, "unknown fuzz target %s\n", TV_FUZZ_TARGET);
        std::exit(2);
    }
    tv::fuzz::SetUpEnvironment();
    // Registered after the layer's own statics came to life, so it runs before they go.
    std::atexit(&tv::fuzz::TearDownEnvironment);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    g_target->entry(data, size);
    return 0;
}
