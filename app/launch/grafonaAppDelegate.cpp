/*
 * The application delegate builds the launch screen and starts the director's scene. create stores
 * the single instance that getInstance answers. The launch method sets up the device profile, the
 * window and the director, then makes the GL view and root controller, then builds the clipping
 * container with its scroll view, the two overlay buttons and the black help overlay. It adds the
 * buttons last so they sit above the overlay, and finally runs the scene from the factory. The
 * steps depend on their order, since later builders read views the earlier ones made.
 */
#include "launch/grafonaAppDelegate.h"

#include "PlovioManager.h"

#include "content/labels/LMFrameRateAtlasLabel.h"
#include "director/LMDirector.h"
#include "textures/LMTexture2D.h"

#include "Log.h"
#include "app/Application.h"
#include "foundation/DeviceProfile.h"
#include "foundation/UserDefaults.h"
#include "ui/GLLayerView.h"
#include "ui/ImageNamed.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

// Set by create, not owned; the destructor clears it only while it still points at the dying
// delegate, so a newer instance survives an older one's end.
grafonaAppDelegate* gInstance = nullptr;

constexpr double kAnimationInterval = 1.0 / 60;
constexpr double kOldDeviceAnimationInterval = 1.0 / 30;
// Matched by exact machine name; these devices draw at 30 frames a second instead of 60.
constexpr std::array<std::string_view, 7> kOldMachines = {
    "iPhone1,1", "iPhone1,2", "iPod1,1", "iPod2,1", "iPod3,1", "iPhone2,1", "iPad1,1",
};

struct HelpArrow {
    const char* image;
    Point centre;
};
// In container points, and in the order of arrow1_, arrow2_ and arrow3_, which buildHelpOverlay
// fills in turn.
constexpr std::array<HelpArrow, 3> kHelpArrows = {{
    {"gf1_help_load.png", {115, 107}},
    {"gf1_help_adjust.png", {227, 152}},
    {"gf1_help_switch.png", {160, 317}},
}};

// A button without a normal image gets a zero size rather than failing.
Size normalImageSize(const Button& button)
{
    const Image* image = button.imageForState(kControlStateNormal);
    return image ? image->size() : Size{};
}

LMDirector* director()
{
    return LMDirector::sharedDirector();
}

} // namespace

LMRef<grafonaAppDelegate> grafonaAppDelegate::create(SceneFactory factory)
{
    LMRef<grafonaAppDelegate> delegate = LMRef<grafonaAppDelegate>::adopt(new grafonaAppDelegate);
    delegate->sceneFactory_ = std::move(factory);
    gInstance = delegate.get();
    return delegate;
}

grafonaAppDelegate* grafonaAppDelegate::getInstance()
{
    return gInstance;
}

grafonaAppDelegate::~grafonaAppDelegate()
{
    // Clears the view host only if it still points here, so no host is left naming a destroyed
    // delegate.
    if (LMUIViewHost::current() == this)
        LMUIViewHost::setCurrent(nullptr);
    if (gInstance == this)
        gInstance = nullptr;
}

bool grafonaAppDelegate::isOldDevice(const std::string& machineName)
{
    return std::find(kOldMachines.begin(), kOldMachines.end(), machineName) != kOldMachines.end();
}

// --- Launch ------------------------------------------------------------------------------------------

