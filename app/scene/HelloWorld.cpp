// HelloWorld's construction: the canvas, the photo, the render targets, the engine menus, the
// panels and on-canvas buttons, the default paper; and the paper, effect and engine switches.

#include "scene/HelloWorld.h"

#include "effects/ImageConversions.h"
#include "photo/ScaleAndRotate.h"

#include "actions/LMMoveActions.h"
#include "actions/LMRepeatForever.h"
#include "actions/LMSequence.h"
#include "director/LMDirector.h"
#include "support/lmBlend.h"
#include "textures/LMTexture2D.h"

#include "sound/InterfaceSound.h"

#include "Log.h"
#include "foundation/Bundle.h"
#include "foundation/UserDefaults.h"
#include "gl/GLES.h"
#include "ui/Button.h"
#include "ui/ImageNamed.h"
#include "ui/ImageView.h"

#include <cmath>

namespace {

// The paper init loads; if it cannot be loaded, init fails.
constexpr int kDefaultPaper = 22;
// Once a changePaper with this number has loaded, blankPaper_ becomes true.
constexpr int kBlankPaper = -1;


LMRef<LMSprite> spriteOfImage(const std::string& name)
{
    return LMSprite::spriteWithFile(name);
}

} // namespace

// The layer becomes the scene's only child, which is where layerOfScene looks; null when either
// cannot be made.
LMRef<LMScene> HelloWorld::scene(SketchSceneHost& host)
{
    LMRef<LMScene> scene = LMScene::node();
    LMRef<HelloWorld> layer = layerWithHost(host);
    if (!scene || !layer)
        return nullptr;
    scene->addChild(layer.get());
    return scene;
}

LMRef<HelloWorld> HelloWorld::layerWithHost(SketchSceneHost& host)
{
    // The host is made current before init runs, so anything init builds that reads the current
    // host finds this one.
    LMUIViewHost::setCurrent(&host);
    return lmInit(new HelloWorld(host), [](HelloWorld& layer) { return layer.init(); });
}

HelloWorld* HelloWorld::layerOfScene(LMScene* scene)
{
    // Null for a missing scene, a scene without children, or a first child that is not a
    // HelloWorld.
    if (!scene || !scene->children() || scene->children()->count() == 0)
        return nullptr;
    return dynamic_cast<HelloWorld*>(scene->children()->objectAtIndex(0));
}

HelloWorld::~HelloWorld()
{
    // Their callbacks reach into the layer.
    for (const LMRef<Timer>& timer : {swipeLockTimer_, helpArrowTimer_, earlyRatingTimer_, slideEndTimer_,
                                      settingsReturnTimer_, deferredSwipeTimer_, problemTimer_, paperScrollTimer_,
                                      paperRefreshTimer_, paintButtonTimer_, sliderFinishedTimer_, dismissFbTimer_}) {
        // Timers that were never scheduled are null and skipped.
        if (timer)
            timer->invalidate();
    }
    // The root view would keep the chooser's view, whose buttons call the chooser.
    if (paperViewController_ && paperViewController_->isViewLoaded())
        paperViewController_->view()->removeFromSuperview();
    // Runs last, after the timers are stopped and the chooser's view is detached.
    detachFromQuestions();
}

