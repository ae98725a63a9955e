// HelloWorld's frame: the brush scale from the zoom, the composition into `target`, and the
// sketch pipeline (snapshot, one effect run on the worker, the result made into the sketch).

#include "scene/HelloWorld.h"

#include "effects/ImageConversions.h"

#include "textures/LMTexture2D.h"

#include "PlovioManager.h"

#include "Log.h"
#include "gl/GLES.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr double kLowMainThreadPriority = 0.08;
constexpr double kNormalMainThreadPriority = 1.0;

void visitIfSet(LMNode* node)
{
    if (node)
        node->visit();
}

// The snapshot pixels the photo wholly covers, from its box on the canvas (points, y up); the
// snapshot's rows run top first.
cv::Rect pixelsCoveredBy(const Rect& box, const Size& canvas, cv::Size pixels)
{
    const double sx = pixels.width / canvas.width;
    const double sy = pixels.height / canvas.height;
    const auto across = [&](double x) { return std::clamp(x, 0.0, canvas.width) * sx; };
    const auto down = [&](double y) { return (canvas.height - std::clamp(y, 0.0, canvas.height)) * sy; };
    const int left = static_cast<int>(std::ceil(across(RectGetMinX(box))));
    const int right = static_cast<int>(std::floor(across(RectGetMaxX(box))));
    const int top = static_cast<int>(std::ceil(down(RectGetMaxY(box))));
    const int bottom = static_cast<int>(std::floor(down(RectGetMinY(box))));
    return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

} // namespace

void HelloWorld::draw()
{
    updateBrushScale();
    ++frameCount_;
    if (currentMode_ == 1) {
        drawPaintMode();
        return;
    }
    drawSketchMode();
    if (capturePaint_ && gotCaptureLayer_)
        captureSketchWithPaint();
}

bool HelloWorld::needsFrame() const
{
    // Paint mode draws the sketch and the paint layer themselves: the canvas is composed again
    // only back in sketch mode, which is when a change to it needs a frame.
    if ((canvasChanged_ && currentMode_ != 1) || capturePaint_)
        return true;
    // A run in progress needs the frame that takes its result, not frames that wait for it.
    if (sketching_)
        return currentMode_ != 1 && worker_.finished();
    return currentMode_ != 1 && !finalSprite3_ && failedGeneration_ != generation_;
}

void HelloWorld::updateBrushScale()
{
    const double zoom = host_.zoomScale();
    if (zoom < 1)
        return;
    const float reduced = static_cast<float>(3.1 - (zoom - 1));
    const float zoomed = zoom == 1 ? 0.5f : std::max(0.16f, static_cast<float>(reduced / 5.0 * 0.5));
    // The size slider scales what the zoom gives; at its starting value the factor is exactly 1.
    const float thinnest = static_cast<float>(kThinnestStamp / brushStroke_->contentSize().width);
    const float scale = std::max(thinnest, zoomed * (brushStrokeScale_ / kStartBrushStrokeScale));
    // Set only when it changes: a frame that changes the scene makes the next one draw too.
    if (brushStroke_->scaleX() != scale || brushStroke_->scaleY() != scale)
        brushStroke_->setScale(scale);
}

void HelloWorld::drawPaintMode()
{
    if (currentSketchEffect_ == kEffectInkThreshold && !drawHalfNormal_) {
        // The ink lies over the paint, the paper under both.
        defaultBg_->visit();
        paperSprite_->visit();
        paintLayer_->visit();
        visitIfSet(finalSprite3_.get());
        return;
    }
    visitIfSet(finalSprite3_.get());
    paintLayer_->visit();
}

void HelloWorld::drawSketchMode()
{
    glClearColor(1, 1, 1, 1);
    // A still scene would compose the same pixels again: the canvas keeps the last ones.
    recordCanvasInputs(frameInputs_);
    if (canvasChanged_ || !(frameInputs_ == composedInputs_)) {
        composeCanvas();
        std::swap(frameInputs_, composedInputs_);
        canvasChanged_ = false;
    }
    if (!finalSprite3_)
        driveSketchRun();
}

