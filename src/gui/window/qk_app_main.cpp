// Alone in its file, so that only a program that calls it has to define QK_Main.

#include "base/io/app_paths.h"
#include "base/util/address_limit_heap.h"
#include "gui/window/qk_app.h"
#include "platform/process.h"

int QK_App::Main(int argumentCount, char** arguments) {
    FitHeapToAddressLimit();  // Before any thread starts.
    for (int index = 0; index < argumentCount; ++index)
        fCommandLineArguments.Add(arguments[index]);
    Process::IgnoreBrokenPipes();
    gTabletAvailable = true;
    Process::OpenSystemLog(QK_ExecutablePath().Name());

    InitQKSystem();
    QK_Main();
    ShutdownQKSystem();
    // Whoever sent it, a shell or the desktop at a logout, learns that the program ended at its request, not of its own
    // accord.
    if (fEndSignal != 0)
        Process::EndAsSignalled(fEndSignal);
    return 0;
}