// The order matters: the first-run flag is read before the layer itself is set up, and a missing
// photo ends init before anything else is built. The render textures need the sizes set here.
// setupButtons starts from the anchors setupMenuItems sets, and setupDots reads the arrow anchor
// that setupButtons rewrites. setupPaintPanels and the default paper can still fail, so the layer
// may be torn down half built.
bool HelloWorld::init()
{
    LMDirector::sharedDirector()->setDepthTest(false);
    readFirstRun();
    if (!LMLayer::init())
        return false;
    setIsTouchEnabled(true);
    const bool tablet = host_.isTablet();
    // A tablet composes a 320 x 480 canvas whatever its screen; elsewhere the canvas is the root
    // view's size. The paint layer sizes truncate it, so a width of 320.5 gives 320.
    size_ = tablet ? Size{320, 480} : host_.rootViewSize();
    PAINT_LAYER_WIDTH_ = static_cast<int>(size_.width);
    PAINT_LAYER_HEIGHT_ = static_cast<int>(size_.height);
    setupPhoto();
    if (!baby_) {
        // Every picture comes from the same bundle: without the photo there is none.
        lmLog("Grafona: the application's bundle was not found (%s)", lmLoggablePath(Bundle::mainBundle().resourcePath()).c_str());
        return false;
    }
    setupPanels();
    setupHelpAndBrushes();
    setupRenderTextures();
    setupMenuItems();
    bindParameterControls();
    if (!setupPaintPanels())
        return false;
    defaultBg_ = spriteOfImage("white.png");
    defaultBg_->setPosition({size_.width / 2, size_.height / 2});
    setupPaintModeButtons();
    setupButtons();
    setupDots();
    setupSharing();
    setupPaperChooser();
    lmLog("Window size height is %f", size_.height);
    if (!loadPaper(kDefaultPaper))
        return false;
    LMRef<UserDefaults> defaults = UserDefaults::standardUserDefaults();
    // aboutCount1 is reset to 0 on every successful init; the result of synchronize is not
    // checked.
    defaults->setInteger("aboutCount1", 0);
    (void)defaults->synchronize();
    return true;
}

// It is a first run when isFirstTime holds no string, which sets needToShowHelp_ and the host's
// flag. The key is then written as set, so later launches find it. The host's flag is cleared
// first, so it is false on every other run.
void HelloWorld::readFirstRun()
{
    host_.setFirstTime(false);
    LMRef<UserDefaults> defaults = UserDefaults::standardUserDefaults();
    if (defaults->stringForKey("isFirstTime").empty()) {
        needToShowHelp_ = true;
        host_.setFirstTime(true);
    }
    defaults->setObject("isFirstTime", PropertyValue(std::string("set")));
    (void)defaults->synchronize();
}

// When beauty.png cannot be loaded, this returns before halfbaby_, the dots and the view
// controller are made, and init then fails.
void HelloWorld::setupPhoto()
{
    const Point centre{size_.width / 2, size_.height / 2};
    baby_ = spriteOfImage("beauty.png");
    if (!baby_)
        return;
    baby_->setScale(1.1f);
    baby_->setPosition(centre);
    const Rect rect = baby_->textureRect();
    // halfbaby_ shares the photo's texture but shows only its left half: for a 640 x 960 rect, the
    // sub-rect runs from 0,0 over 320 x 960.
    halfbaby_ = LMSprite::spriteWithTexture(baby_->texture(), {{0, 0}, {rect.size.width / 2, rect.size.height}});
    halfbaby_->setPosition(centre);
    for (size_t i = 0; i < dotsSprites_.size(); ++i) {
        // The files are numbered from gf1_dots_1.png, one per slot. The normal and selected sets
        // are separate sprites of the same file.
        const std::string file = "gf1_dots_" + std::to_string(i + 1) + ".png";
        dotsSprites_[i] = spriteOfImage(file);
        dotsSpritesSelected_[i] = spriteOfImage(file);
    }
    viewController_ = ViewController::viewController();
    // The controller's view is the host's GL layer view, and it is presented with a vertical cover
    // transition.
    viewController_->setView(host_.glLayerView());
    viewController_->setModalTransitionStyle(ModalTransitionStyle::CoverVertical);
}

void HelloWorld::setupPanels()
{
    View* glView = host_.glLayerView();
    // Seven panels, named settings and settings2 to settings7. Any panel that fails to load is
    // skipped, so panels_ may hold fewer than seven, and an index into it need not match a panel
    // number.
    for (int number = 1; number <= 7; ++number) {
        const std::string name = number == 1 ? "settings" : "settings" + std::to_string(number);
        LMRef<SettingsPanel> panel = SettingsPanel::panelNamed(name);
        if (!panel)
            continue;
        View* view = panel->view();
        Rect frame = view->frame();
        // Every panel starts at origin -270, 65. The first is also sized 300 x 200, so only its
        // rightmost 30 points lie at non-negative x.
        frame.origin = {-270, 65};
        if (number == 1)
            frame.size = {300, 200};
        view->setFrame(frame);
        view->setBackgroundColor(Color::clear());
        glView->addSubview(view);
        // Only the first panel is unhidden and given the info button, at 200,140 inside it; the
        // panel keeps that button.
        if (number == 1) {
            view->setHidden(false);
            LMRef<Button> info = Button::buttonWithType(ButtonType::InfoLight);
            info->setFrame({{200, 140}, {60, 60}});
            view->addSubview(info.get());
            panel->setInfoButton(info.get());
        }
        panels_.push_back(panel);
    }
}

