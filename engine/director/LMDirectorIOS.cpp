/*
 * Implements the platform director on top of LMDirector: the frame itself, the projections,
 * orientation, point conversions and the content scale. drawScene always measures the step and
 * ticks the scheduler, unless paused. It clears, switches scenes and draws only when needsFrame
 * finds a pending scene, the frame-rate label on, a visible change since the last drawn frame, or
 * a scene or notification node asking for one. Sizes are stored in points for the portrait view:
 * winSize swaps them for landscape, and applyOrientation rotates the model-view about the window
 * centre. The content scale lives in the global lmContentScaleFactor, and each change recomputes
 * winSizeInPixels_ and reapplies the projection.
 */
#include "director/LMDirectorIOS.h"

#include "director/EAGLView.h"
#include "director/lmGLMatrix.h"
#include "files/lmContentScale.h"
#include "scenes/LMScene.h"
#include "scheduling/LMScheduler.h"
#include "touch/LMTouchDispatcher.h"

#include "Log.h"
#include "foundation/DeviceProfile.h"
#include "foundation/VisibleChanges.h"
#include "gl/GLES.h"

namespace {

// The perspective camera's eye sits where a 60 degree field of view just covers the window.
constexpr float kFieldOfView = 60;
// Near and far planes of the perspective projection. The eye distance from getZEye must fall
// between them for the z = 0 plane to be visible.
constexpr float kZNear = 0.5f;
constexpr float kZFar = 1500;
// Half the depth range of the 2D projection, scaled by the content scale: at scale 2 it spans
// −2048 to 2048.
constexpr double kOrthoDepth = 1024;

} // namespace

bool LMDirectorIOS::init()
{
    if (!LMDirector::init())
        return false;
    deviceOrientation_ = kLMDeviceOrientationPortrait;
    // Resets the global scale, so a new director starts at 1 whatever an earlier one left behind.
    lmContentScaleFactor = 1.0;
    isContentScaleSupported_ = false;
    return true;
}

void LMDirectorIOS::drawScene()
{
    // From here until finishFrame, an end request waits for the frame to finish.
    beginFrame();
    calculateDeltaTime();
    // The step and the scheduler tick happen on every call, drawn or not, so game time advances
    // while nothing is redrawn.
    if (!isPaused())
        LMScheduler::sharedScheduler()->tick(dt_);
    // totalFrames_ counts every call, while drawnFrames_ counts only the frames actually drawn.
    ++totalFrames_;
    if (!needsFrame()) {
        // Skipped frames still finish, so an end deferred during the tick runs now.
        finishFrame();
        return;
    }
    ++drawnFrames_;
    // The draw may change what others show (the views over the GL view). What it changes in the
    // scene itself is drawn by the next frame.
    VisibleChanges::note();
    // Recorded after this frame's own note, so that note does not force the next frame; only later
    // changes do.
    drawnChanges_ = VisibleChanges::count();

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The switch happens after the clear and before the visit, so the new scene appears in this
    // same frame.
    if (nextScene_)
        setNextScene();

    // Saves the model-view that setProjection set up, so the orientation transform is undone at
    // glPopMatrix instead of building up frame after frame.
    glPushMatrix();
    applyOrientation();
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnable(GL_TEXTURE_2D);

    if (runningScene_)
        runningScene_->visit();
    if (notificationNode_)
        notificationNode_->visit();
    if (displayFPS_)
        showFPS();

    glDisable(GL_TEXTURE_2D);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glPopMatrix();

    // Without a view, the frame is drawn but never presented.
    if (openGLView_)
        openGLView_->swapBuffers();
    finishFrame();
}

bool LMDirectorIOS::needsFrame() const
{
    // With the frame-rate label on, every call draws.
    if (nextScene_ || displayFPS_ || drawnChanges_ != VisibleChanges::count())
        return true;
    return (runningScene_ && runningScene_->needsFrame()) || (notificationNode_ && notificationNode_->needsFrame());
}

