#include "road/HeadlessRoad.h"

#include "paper/PaperViewController.h"
#include "photo/ScaleAndRotate.h"
#include "scene/HelloWorld.h"

#include "director/LMDirector.h"

#include "Log.h"
#include "foundation/RunLoop.h"
#include "foundation/Utf8.h"
#include "services/ImagePickerController.h"
#include "services/PhotoLibrary.h"
#include "ui/Button.h"
#include "ui/PresentationRegistry.h"

#include <chrono>
#include <cstdio>

namespace {

constexpr int kFailed = 1;
constexpr int kRefused = 2;
// Real time for each step that waits on the scene (the loop's own clock is virtual); the sketch
// itself may take long on a slow machine.
constexpr double kStepSeconds = 10;
constexpr double kSketchSeconds = 60;
// Frames only move the interface's animations on: one every two seconds reaches the same end
// state, and the switch locks of the three presses at most (3 x 0.6 s) fit between two of them,
// so no sketch run starts for an effect that is only passed.
constexpr double kFrameInterval = 2.0;

int fail(const std::string& message)
{
    std::fprintf(stderr, "Grafona: %s\n", message.c_str());
    return kFailed;
}

std::chrono::steady_clock::time_point realTimeAfter(double seconds)
{
    return std::chrono::steady_clock::now()
           + std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
}

// Turns the main run loop until `done` answers true or `seconds` of real time pass.
bool runUntil(const std::function<bool()>& done, double seconds)
{
    const auto deadline = realTimeAfter(seconds);
    RunLoop::main()->runUntil([&] { return done() || std::chrono::steady_clock::now() >= deadline; });
    return done();
}

// The same once the scene runs. A sketch run is work, not a wait of the interface: the loop's
// clock stands still until the run has finished, so no frame is drawn only to look for it.
bool runUntil(const HelloWorld& layer, const std::function<bool()>& done, double seconds)
{
    const auto deadline = realTimeAfter(seconds);
    RunLoop::main()->runUntil([&] {
        layer.waitForSketchRun(deadline);
        return done() || std::chrono::steady_clock::now() >= deadline;
    });
    return done();
}

// The photo as the photo library's picker hands it over.
bool pickPhoto(HelloWorld& layer, ViewController& presenter, const std::string& path)
{
    LMRef<ImagePickerController> picker = ImagePickerController::imagePickerController();
    picker->setSourceType(ImagePickerSourceType::PhotoLibrary);
    picker->setMinimumImageLongSide(int(kMaxPhotoSide));
    picker->setDelegate(&layer);
    presenter.presentViewController(picker.get(), false);
    picker->pickImageAtPath(path);
    return !layer.problemShown();
}

// Presses an arrow until the effect is reached, each press once the last switch is over.
bool reachEffect(HelloWorld& layer, int effect)
{
    // The effects go round: the arrow with fewer presses to go.
    const int forward = (effect - layer.currentSketchEffect() + kSketchEffectCount) % kSketchEffectCount;
    const char* arrow = forward <= kSketchEffectCount - forward ? "next" : "previous";
    auto* button = dynamic_cast<Button*>(layer.buttonWrapper(arrow)->uiItem());
    if (!button)
        return false;
    for (int presses = 0; presses < kSketchEffectCount && layer.currentSketchEffect() != effect; ++presses) {
        button->sendActionsForControlEvents(kControlEventTouchUpInside);
        if (!runUntil(layer, [&] { return !layer.effectSwitchInProgress(); }, kStepSeconds))
            return false;
    }
    return layer.currentSketchEffect() == effect;
}

// Opens the paper chooser, taps the paper's tile and waits for the chooser to close.
bool choosePaper(HelloWorld& layer, int paper)
{
    layer.paperButton(false);
    if (!runUntil(
            layer, [&] { return layer.paperChooserState() == HelloWorld::PaperChooserState::Shown; }, kStepSeconds))
        return false;
    Button* tile = layer.paperViewController()->thumbnail(paper);
    if (!tile) {
        layer.paperButton(false);
        return false;
    }
    tile->sendActionsForControlEvents(kControlEventTouchUpInside);
    return runUntil(
        layer, [&] { return layer.paperChooserState() == HelloWorld::PaperChooserState::Hidden; }, kStepSeconds);
}

bool topPresentationIs(const std::string& title)
{
    const PendingPresentation* top = PresentationRegistry::shared().top();
    return top && top->presentationTitle() == title;
}

// "Save to Photo Library" from the share sheet; answers the new file's path, or "" after the
// scene said the save failed.
std::string saveThroughShareSheet(HelloWorld& layer, std::string& failure)
{
    layer.shareButton();
    const PendingPresentation* sheet = PresentationRegistry::shared().top();
    if (!sheet || !sheet->isSheet() || sheet->buttonTitles().empty() || sheet->buttonTitles()[0] != "Save to Photo Library") {
        failure = "the share sheet did not open";
        return "";
    }
    PresentationRegistry::shared().answerTop(0);
    const bool answered = runUntil(
        layer, [] { return topPresentationIs("Sketch saved to Camera Roll") || topPresentationIs("Save Failed"); },
        kStepSeconds);
    if (!answered || !topPresentationIs("Sketch saved to Camera Roll")) {
        failure = answered ? "the photo library could not save the sketch" : "the save did not finish";
        return "";
    }
    PresentationRegistry::shared().answerTop(0);
    return layer.lastSavedPath();
}

// The scene's work once it runs: photo, effect and paper as asked, then the sketch saved.
int sketchAndSave(HelloWorld& layer, const LaunchOptions& options)
{
    ViewController* presenter = layer.host().rootViewController();
    if (!options.photo.empty() && (!presenter || !pickPhoto(layer, *presenter, options.photo)))
        return fail("cannot read the photo " + lmLoggablePath(options.photo));
    if (!reachEffect(layer, options.effect))
        return fail("cannot switch to effect " + std::to_string(options.effect));
    if (options.paper && !choosePaper(layer, *options.paper))
        return fail("there is no paper " + std::to_string(*options.paper));
    const bool shown = runUntil(layer, [&] { return layer.finalSprite3() && !layer.sketching(); }, kSketchSeconds);
    if (!shown)
        return fail("no sketch was made within " + std::to_string(static_cast<int>(kSketchSeconds)) + " s");
    // One more frame composes the sketch into the canvas that is saved.
    const uint64_t sketched = LMDirector::sharedDirector()->totalFrames();
    runUntil(layer, [&] { return LMDirector::sharedDirector()->totalFrames() > sketched; }, kStepSeconds);
    std::string failure;
    const std::string path = saveThroughShareSheet(layer, failure);
    if (path.empty())
        return fail("cannot save the sketch: " + failure);
    // A name that is not UTF-8 (a Latin-1 folder) is printed as the log shows it.
    std::printf("%s\n", isValidUtf8(path) ? path.c_str() : lmLoggablePath(path).c_str());
    return 0;
}

} // namespace

int runHeadlessRoad(const LaunchOptions& options)
{
    if (options.effect < 0 || options.effect >= kSketchEffectCount) {
        fail("the effect must be 0 to 6, not " + std::to_string(options.effect));
        return kRefused;
    }
    // The saved picture's path is the run's result on standard output, and the library names its
    // pictures itself: a folder whose name would steer the terminal or split the line can take none.
    if (const std::string folder = PhotoLibrary::shared().folder(); lmHasControlCharacters(folder)) {
        fail("the pictures folder " + lmLoggablePath(folder) + " has control characters in its name");
        return kRefused;
    }
    // Nobody watches the interface's animations and waits here: the loop moves its clock on to
    // the next timer instead of sleeping, so every wait below costs only the work it waits for.
    RunLoop::main()->setClock(std::make_shared<ManualClock>(RunLoop::main()->now()));
    LMDirector::sharedDirector()->setAnimationInterval(kFrameInterval);
    HelloWorld* layer = nullptr;
    runUntil([&] { return (layer = HelloWorld::layerOfScene(LMDirector::sharedDirector()->runningScene())) != nullptr; },
             kStepSeconds);
    if (!layer)
        return fail("the sketch scene did not start");
    return sketchAndSave(*layer, options);
}