void HelloWorld::setupHelpAndBrushes()
{
    const Point centre{size_.width / 2, size_.height / 2};
    // The help cards start centred at minus half the canvas width, left of the canvas, at z 1000
    // above the buttons and the target.
    const struct { LMRef<LMSprite>* field; const char* file; double y; } cards[] = {
        {&helpAdjust_, "gfna_adjust_help.png", 350},
        {&helpEffect_, "gfna_effect_help.png", 150},
        {&helpPaint_, "gfna_paint_help.png", 150},
    };
    for (const auto& card : cards) {
        *card.field = spriteOfImage(card.file);
        (*card.field)->setPosition({-size_.width / 2, card.y});
        addChild(card.field->get(), 1000);
    }
    brush_ = spriteOfImage("stars.png");
    brush_->setPosition(centre);
    brushSizeFiller_ = spriteOfImage("BrushSizeFiller.png");
    brushSizeFiller_->setPosition({size_.width / 2 + 400, 240});
    brushStroke_ = spriteOfImage("firenew.png");
    brushStroke_->setPosition(centre);
    // brushStamps_ is indexed into this list, so its size must not exceed these seven entries:
    // brush5.png up to brush30.png.
    const int stamps[] = {5, 10, 12, 15, 20, 25, 30};
    for (size_t i = 0; i < brushStamps_.size(); ++i) {
        brushStamps_[i] = spriteOfImage("brush" + std::to_string(stamps[i]) + ".png");
        brushStamps_[i]->setPosition(centre);
    }
    rollingPin_ = spriteOfImage("firenew.png");
    rollingPin_->setPosition(centre);
    rollingPin_->setScale(2.0f);
    // A source factor of zero with a destination of one minus source alpha adds none of the pin's
    // colour and removes the destination wherever the pin is opaque, so it draws as an eraser.
    rollingPin_->setBlendFunc({GL_ZERO, GL_ONE_MINUS_SRC_ALPHA});
}

void HelloWorld::setupRenderTextures()
{
    const Point centre{size_.width / 2, size_.height / 2};
    // target_ is the only render texture added to the layer, at z 0; the other five get a
    // position, blend and filtering here but are not added.
    target_ = LMRenderTexture::renderTextureWithWidth(PAINT_LAYER_WIDTH_, PAINT_LAYER_HEIGHT_);
    target_->setPosition(centre);
    addChild(target_.get(), 0);
    for (LMRef<LMRenderTexture>* layer :
         {&swapLayer_, &paintLayer_, &prevBaseLayer1_, &prevBaseLayer2_, &prevBaseLayer3_}) {
        *layer = LMRenderTexture::renderTextureWithWidth(PAINT_LAYER_WIDTH_, PAINT_LAYER_HEIGHT_);
        (*layer)->setPosition(centre);
        (*layer)->sprite()->setBlendFunc(kLMBlendFuncStraightAlpha);
        (*layer)->sprite()->texture()->setAliasTexParameters();
    }
    brushStroke_->texture()->setAliasTexParameters();
}