void LMDirectorIOS::setProjection(lmProjection projection)
{
    const Size size = winSizeInPixels_;
    switch (projection) {
    case kLMDirectorProjection2D:
        glViewport(0, 0, static_cast<GLsizei>(size.width), static_cast<GLsizei>(size.height));
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // Origin at the bottom left, one unit per pixel.
        glOrthof(0, static_cast<GLfloat>(size.width), 0, static_cast<GLfloat>(size.height),
                 static_cast<GLfloat>(-kOrthoDepth * lmContentScaleFactor),
                 static_cast<GLfloat>(kOrthoDepth * lmContentScaleFactor));
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        break;
    case kLMDirectorProjection3D: {
        const auto w = static_cast<float>(size.width);
        const auto h = static_cast<float>(size.height);
        glViewport(0, 0, static_cast<GLsizei>(size.width), static_cast<GLsizei>(size.height));
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        lmPerspective(kFieldOfView, w / h, kZNear, kZFar);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // The eye sits at getZEye above the window centre, looking toward z = 0 with y up.
        lmLookAt(w / 2, h / 2, getZEye(), w / 2, h / 2, 0, 0, 1, 0);
        break;
    }
    case kLMDirectorProjectionCustom:
        // Without a delegate, the GL matrices are left as they were, but the projection is still
        // recorded.
        if (projectionDelegate_)
            projectionDelegate_->updateProjection();
        break;
    default:
        break;
    }
    projection_ = projection;
    VisibleChanges::note();
}

void LMDirectorIOS::reshapeProjection(Size)
{
    // The size comes from the view's bounds, not from the argument. Without a view, the stored
    // point size is kept.
    if (openGLView_)
        winSizeInPoints_ = openGLView_->bounds().size;
    winSizeInPixels_ = {winSizeInPoints_.width * lmContentScaleFactor, winSizeInPoints_.height * lmContentScaleFactor};
    setProjection(projection_);
}

void LMDirectorIOS::setOpenGLView(EAGLView* view)
{
    LMAssert(view != nullptr, "OpenGLView must be non-nil");
    if (view == openGLView_.get())
        return;
    LMDirector::setOpenGLView(view);
    // The base call set pixels equal to points; this scales them. For example, 320 × 480 at scale
    // 2 gives 640 × 960.
    winSizeInPixels_ = {winSizeInPoints_.width * lmContentScaleFactor, winSizeInPoints_.height * lmContentScaleFactor};
    if (lmContentScaleFactor != 1)
        updateContentScaleFactor();
    LMTouchDispatcher* dispatcher = LMTouchDispatcher::sharedDispatcher();
    // Touches on the new view go to the shared dispatcher, which starts dispatching them.
    view->setTouchDelegate(dispatcher);
    dispatcher->setDispatchEvents(true);
}

Size LMDirectorIOS::winSize() const
{
    // Landscape swaps the stored portrait size: 320 × 480 points becomes 480 × 320.
    if (deviceOrientation_ == kLMDeviceOrientationLandscapeLeft ||
        deviceOrientation_ == kLMDeviceOrientationLandscapeRight)
        return {winSizeInPoints_.height, winSizeInPoints_.width};
    return winSizeInPoints_;
}

Size LMDirectorIOS::winSizeInPixels() const
{
    const Size size = winSize();
    // Uses the oriented size: landscape 480 × 320 at scale 2 gives 960 × 640.
    return {size.width * lmContentScaleFactor, size.height * lmContentScaleFactor};
}

Point LMDirectorIOS::convertToGL(Point ui) const
{
    const auto w = static_cast<float>(winSizeInPoints_.width);
    const auto h = static_cast<float>(winSizeInPoints_.height);
    const auto x = static_cast<float>(ui.x);
    const auto y = static_cast<float>(ui.y);
    switch (deviceOrientation_) {
    // UI y grows downward from the top and GL y upward from the bottom: with a height of 480, UI y
    // 100 becomes GL y 380.
    case kLMDeviceOrientationPortrait: return {ui.x, h - y};
    case kLMDeviceOrientationPortraitUpsideDown: return {w - x, ui.y};
    case kLMDeviceOrientationLandscapeLeft: return {ui.y, ui.x};
    case kLMDeviceOrientationLandscapeRight: return {h - y, w - x};
    default: return PointZero;
    }
}

