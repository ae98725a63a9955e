#include "road/HeadlessRoad.h"

#include "road/HeadlessStage.h"
#include "scene/HelloWorld.h"

#include "director/LMDirector.h"

#include "foundation/RunLoop.h"
#include "services/PhotoLibrary.h"
#include "ui/Button.h"

#include <chrono>
#include <cstdio>

namespace {

constexpr int kFailed = 1;
constexpr int kRefused = 2;

int fail(const std::string& message)
{
    std::fprintf(stderr, "Grafona: %s\n", message.c_str());
    return kFailed;
}

// Turns the main run loop until `done` answers true or `seconds` of real time pass.
bool runUntil(const std::function<bool()>& done, double seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    RunLoop::main()->runUntil([&] { return done() || std::chrono::steady_clock::now() >= deadline; });
    return done();
}

// Presses the next arrow until the effect is reached, waiting out the switch lock in between.
bool reachEffect(HelloWorld& layer, int effect)
{
    auto* next = dynamic_cast<Button*>(layer.buttonWrapper("next")->uiItem());
    if (!next)
        return false;
    for (int presses = 0; presses < kSketchEffectCount && layer.currentSketchEffect() != effect; ++presses) {
        next->sendActionsForControlEvents(kControlEventTouchUpInside);
        runUntil([] { return false; }, HelloWorld::kSwipeLock + 0.05);
    }
    return layer.currentSketchEffect() == effect;
}

// The scene's work once it runs: photo, effect and paper as asked, then the sketch saved.
int sketchAndSave(HelloWorld& layer, const RoadRequest& request)
{
    if (!request.photoPath.empty()) {
        LMRef<Image> photo = Image::imageWithContentsOfFile(request.photoPath);
        if (!photo)
            return fail("cannot read the photo " + request.photoPath);
        if (!layer.newBaseImage(*photo))
            return fail("cannot show the photo " + request.photoPath);
    }
    if (request.effect && !reachEffect(layer, *request.effect))
        return fail("cannot switch to effect " + std::to_string(*request.effect));
    if (request.paper) {
        if (!layer.changePaper(*request.paper))
            return fail("there is no paper " + std::to_string(*request.paper));
        layer.newBaseSprite();  // as the paper chooser does when it closes
    }
    const bool shown = runUntil([&] { return layer.finalSprite3() && !layer.sketching(); }, request.timeoutSeconds);
    if (!shown)
        return fail("no sketch was made within " + std::to_string(request.timeoutSeconds) + " s");
    // One more frame composes the sketch into the canvas that is saved.
    const uint64_t sketched = LMDirector::sharedDirector()->totalFrames();
    runUntil([&] { return LMDirector::sharedDirector()->totalFrames() > sketched; }, 5);
    LMRef<Image> canvas = layer.target()->getUIImageFromBuffer();
    if (!canvas)
        return fail("cannot read the canvas back");
    PhotoLibrary& library = PhotoLibrary::shared();
    if (!request.picturesFolder.empty())
        library.setFolder(request.picturesFolder);
    std::optional<PlatformError> error;
    const std::string path = library.saveImage(canvas.get(), error);
    if (error)
        return fail("cannot save the sketch: " + error->localizedDescription);
    std::printf("%s\n", path.c_str());
    return 0;
}

} // namespace

int runHeadlessRoad(const RoadRequest& request)
{
    if (request.effect && (*request.effect < 0 || *request.effect >= kSketchEffectCount)) {
        fail("the effect must be 0 to 6, not " + std::to_string(*request.effect));
        return kRefused;
    }
    ProfileSceneHost host(DeviceProfile::current());
    std::optional<HeadlessStage> stage = prepareHeadlessDirector(host.rootViewSize());
    if (!stage)
        return fail("no OpenGL ES context for the headless run");
    LMRef<LMScene> scene = HelloWorld::scene(host);
    HelloWorld* layer = HelloWorld::layerOfScene(scene.get());
    int status = kFailed;
    if (!layer) {
        fail("the sketch scene could not be built");
    } else {
        LMDirector::sharedDirector()->runWithScene(scene.get());
        status = sketchAndSave(*layer, request);
    }
    scene = nullptr;
    stage->tearDown();
    LMUIViewHost::setCurrent(nullptr);
    return status;
}