void HelloWorld::setupMenuItems()
{
    // For a 320 x 480 canvas: topRight is 288,452, topLeft 35,452, bottomCenter 160,24,
    // topLeftInOne 120,452, topRightInOne 208,452 and magPlusLocation 295,352.
    const double w = size_.width;
    const double h = size_.height;
    Anchors& a = anchors_;
    a.topRight = {w - 32, h - 28};
    a.topLeft = {35, h - 28};
    a.bottomLeft = {35, 24};
    a.bottomRight = {w - 30, 24};
    a.bottomCenter = {w / 2, 24};
    a.topLeftInOne = {a.topLeft.x + 85, h - 28};
    a.topRightInOne = {a.topRight.x - 80, h - 28};
    a.swipeLocation = {a.bottomCenter.x - 2, 73};
    a.magPlusLocation = {w - 25, a.topLeft.y - 100};
    a.magMinusLocation = {w - 25, a.topLeft.y - 155};
    a.rightArrowStartPoint = {w - 31, 75};
    a.leftArrowStartPoint = {31, 75};

    // Built and kept with their actions for the screens that read them; never added, so never
    // drawn or touched. An item without an action activates silently.
    const auto item = [](const char* normal, const char* selected, Point position, LMMenuItemBlock action) {
        LMRef<LMMenuItem> made = LMMenuItemImage::itemFromNormalImage(normal, selected, {}, std::move(action));
        made->setPosition(position);
        return made;
    };
    rightArrowItem_ = item("gf1_r_arrow.png", "gf1_r_arrow_selected.png", a.rightArrowStartPoint,
                           [this](LMObject*) { swipeButton(); });
    rightArrowItem_->setScale(0.8f);
    LMRef<LMMenuItem> leftArrowItem = item("gf1_l_arrow.png", "gf1_l_arrow_selected.png", a.leftArrowStartPoint,
                                           [this](LMObject*) { swipeBackButton(); });
    leftArrowItem->setScale(0.8f);
    // The cog's normal and selected images are two separate sprites of the same file.
    cogItem_ = LMMenuItemSprite::itemFromNormalSprite(spriteOfImage("gf_cog_new.png").get(),
                                                      spriteOfImage("gf_cog_new.png").get(), nullptr,
                                                      [this](LMObject*) { cogButton(); });
    cogItem_->setPosition(a.topRight);
    cogItem_->setAnchorPoint({0.5, 0.5});
    paintItem_ = item("gf_paint_new.png", "gf_paint_new.png", a.topRightInOne, [this](LMObject*) { paintButton(); });
    // The normal image is the first dots sprite itself; the selected image is a fresh load of
    // gf1_dots_1.png.
    swipeItem_ = LMMenuItemSprite::itemFromNormalSprite(dotsSprites_[0].get(), spriteOfImage("gf1_dots_1.png").get(),
                                                        nullptr, [this](LMObject*) { swipeButton(); });
    swipeItem_->setPosition(a.swipeLocation);
    paintItemExitSprite_ = spriteOfImage("gf_paint_new_exit.png");

    mHelperSpriteArrow_ = spriteOfImage("hand.png");
    // The hand sits 30 points left of the right arrow and 70 above it, at 259,145 for a 320-wide
    // canvas. It nudges 12 points diagonally and back each second, forever, and is hidden until
    // something shows it.
    mHelperSpriteArrow_->setPosition(offsetBy(rightArrowItem_->position(), -30, 70));
    mHelperSpriteArrow_->setScale(0.7f);
    mHelperSpriteArrow_->setRotation(-45);
    addChild(mHelperSpriteArrow_.get(), 5000);
    LMRef<LMSequence> nudge = LMSequence::actionOne(LMMoveBy::actionWithDuration(0.5f, {12, -12}).get(),
                                                    LMMoveBy::actionWithDuration(0.5f, {-12, 12}).get());
    mHelperSpriteArrow_->runAction(LMRepeatForever::actionWithAction(nudge.get()).get());
    mHelperSpriteArrow_->setVisible(false);

    // menuAlt_ holds only the paint item, takes touches, and sits at 0,0.
    menuAlt_ = LMMenu::menuWithItems({paintItem_.get()});
    menuAlt_->setIsTouchEnabled(true);
    menuAlt_->setPosition({0, 0});
    LMRef<LMMenuItem> cameraItem =
        item("gf_camera_new.png", "gf_camera_new.png", a.topLeft, [this](LMObject*) { cameraButton(); });
    LMRef<LMMenuItem> rotateItem =
        item("gf_rotate_button.png", "gf_rotate_button.png", a.topLeftInOne, [this](LMObject*) { rotateButton(); });
    diskItem_ = item("gf_disk_new.png", "gf_disk_new.png", a.bottomLeft, [this](LMObject*) { diskButton(); });
    LMRef<LMMenuItem> mailItem =
        item("gf_mail_new.png", "gf_mail_new.png", a.bottomCenter, [this](LMObject*) { paperButton(true); });
    // Its action would only take a snapshot of the canvas.
    LMRef<LMMenuItem> fbItem = item("gf_fb_new.png", "gf_fb_new.png", a.bottomRight, nullptr);
    // Nine items. The menu sits at 0,0, so the item positions read as layer coordinates.
    starMenu_ = LMMenu::menuWithItems({leftArrowItem.get(), rightArrowItem_.get(), cogItem_.get(), cameraItem.get(),
                                       rotateItem.get(), diskItem_.get(), mailItem.get(), fbItem.get(), swipeItem_.get()});
    starMenu_->setPosition({0, 0});
}