Point LMDirectorIOS::convertToUI(Point gl) const
{
    const double w = winSizeInPoints_.width;
    const double h = winSizeInPoints_.height;
    switch (deviceOrientation_) {
    case kLMDeviceOrientationPortrait: return {gl.x, static_cast<double>(static_cast<int64_t>(h - gl.y))};
    case kLMDeviceOrientationPortraitUpsideDown: return {static_cast<double>(static_cast<int64_t>(w - gl.x)), gl.y};
    case kLMDeviceOrientationLandscapeLeft: return {gl.y, gl.x};
    case kLMDeviceOrientationLandscapeRight: return {w - gl.y, h - gl.x};
    default: return PointZero;
    }
}

void LMDirectorIOS::setDeviceOrientation(int orientation)
{
    if (orientation == deviceOrientation_)
        return;
    deviceOrientation_ = orientation;
    VisibleChanges::note();
    // The value is stored before this range check, so an unknown orientation is kept. Sizes and
    // drawing then treat it as portrait, and the conversions return (0, 0).
    if (orientation < kLMDeviceOrientationPortrait || orientation > kLMDeviceOrientationLandscapeRight)
        LUMARALOG("Director: Unknown device orientation");
}

void LMDirectorIOS::applyOrientation()
{
    // Half the stored portrait pixel size, so the rotation turns the scene about the window
    // centre.
    const float w = static_cast<float>(winSizeInPixels_.width) / 2;
    const float h = static_cast<float>(winSizeInPixels_.height) / 2;
    switch (deviceOrientation_) {
    case kLMDeviceOrientationPortraitUpsideDown:
        glTranslatef(w, h, 0);
        glRotatef(180, 0, 0, 1);
        glTranslatef(-w, -h, 0);
        break;
    case kLMDeviceOrientationLandscapeLeft:
        glTranslatef(w, h, 0);
        glRotatef(-90, 0, 0, 1);
        // After the quarter turn the axes are swapped, so the translation back uses the halves the
        // other way round.
        glTranslatef(-h, -w, 0);
        break;
    case kLMDeviceOrientationLandscapeRight:
        glTranslatef(w, h, 0);
        glRotatef(90, 0, 0, 1);
        glTranslatef(-h, -w, 0);
        break;
    default:
        break;
    }
}

double LMDirectorIOS::contentScaleFactor() const
{
    return lmContentScaleFactor;
}

void LMDirectorIOS::setContentScaleFactor(double scale)
{
    // Compared exactly, so setting the same scale costs nothing.
    if (scale == lmContentScaleFactor)
        return;
    lmContentScaleFactor = scale;
    winSizeInPixels_ = {winSizeInPoints_.width * scale, winSizeInPoints_.height * scale};
    if (openGLView_)
        updateContentScaleFactor();
    // Reapplied so the viewport and matrices use the new pixel size.
    setProjection(projection_);
}

// The GL view always takes a content scale factor.
void LMDirectorIOS::updateContentScaleFactor()
{
    openGLView_->setContentScaleFactor(lmContentScaleFactor);
    // Set once a scale has been handed to the view; init resets it to false.
    isContentScaleSupported_ = true;
}

bool LMDirectorIOS::enableRetinaDisplay(bool enabled)
{
    // Already at the requested scale: true, even without a view.
    if ((enabled && lmContentScaleFactor == 2) || (!enabled && lmContentScaleFactor == 1))
        return true;
    // Fails without a view or on a screen whose scale is 1, leaving the scale unchanged.
    if (!openGLView_ || DeviceProfile::current().screenScale == 1)
        return false;
    setContentScaleFactor(enabled ? 2 : 1);
    return true;
}

void LMDirectorIOS::endNow()
{
    // Touch delegates are dropped before the shared teardown releases the view and purges the
    // caches.
    LMTouchDispatcher::sharedDispatcher()->removeAllDelegates();
    LMDirector::endNow();
}