void HelloWorld::recordCanvasInputs(CanvasInputs& inputs) const
{
    const uint64_t flags = static_cast<uint64_t>(PAINT_OPACITY_ & 0xffff) | uint64_t{touchInProgress_} << 16
                           | uint64_t{paintPresent_} << 17 | uint64_t{capturePaint_} << 18
                           | uint64_t{drawHalfNormal_} << 19
                           | uint64_t{currentSketchEffect_ == kEffectInkThreshold} << 20;
    inputs.reset(flags);
    inputs.add(paperSprite_.get());
    inputs.add(baby_.get());
    inputs.add(finalSprite3_.get());
    inputs.add(halfbaby_.get());
    inputs.add(static_cast<LMNode*>(paintLayer_.get()));
    inputs.add(paintLayer_->sprite());
}

void HelloWorld::composeCanvas()
{
    // The white and the paper are drawn only where something may let them show: under a photo
    // or sketch that hides the whole canvas they would be painted over, pixel for pixel.
    if (opaqueSketch_ != finalSprite3_)
        opaqueSketch_ = nullptr;
    if (!paperHidden()) {
        target_->clear(1, 1, 1, 1);
        target_->begin();
        paperSprite_->visit();
        target_->end();
    }
    target_->begin();
    if (!finalSprite3_) {
        baby_->visit();
    } else if (touchInProgress_) {
        // The photo follows the finger until the touch ends and asks for a new sketch.
        (paintPresent_ ? finalSprite3_.get() : baby_.get())->visit();
    } else {
        const bool inkUnderPaint = currentSketchEffect_ != kEffectInkThreshold || drawHalfNormal_;
        if (inkUnderPaint)
            finalSprite3_->visit();
        if (capturePaint_)
            visitPaintLayerAtPaintOpacity();
        if (!inkUnderPaint)
            finalSprite3_->visit();
        if (drawHalfNormal_ && !paintPresent_)
            halfbaby_->visit();
    }
    target_->end();
}

bool HelloWorld::paperHidden() const
{
    // The same choice of what is drawn first as composeCanvas makes.
    if (!finalSprite3_ || (touchInProgress_ && !paintPresent_))
        return hidesCanvas(*baby_, photoOpaque_);
    const bool sketchFirst = touchInProgress_ || currentSketchEffect_ != kEffectInkThreshold || drawHalfNormal_;
    return sketchFirst && hidesCanvas(*finalSprite3_, finalSprite3_ == opaqueSketch_);
}

bool HelloWorld::hidesCanvas(const LMSprite& sprite, bool opaque) const
{
    // Not enlarged: every canvas pixel then samples the sprite's own texels, never the texture's
    // transparent padding beyond its edge.
    if (!opaque || !sprite.visible() || sprite.opacity() != 255 || sprite.rotation() != 0 || sprite.skewX() != 0
        || sprite.skewY() != 0
        || !(sprite.scaleX() > 0 && sprite.scaleX() <= 1 && sprite.scaleY() > 0 && sprite.scaleY() <= 1))
        return false;
    const Rect box = sprite.boundingBox();
    const Size canvas = target_->sprite()->contentSize();
    return box.origin.x <= 0 && box.origin.y <= 0 && box.origin.x + box.size.width >= canvas.width
           && box.origin.y + box.size.height >= canvas.height;
}

void HelloWorld::visitPaintLayerAtPaintOpacity()
{
    gotCaptureLayer_ = true;
    LMSprite* paint = paintLayer_->sprite();
    const GLubyte opacity = paint->opacity();
    paint->setOpacity(static_cast<GLubyte>(PAINT_OPACITY_));
    paintLayer_->visit();
    paint->setOpacity(opacity);
}

void HelloWorld::driveSketchRun()
{
    if (sketching_)
        takeSketchResult();
    // A stale result leaves no sketch: the run with what is in force now starts in the same frame.
    if (!sketching_ && !finalSprite3_ && failedGeneration_ != generation_)
        startSketchRun();
}

void HelloWorld::startSketchRun()
{
    if (currentSketchEffect_ < 0 || currentSketchEffect_ >= kSketchEffectCount) {
        abandonSketchRun("no effect " + std::to_string(currentSketchEffect_));
        return;
    }
    LMRef<Image> snapshot = target_->getUIImageFromBuffer();
    if (!snapshot)
        return;  // the next frame tries again
    SketchJob job;
    job.snapshot = CreateIplImageFromUIImageRGBA(*snapshot);
    job.effect = currentSketchEffect_;
    job.parameters = parameters_;
    job.paper = paperIplImage_;  // shared: a new paper replaces the matrix, never writes into it
    job.firstThresh = firstThresh_;
    job.photoArea = pixelsCoveredBy(baby_->boundingBox(), target_->sprite()->contentSize(), job.snapshot.size());
    if (!worker_.start(std::move(job), generation_))
        return;
    ++sketchRunsStarted_;
    blurImage_ = snapshot;
    oldBabyPos_ = baby_->position();
    sketching_ = true;
    showProgressIndicator("Sketching");
    mainThreadPriority_ = kLowMainThreadPriority;
}