void HelloWorld::resizeViewForiPad(View& view) const
{
    // On a tablet the view moves to origin 0,0 and shrinks to three quarters: a 60 x 40 frame
    // becomes 45 x 30. Elsewhere the frame is left alone.
    if (!host_.isTablet())
        return;
    const Rect frame = view.frame();
    view.setFrame({{0, 0}, {0.75 * frame.size.width, 0.75 * frame.size.height}});
}

LMRef<LMUIViewWrapper> HelloWorld::addPlatformButton(const std::string& image, const std::string& highlighted,
                                                     double frameScale, std::function<void()> action)
{
    LMRef<Image> normal = imageNamed(image);
    LMRef<Button> button = Button::buttonWithType(ButtonType::Custom);
    // A missing image gives a zero-sized button, which is still wrapped and returned.
    const Size imageSize = normal ? normal->size() : Size{};
    button->setFrame({{0, 0}, {frameScale * imageSize.width, frameScale * imageSize.height}});
    resizeViewForiPad(*button);
    button->setImage(normal.get(), kControlStateNormal);
    // An empty highlighted name leaves the highlighted state unset.
    if (!highlighted.empty())
        button->setImage(imageNamed(highlighted).get(), kControlStateHighlighted);
    if (action) {
        button->addAction(
            [this, action](Control*) {
                // Every action is gated here: while sceneButtonsOutOfReach is true, a tap does
                // nothing.
                if (!sceneButtonsOutOfReach())
                    action();
            },
            kControlEventTouchUpInside);
    }
    return LMUIViewWrapper::wrapperForUIView(button.get());
}

