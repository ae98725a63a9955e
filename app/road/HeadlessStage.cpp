/*
 * Either reuses a director that a launch already gave a GL view, or builds a headless GL view and
 * display of the canvas size for it, hands the view to the director at 60 frames per second and
 * marks the stage as the one that must end it.
 */
#include "road/HeadlessStage.h"

#include "director/LMDirector.h"

#include "Log.h"

namespace {

constexpr double kFrameInterval = 1.0 / 60;

} // namespace

std::optional<HeadlessStage> prepareHeadlessDirector(Size canvas)
{
    LMDirector* director = LMDirector::sharedDirector();
    // An empty stage has ownsDirector false, so its tearDown leaves the launch's director running.
    if (director->openGLView())
        return HeadlessStage{};
    HeadlessStage stage;
    stage.view = EAGLView::viewWithFrame({{0, 0}, canvas}, kEAGLColorFormatRGBA8);
    if (!stage.view) {
        lmLog("Grafona: no OpenGL ES 1.1 context could be created");
        return std::nullopt;
    }
    stage.display = HeadlessDisplay::create(canvas);
    stage.view->setDisplay(stage.display);
    director->setOpenGLView(stage.view.get());
    director->setAnimationInterval(kFrameInterval);
    stage.ownsDirector = true;
    return stage;
}

void HeadlessStage::tearDown()
{
    if (ownsDirector)
        LMDirector::sharedDirector()->end();
    ownsDirector = false;
}
