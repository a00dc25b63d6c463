/*
 * Answers information requests from the command line with their own exit code, and otherwise
 * starts the application through QK_App::Main.
 */
#include "app/shell/command_line.h"
#include "app/shell/plix.h"
#include "app/shell/raster_host.h"

void QK_Main() {
    // Declared before the application, so it is destroyed after it and covers its whole life.
    const RasterHostInstallation rasterHost;
    Plix application;
    application.Run();
}

int main(int argumentCount, char** arguments) {
    QK_StringList argumentList;
    for (int index = 0; index < argumentCount; ++index)
        argumentList.Add(arguments[index]);
    // Before the application starts, so that it needs no display.
    if (CommandLineInfo::IsRequested(argumentList))
        return CommandLineInfo(argumentList).Info();
    return QK_App::Main(argumentCount, arguments);
}
