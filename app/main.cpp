// Grafona's program: reads the command line and runs the application (see ApplicationRun.h).

#include "launch/ApplicationRun.h"
#include "launch/CommandLine.h"
#include "road/HeadlessRoad.h"
#include "scene/HelloWorld.h"

#include "foundation/HeapTuning.h"
#include "gl/GLContext.h"

#include <cstdio>

int main(int argc, char** argv)
{
    // argv + 1 skips the program name. A parse error prints the message and the help to stderr and
    // exits 2; help alone goes to stdout and exits 0.
    CommandLine line = parseCommandLine({argv + 1, argv + argc});
    if (!line.error.empty()) {
        std::fprintf(stderr, "grafona: %s\n%s", line.error.c_str(), commandLineHelp().c_str());
        return 2;
    }
    if (line.helpRequested) {
        std::fputs(commandLineHelp().c_str(), stdout);
        return 0;
    }
    keepFreedMemoryInProcess();
    preferSingleThreadedSoftwareRendering();
    // The application is handed the HelloWorld scene and the headless run, after both process
    // tunings are in place.
    line.options.sceneFactory = HelloWorld::scene;
    line.options.headlessRoad = runHeadlessRoad;
    return runApplication(line.options);
}