void HelloWorld::setupButtons()
{
    const bool tablet = host_.isTablet();
    Anchors& a = anchors_;
    // Places a wrapper from an anchor by the image's size and hands back the resulting position.
    const auto place = [&](const char* name, const char* image, const char* highlighted, double frameScale,
                           Point position, std::function<void()> action, bool added = true,
                           Point anchor = {0.5, 0.5}) {
        LMRef<LMUIViewWrapper> wrapper = addPlatformButton(image, highlighted, frameScale, std::move(action));
        wrapper->setAnchorPoint(anchor);
        // When added is false, the wrapper is built and recorded under its name but not added to
        // the layer, as for mail.
        if (added)
            addChild(wrapper.get(), 2);
        wrapper->setPosition(position);
        buttonWrappers_[name] = wrapper;
        return wrapper->position();
    };
    const auto imageSize = [](const char* image) {
        LMRef<Image> loaded = imageNamed(image);
        return loaded ? loaded->size() : Size{};
    };
    Size s = imageSize("gf1_btn_camera.png");
    // The anchor moves half the image left and up. A 40 x 40 camera image at topLeft 35,452 is
    // placed at 15,472, and that becomes the new topLeft.
    a.topLeft = place("camera", "gf1_btn_camera.png", "", 1, {a.topLeft.x - s.width / 2, a.topLeft.y + s.height / 2},
                      [this] { cameraButton(); });
    s = imageSize("gf1_btn_switch.png");
    a.topLeftInOne = place("rotate", "gf1_btn_switch.png", "", 1,
                           {size_.width / 2 + 6 - s.width / 2, a.topLeftInOne.y + s.height / 2},
                           [this] { rotateButton(); });
    s = imageSize("gf1_btn_brush.png");
    // paint is placed from bottomCenter, yet its result replaces topRightInOne. A tablet puts it 9
    // points lower than elsewhere: -5 against +4.
    a.topRightInOne = place("paint", "gf1_btn_brush.png", "", 1,
                            {a.bottomCenter.x - s.width / 2,
                             tablet ? a.bottomCenter.y + s.height / 2 - 5 : a.bottomCenter.y + s.height / 2 + 4},
                            [this] { paintButton(); });
    s = imageSize("gf1_btn_cog.png");
    a.topRight = place("cog", "gf1_btn_cog.png", "", 1,
                       {tablet ? a.topRight.x - static_cast<double>(0.275f * static_cast<float>(s.width / 2))
                               : a.topRight.x - s.width / 2,
                        a.topRight.y + s.height / 2},
                       [this] { cogButton(); });
    s = imageSize("gf1_btn_paper.png");
    // The paper button's frame is 0.93 of its image size, and the wrapper is later scaled by 0.9
    // like the others; a tablet lowers it 5 points.
    a.bottomLeft = place("paper", "gf1_btn_paper.png", "", 0.93,
                         {a.bottomLeft.x - s.width / 2, a.bottomLeft.y + s.height / 2 - (tablet ? 5 : 0)},
                         [this] { paperButton(true); });
    s = imageSize("gf1_btn_brush.png");
    // mail reuses the brush image and the paper action, and is kept without being added to the
    // layer.
    place("mail", "gf1_btn_brush.png", "", 1, {a.bottomCenter.x - s.width / 2, a.bottomCenter.y + s.height / 2 + 5},
          [this] { paperButton(true); }, false);
    s = imageSize("gf1_btn_share.png");
    Point share{a.bottomRight.x - s.width / 2, a.bottomRight.y + s.height / 2};
    if (tablet)
        share = offsetBy(share, 5, -5);
    a.bottomRight = place("share", "gf1_btn_share.png", "", 1, share, [this] { shareButton(); });
    s = imageSize("gf1_btn_previous.png");
    a.leftArrowStartPoint = place("previous", "gf1_btn_previous.png", "gf1_btn_previous_selected.png", 0.9,
                                  {a.leftArrowStartPoint.x - s.width / 2, a.leftArrowStartPoint.y + s.height / 2},
                                  [this] { swipeBackButton(); });
    s = imageSize("gf1_btn_next.png");
    // Anchored at its bottom-right corner (1,0), so the position gives its right edge and bottom,
    // unlike the centre used for every other button.
    a.rightArrowStartPoint = place("next", "gf1_btn_next.png", "gf1_btn_next_selected.png", 0.9,
                                   {a.rightArrowStartPoint.x - s.width / 2 + 6, a.rightArrowStartPoint.y + s.height / 2},
                                   [this] { swipeButton(); }, true, {1, 0});
    // paint is the one button not scaled to 0.9.
    for (const char* name : {"camera", "rotate", "cog", "paper", "mail", "share", "previous", "next"})
        buttonWrappers_[name]->setScale(0.9f);
}

LMUIViewWrapper* HelloWorld::buttonWrapper(const std::string& name) const
{
    const auto found = buttonWrappers_.find(name);
    // Null for any name setupButtons never placed.
    return found == buttonWrappers_.end() ? nullptr : found->second.get();
}

void HelloWorld::setupDots()
{
    // Eight image views. For k 0 to 6, the seven normal dots sit 13 points apart from the centre
    // minus 44, so 116 to 194 on a 320-wide canvas. k 7 is the selected dot, first placed on
    // column 0. Their height comes from the arrow anchor that setupButtons rewrote.
    for (int k = 0; k <= 7; ++k) {
        const bool selected = k == 7;
        LMRef<ImageView> view = ImageView::imageViewWithImage(
            imageNamed(selected ? "gf1_btn_dot_selected.png" : "gf1_btn_dot.png").get());
        resizeViewForiPad(*view);
        LMRef<LMUIViewWrapper> wrapper = LMUIViewWrapper::wrapperForUIView(view.get());
        const int column = selected ? 0 : k;
        wrapper->setPosition({size_.width / 2 + 13 * column - 44, anchors_.leftArrowStartPoint.y - 16});
        addChild(wrapper.get(), 2);
        if (selected)
            selectedDot_ = wrapper;
        else
            dots_.push_back(wrapper);
    }
}

void HelloWorld::setDot(int n)
{
    // n is 1-based: any n from 1 to the number of normal dots moves the selected dot onto dot n.
    // Any other n, or a call before setupDots, is ignored.
    if (n < 1 || n > static_cast<int>(dots_.size()))
        return;
    selectedDot_->setPosition(dots_[static_cast<size_t>(n - 1)]->position());
}

// --- Paper, photo, effect ------------------------------------------------------------------------

