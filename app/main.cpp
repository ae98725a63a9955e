// Grafona's program. What runs today: the engine's director draws a scene of layers animated by
// actions, in a window when a display is present, otherwise headless for one second, after which
// the last frame is written as a PNG into the user's data folder.

#include "actions/LMRepeatForever.h"
#include "actions/LMRotateActions.h"
#include "content/labels/LMFrameRateAtlasLabel.h"
#include "director/EAGLView.h"
#include "director/LMDirector.h"
#include "scenes/LMLayerColor.h"
#include "scenes/LMLayerGradient.h"
#include "scenes/LMScene.h"

#include "PlovioManager.h"

#include "Log.h"
#include "foundation/DeviceProfile.h"
#include "foundation/FileSystem.h"
#include "foundation/HeapTuning.h"
#include "foundation/RunLoop.h"
#include "gl/GLContext.h"
#include "ui/GLLayerView.h"
#include "ui/Window.h"
#include "window/HeadlessDisplay.h"
#include "window/SDLDisplay.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr double kFrameInterval = 1.0 / 60;

LMRef<LMScene> demoScene(Size screen)
{
    LMRef<LMScene> scene = LMScene::node();
    scene->addChild(LMLayerGradient::layerWithColor({240, 236, 226, 255}, {170, 160, 150, 255}).get());
    LMRef<LMLayerColor> square = LMLayerColor::layerWithColor({60, 60, 70, 255}, 120, 120);
    square->setPosition({screen.width / 2 - 60, screen.height / 2 - 60});
    square->runAction(LMRepeatForever::actionWithAction(LMRotateBy::actionWithDuration(4, 360).get()).get());
    scene->addChild(square.get());
    return scene;
}

int runWindowed(LMRef<SDLDisplay> window, EAGLView* view)
{
    // The GL view in a window's view tree, as the application's screens will hold it.
    LMRef<Window> root = Window::windowWithFrame(view->frame());
    root->addSubview(GLLayerView::viewWithLayer(view->layer()).get());
    root->makeKeyAndVisible();
    window->setRootWindow(root.get());
    view->setDisplay(window);
    LMRef<RunLoop> loop = RunLoop::main();
    window->attachToRunLoop(*loop);
    std::printf("Grafona: the engine runs in a window; the sketch application is not built yet. "
                "Close the window to quit.\n");
    loop->runUntil([&] { return window->quitRequested(); });
    return 0;
}

int runHeadless(EAGLView* view, Size screen)
{
    LMRef<HeadlessDisplay> display = HeadlessDisplay::create(screen);
    view->setDisplay(display);
    RunLoop::main()->runUntilDate(RunLoop::main()->now() + 1.0);
    const std::string folder = userDataDirectory();
    const std::string path = folder + "/engine-frame.png";
    if (!makeDirectories(folder) || !display->lastFrame().writePNG(path)) {
        lmLog("Grafona: could not write %s", path.c_str());
        return 1;
    }
    std::printf("Grafona: no display, so the engine ran headless for one second and wrote its last "
                "frame to %s.\nThe sketch application itself is not built yet.\n", path.c_str());
    return 0;
}

} // namespace

int main()
{
    keepFreedMemoryInProcess();
    preferSingleThreadedSoftwareRendering();
    // The framework sets itself up at launch; it stays off until the program has an
    // application delegate.
    PlovioManager::shared()->setup();
    const Size screen = DeviceProfile::current().screenSize;
    LMRef<EAGLView> view = EAGLView::viewWithFrame(RectMake(0, 0, screen.width, screen.height));
    if (!view) {
        lmLog("Grafona: no OpenGL ES 1.1 context could be created");
        return 1;
    }
    LMFrameRateAtlasLabel::install();
    LMDirector* director = LMDirector::sharedDirector();
    director->setOpenGLView(view.get());
    director->setAnimationInterval(kFrameInterval);
    director->runWithScene(demoScene(screen).get());

    LMRef<SDLDisplay> window;
    if (std::getenv("DISPLAY"))
        window = SDLDisplay::open("Grafona", screen, SDLDisplay::kFitToDisplay);
    const int status = window ? runWindowed(window, view.get()) : runHeadless(view.get(), screen);
    director->end();
    return status;
}
