// Grafona's program: reads the command line and runs the application (see ApplicationRun.h).

#include "launch/ApplicationRun.h"
#include "launch/CommandLine.h"
#include "road/HeadlessRoad.h"
#include "scene/HelloWorld.h"

#include "foundation/HeapTuning.h"
#include "gl/GLContext.h"

#include <cstdio>

namespace {

// Where no window is shown, the program sketches one photo and saves it.
int sketchOnePhoto(const LaunchOptions& options)
{
    RoadRequest request;
    request.photoPath = options.photo;
    request.effect = options.effect;
    request.paper = options.paper;
    request.picturesFolder = options.picturesFolder;
    return runHeadlessRoad(request);
}

} // namespace

int main(int argc, char** argv)
{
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
    line.options.sceneFactory = HelloWorld::scene;
    line.options.headlessRoad = sketchOnePhoto;
    return runApplication(line.options);
}