std::string HelloWorld::paperFileName(int paper) const
{
    // When host_.isIphone5() is true, the ip5 set is read: paper 3 is gf1_paper_ip5_3.png there
    // and gf1_paper_3.png elsewhere.
    return (host_.isIphone5() ? "gf1_paper_ip5_" : "gf1_paper_") + std::to_string(paper) + ".png";
}

bool HelloWorld::loadPaper(int paper)
{
    const std::string file = paperFileName(paper);
    LMRef<Image> image = imageNamed(file);
    // Each step is skipped once an earlier one fails, so a missing image, texture or sprite all
    // end in the same log line and false, with paperIplImage_ and paperSprite_ untouched.
    LMRef<LMTexture2D> texture = image ? LMTexture2D::textureWithImage(image.get()) : nullptr;
    LMRef<LMSprite> sprite = texture ? LMSprite::spriteWithTexture(texture.get()) : nullptr;
    if (!sprite) {
        lmLog("Grafona: paper %s could not be loaded; the paper stays as it was", file.c_str());
        return false;
    }
    // The old matrix lives on in the job of a run in progress until that run lets it go.
    paperIplImage_ = CreateIplImageFromUIImageRGB(*image);
    // The sprite is replaced only after the matrix, and both come from the same image, so they
    // keep showing one paper.
    paperSprite_ = sprite;
    paperSprite_->setPosition({size_.width / 2, size_.height / 2});
    return true;
}

// blankPaper_ is cleared first, so a deferred or failed change leaves it false. With finishPaper_
// set, the stored number replaces the argument and the flag is cleared. If paint is still present,
// the change is deferred again.
bool HelloWorld::changePaper(int paper)
{
    blankPaper_ = false;
    if (finishPaper_) {
        paper = paperType_;
        finishPaper_ = false;
    }
    if (paintPresent_) {
        // Applied once the paint warning is accepted; "No" forgets it.
        paperType_ = paper;
        finishPaper_ = true;
        showPaintAlert();
        return true;
    }
    if (!loadPaper(paper))
        return false;
    blankPaper_ = paper == kBlankPaper;
    // Bumping the generation makes any effect result that is in flight stale, and a refresh is
    // requested.
    ++generation_;
    setNeedsRefresh(true);
    return true;
}

void HelloWorld::newBaseSprite()
{
    // Drops the last effect sprite and bumps the generation, so a result of any older run counts
    // as stale.
    finalSprite3_ = nullptr;
    ++generation_;
}

bool HelloWorld::newBaseImage(const Image& image)
{
    // Any failing step, whether the upright copy, the texture or the sprite, logs and returns
    // false with the old photo and its paint kept.
    LMRef<Image> upright = scaleAndRotateImage(image);
    LMRef<LMTexture2D> texture = upright ? LMTexture2D::textureWithImage(upright.get()) : nullptr;
    LMRef<LMSprite> sprite = texture ? LMSprite::spriteWithTexture(texture.get()) : nullptr;
    if (!sprite) {
        lmLog("Grafona: the photo could not be made into a texture");
        return false;
    }
    sprite->setPosition(baby_->position());
    baby_ = sprite;
    // photoOpaque_ comes from the source image's alpha, not from the upright copy's.
    photoOpaque_ = !image.hasAlpha();
    newBaseSprite();
    // A new photo picks its own threshold, and paint made for the old one goes, its undo levels
    // too: an undo must not bring the old photo's paint onto the new one.
    firstThresh_ = true;
    paintPresent_ = false;
    clearPaintLayer();
    emptyUndoRing();
    return true;
}

void HelloWorld::setCurrentSketchEffect(int effect)
{
    // effect is 0-based and setDot is 1-based, so effect 0 selects dot 1.
    currentSketchEffect_ = effect;
    setDot(effect + 1);
    newBaseSprite();
}

// --- Engine --------------------------------------------------------------------------------------

void HelloWorld::stopLumara()
{
    host_.stopLumara();
}

void HelloWorld::startLumara()
{
    host_.startLumara();
}

void HelloWorld::onEnterTransitionDidFinish()
{
    LMLayer::onEnterTransitionDidFinish();
    // The sound plays after the base class's handling, once the scene's entry transition has
    // finished.
    playInterfaceSound("newscribble.wav");
}