bool grafonaAppDelegate::applicationDidFinishLaunchingWithOptions(Application&, const PropertyValue::Dictionary& options)
{
    PlovioManager::shared()->setup();
    const DeviceProfile& device = DeviceProfile::current();
    // Must come before setUpDirector, which reads oldDevice_ to choose the frame interval.
    oldDevice_ = isOldDevice(device.machineName);
    window_ = Window::windowWithFrame(device.screenBounds());
    setUpDirector();

    const LaunchLayout layout = launchLayoutFor(window_->bounds(), device.idiom);
    glView_ = EAGLView::viewWithFrame(layout.glViewFrame, kEAGLColorFormatRGB565, 0);
    // A false return leaves glView() null, which runApplication checks after the launch to exit
    // with status 1.
    if (!glView_) {
        lmLog("grafona: no OpenGL ES 1.1 view could be made; the launch stops");
        return false;
    }
    rootController_ = RootViewController::rootViewController();
    // A plain pointer to the controller that rootController_ holds.
    viewController_ = rootController_.get();
    window_->setRootViewController(viewController_);
    director()->setOpenGLView(glView_.get());
    isIphone5_ = layout.isIphone5;
    isIphoneX_ = layout.isIphoneX;
    isIpad_ = layout.isIpad;
    LMUIViewHost::setCurrent(this);

    // buildContainer gives the controller its view and sets sV_, which buildOverlayButtons hands
    // on and buildHelpOverlay's rootView() needs, so it must run first.
    buildContainer(layout);
    const OverlayButtons buttons = buildOverlayButtons(layout);
    buildHelpOverlay(layout);
    window_->makeKeyAndVisible();
    LMTexture2D::setDefaultAlphaPixelFormat(kLMPixelFormatRGBA8888);
    helpOnDisplay_ = false;
    // Above the help overlay.
    rootView()->addSubview(buttons.undo.get());
    rootView()->addSubview(buttons.paintExit.get());
    blackView_->setAlpha(0);

    // A launch from a remote notification is stored as having entered the background, and
    // synchronised at once.
    if (options.contains(kApplicationLaunchOptionsRemoteNotificationKey)) {
        LMRef<UserDefaults> defaults = UserDefaults::standardUserDefaults();
        defaults->setBool("enteredBackground", true);
        defaults->synchronize();
    }
    // An unset factory runs an empty scene.
    director()->runWithScene(sceneFactory_ ? sceneFactory_(*this).get() : LMScene::node().get());
    return false;
}

void grafonaAppDelegate::setUpDirector()
{
    (void)LMDirector::setDirectorType(kLMDirectorTypeTimer);
    director()->setDeviceOrientation(kLMDeviceOrientationPortrait);
    // The frame-rate display draws its figures with the atlas label; it stays off until asked for.
    LMFrameRateAtlasLabel::install();
    director()->setDisplayFPS(false);
    // 1/60 s normally, 1/30 s on the old machines.
    director()->setAnimationInterval(oldDevice_ ? kOldDeviceAnimationInterval : kAnimationInterval);
}

void grafonaAppDelegate::buildContainer(const LaunchLayout& layout)
{
    const Rect frame{PointZero, layout.containerSize};
    LMRef<View> container = View::viewWithFrame(frame);
    container->setBackgroundColor(Color::clear());
    // Where the container is scaled into a larger window, what lies outside it (the closed paper
    // chooser below, panels waiting at the sides) stays out of sight.
    container->setClipsToBounds(true);
    LMRef<MyScrollView> scroll = MyScrollView::scrollViewWithFrame(frame);
    // The content is as wide as the window but only as tall as the container.
    scroll->setContentSize({window_->bounds().size.width, layout.containerSize.height});
    // These limits are pinned to 1 at the end of this method, once the delegate and tile container
    // are set.
    scroll->setMinimumZoomScale(0.1);
    scroll->setMaximumZoomScale(3);
    scroll->setZoomScale(1);
    scroll->setMultipleTouchEnabled(false);
    scroll->setScrollEnabled(false);
    container->addSubview(scroll.get());
    viewController_->setView(container.get());
    sV_ = scroll.get();

    // Only the tablet and notched-phone layouts set a scale; the scaled container is then centred
    // in the window, so a 320 by 480 container at 2.15 is about 688 by 1032.
    if (layout.containerScale) {
        container->setTransform(AffineTransformMakeScale(*layout.containerScale, *layout.containerScale));
        const Size screen = window_->bounds().size;
        container->setCenter({screen.width / 2, screen.height / 2});
    }

    glLayerView_ = GLLayerView::viewWithLayer(glView_->layer());
    sV_->addSubview(glLayerView_.get());
    sV_->setDelegate(viewController_);
    sV_->setTileContainerView(glLayerView_.get());
    sV_->setMinimumZoomScale(1);
    sV_->setMaximumZoomScale(1);
}