void HelloWorld::takeSketchResult()
{
    std::optional<EffectOutcome> outcome = worker_.take();
    if (!outcome)
        return;
    mainThreadPriority_ = kNormalMainThreadPriority;
    if (outcome->generation != generation_) {
        // Made from a photo, effect, paper or value that has changed since: this frame's photo
        // stays and is sketched again.
        sketching_ = false;
        blurImage_ = nullptr;
        return;
    }
    if (!outcome->result.ok || !outcome->picture) {
        abandonSketchRun(outcome->result.error.empty() ? "the effect gave no picture" : outcome->result.error);
        return;
    }
    finishSketchEffect(*outcome);
}

void HelloWorld::finishSketchEffect(EffectOutcome& outcome)
{
    LMRef<LMTexture2D> texture = LMTexture2D::textureWithImage(outcome.picture.get());
    LMRef<LMTexture2D> snapshotTexture = LMTexture2D::textureWithImage(blurImage_.get());
    LMRef<LMSprite> sketch = texture ? LMSprite::spriteWithTexture(texture.get()) : nullptr;
    LMRef<LMSprite> half = snapshotTexture
                               ? LMSprite::spriteWithTexture(snapshotTexture.get(),
                                                             {{0, 0}, {size_.width / 2, size_.height}})
                               : nullptr;
    if (!sketch || !half) {
        abandonSketchRun("the sketch could not be made into a texture");
        return;
    }
    sketch->setPosition({size_.width / 2, size_.height / 2});
    opaqueSketch_ = outcome.picture->hasAlpha() ? nullptr : sketch;
    hideProgressIndicator();
    sketching_ = false;
    finalSprite3_ = sketch;
    halfbaby_ = half;
    baby_->setPosition(oldBabyPos_);
    paintLayer_->setPosition(oldBabyPos_);
    halfbaby_->setAnchorPoint({0, 0});
    halfbaby_->setPosition({0, 0});
    blurImage_ = nullptr;
    if (outcome.result.thresholdEffectVal) {
        parameters_.thresholdEffectVal = *outcome.result.thresholdEffectVal;
        firstThresh_ = false;
        // Its slider shows the threshold in use, not the one before the photo came.
        SettingsPanel* panel = panelForEffect(kEffectInkThreshold);
        if (Slider* slider = panel ? panel->slider("threshVal") : nullptr)
            slider->setValue(static_cast<float>(parameters_.thresholdEffectVal));
    }
    if (needToShowHelp_)
        showHelperArrowAfterFirstSketch();
}

void HelloWorld::abandonSketchRun(const std::string& reason)
{
    lmLog("Grafona: no sketch: %s", reason.c_str());
    sketching_ = false;
    blurImage_ = nullptr;
    hideProgressIndicator();
    mainThreadPriority_ = kNormalMainThreadPriority;
    failedGeneration_ = generation_;
}

void HelloWorld::captureSketchWithPaint()
{
    capturePaint_ = false;
    gotCaptureLayer_ = false;
    // Opaque: the target's alpha, worn down where the paint was blended, must not let the paper
    // show through a second time.
    LMRef<LMSprite> composed = target_->getUIImageFromBufferNew();
    if (!composed) {
        lmLog("Grafona: the sketch and its paint could not be captured");
        return;
    }
    finalSprite3_ = composed;
    finalSprite3_->setPosition({size_.width / 2, size_.height / 2});
}

void HelloWorld::showHelperArrowAfterFirstSketch()
{
    needToShowHelp_ = false;
    helpArrowTimer_ = RunLoop::main()->scheduleTimer(kHelpArrowDelay, false, [this](Timer&) {
        mHelperSpriteArrow_->setVisible(true);
        earlyRatingTimer_ = RunLoop::main()->scheduleTimer(kEarlyRatingDelay, false, [](Timer&) {
            PlovioManager* plovio = PlovioManager::shared();
            if (plovio->grafonaIsEarlyRatingPromptEnabled())
                plovio->showRatingPrompt();
        });
    });
}
