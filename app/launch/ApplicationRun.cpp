#include "launch/ApplicationRun.h"
#include "launch/grafonaAppDelegate.h"

#include "echora/ECAudioManager.h"

#include "Log.h"
#include "app/Application.h"
#include "app/ApplicationDriver.h"
#include "app/DesktopLifeCycle.h"
#include "app/TerminationSignals.h"
#include "foundation/FileSystem.h"
#include "foundation/RunLoop.h"
#include "services/LocalNotificationCenter.h"
#include "services/PhotoLibrary.h"
#include "window/HeadlessDisplay.h"
#include "window/SDLDisplay.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

constexpr double kHeadlessSeconds = 1.0;

// Runs until the window is closed or `signalled` becomes true.
int runWindowed(grafonaAppDelegate& delegate, const bool& signalled)
{
    LMRef<SDLDisplay> display = openApplicationWindow(delegate);
    if (!display)
        return 1;
    LMRef<RunLoop> loop = RunLoop::main();
    display->attachToRunLoop(*loop);
    const DesktopLifeCycle lifeCycle(*display);
    loop->runUntil([&] { return signalled || display->quitRequested(); });
    // The views hold the GL layer, whose display holds the views.
    display->setRootWindow(nullptr);
    return 0;
}

// The launched scene on a headless display: the headless road when the program has one, else
// a second's run whose last frame goes to the user's data folder.
int runHeadless(grafonaAppDelegate& delegate, const LaunchOptions& options)
{
    LMRef<HeadlessDisplay> display = HeadlessDisplay::create(delegate.glView()->frame().size);
    delegate.glView()->setDisplay(display);
    if (options.headlessRoad)
        return options.headlessRoad(options);
    RunLoop::main()->runUntilDate(RunLoop::main()->now() + kHeadlessSeconds);
    const std::string folder = userDataDirectory();
    const std::string path = folder + "/launch-frame.png";
    if (!makeDirectories(folder) || !display->lastFrame().writePNG(path)) {
        lmLog("grafona: could not write %s", lmLoggablePath(path).c_str());
        return 1;
    }
    std::printf("Grafona ran headless for one second and wrote its last frame to %s.\n", path.c_str());
    return 0;
}

} // namespace

LMRef<SDLDisplay> openApplicationWindow(grafonaAppDelegate& delegate)
{
    const Size screen = DeviceProfile::current().screenSize;
    LMRef<SDLDisplay> display = SDLDisplay::open("Grafona", screen, SDLDisplay::kFitToDisplay);
    if (!display) {
        lmLog("grafona: no window could be opened; try --headless");
        return nullptr;
    }
    display->setRootWindow(delegate.window());
    delegate.glView()->setDisplay(display);
    Application::sharedApplication().urlOpener().setWindowed(true);
    return display;
}

void applyLaunchOptions(const LaunchOptions& options)
{
    if (options.device)
        DeviceProfile::setCurrent(DeviceProfile::forClass(*options.device));
    if (!options.picturesFolder.empty())
        PhotoLibrary::shared().setFolder(options.picturesFolder);
}

bool wantsWindow(DisplayMode mode, const char* display)
{
    if (mode != DisplayMode::Automatic)
        return mode == DisplayMode::Window;
    return display && *display;
}

int runApplication(const LaunchOptions& options)
{
    applyLaunchOptions(options);
    const bool windowed = wantsWindow(options.display, std::getenv("DISPLAY"));
    // From the start, a signal ends the windowed program as its window's close does, without
    // asking about paint; the loop wakes for it at once, even with the window minimised.
    bool signalled = false;
    std::optional<TerminationSignals> signals;
    if (windowed)
        signals.emplace(*RunLoop::main(), [&](int) { signalled = true; });
    // Opening the sound device takes a tenth of a second: in a window it happens on a worker
    // while the launch draws its first frames.
    if (windowed)
        ECAudioManager::initAsynchronously(ECModeEffectsPlusMusicIfNoOtherAudio);
    LMRef<grafonaAppDelegate> delegate = grafonaAppDelegate::create(options.sceneFactory);
    Application::sharedApplication().setDelegate(delegate);
    ApplicationDriver::launch();
    if (!delegate->glView())
        return 1;
    // Reminders that fell due while the program was closed.
    LocalNotificationCenter::shared().deliverDueNotifications();
    const int status = windowed ? runWindowed(*delegate, signalled) : runHeadless(*delegate, options);
    signals.reset();  // a second signal ends the program outright
    ApplicationDriver::terminate();
    return status;
}