LMRef<Button> grafonaAppDelegate::overlayButton(const char* normal, const char* selected, double imageScale) const
{
    LMRef<Button> button = Button::buttonWithType(ButtonType::Custom);
    const std::array<std::pair<const char*, ControlState>, 2> states = {{
        {normal, kControlStateNormal},
        {selected, kControlStateSelected},
    }};
    for (const auto& [name, state] : states) {
        LMRef<Image> image = imageNamed(name);
        // Images are scaled only when they load and the scale differs from 1: at the tablet's 0.75
        // a 40 by 40 image becomes 30 by 30.
        if (image && imageScale != 1)
            image = imageWithImage(*image, {image->size().width * imageScale, image->size().height * imageScale});
        // A missing image leaves that state without one.
        button->setImage(image.get(), state);
    }
    return button;
}

grafonaAppDelegate::OverlayButtons grafonaAppDelegate::buildOverlayButtons(const LaunchLayout& layout)
{
    constexpr double kUndoX = 14;
    constexpr double kUndoY = -52;  // above the top edge until paint mode slides it in
    constexpr double kExitMargin = 6;
    constexpr double kScreenWidth = 320;

    LMRef<Button> undo = overlayButton("gf1_btn_undo.png", "gf1_btn_undo_selected.png", layout.buttonImageScale);
    undo->setFrame({{kUndoX, kUndoY}, normalImageSize(*undo)});

    LMRef<Button> exit = overlayButton("gf1_btn_brush_close.png", "gf1_btn_brush_close.png", layout.buttonImageScale);
    const Size exitSize = normalImageSize(*exit);
    // Right-aligned on the 320-point screen: an exit image 44 wide sits at x 270.
    exit->setFrame({{kScreenWidth - exitSize.width - kExitMargin, 0}, exitSize});

    // The controller gets the buttons and the scroll view here, but the caller adds the buttons to
    // the view.
    viewController_->setUndoButton(undo.get());
    viewController_->setPaintExitButton(exit.get());
    viewController_->setSV(sV_);
    return {undo, exit};
}

void grafonaAppDelegate::buildHelpOverlay(const LaunchLayout& layout)
{
    // The overlay covers the container and ignores touches, so they pass to the views beneath it.
    blackView_ = View::viewWithFrame({PointZero, layout.containerSize});
    blackView_->setOpaque(true);
    blackView_->setBackgroundColor(Color::black());
    blackView_->setUserInteractionEnabled(false);
    rootView()->addSubview(blackView_.get());
    // Pointers to the three arrow members let one loop fill each in the order of kHelpArrows.
    LMRef<ImageView>* arrows[] = {&arrow1_, &arrow2_, &arrow3_};
    for (size_t i = 0; i < kHelpArrows.size(); ++i) {
        LMRef<ImageView>& arrow = *arrows[i];
        arrow = ImageView::imageViewWithImage(imageNamed(kHelpArrows[i].image).get());
        arrow->setAlpha(0);
        arrow->setCenter(kHelpArrows[i].centre);
        blackView_->addSubview(arrow.get());
    }
}

View* grafonaAppDelegate::rootView() const
{
    // Null until the launch gives the window its root controller.
    return viewController_ ? viewController_->view() : nullptr;
}

Size grafonaAppDelegate::rootViewSize() const
{
    View* root = rootView();
    return root ? root->bounds().size : Size{};
}

double grafonaAppDelegate::zoomScale() const
{
    // 1 until buildContainer has made the scroll view.
    return sV_ ? sV_->zoomScale() : 1;
}

