#pragma once
// The application delegate: the launch (framework facade, window, timer director with its GL
// view in the zoom container, overlay buttons, the hidden help overlay, the first scene), the
// mapping of life-cycle events onto the engine, the resume counter and its review request, push
// tokens and remote notifications, and the small services the screens call. It is also the view
// wrapper's host. Main thread.
//
// Ownership: the application holds the delegate for the process; the delegate holds the window,
// which holds the root view controller and, through it, every view the delegate names.

#include "launch/LaunchLayout.h"
#include "launch/PushRegistration.h"
#include "launch/StoreSheet.h"
#include "root/RootViewController.h"

#include "scene/SketchSceneHost.h"
#include "scenes/LMScene.h"

#include "app/ApplicationDelegate.h"
#include "director/EAGLView.h"
#include "net/HTTPTransfer.h"
#include "services/StoreProductViewController.h"
#include "ui/AlertView.h"
#include "ui/ImageView.h"
#include "ui/Window.h"

#include <functional>
#include <memory>
#include <string>

class grafonaAppDelegate : public ApplicationDelegate,
                           public AlertViewDelegate,
                           public StoreProductViewControllerDelegate,
                           public SketchSceneHost {
public:
    using SceneFactory = std::function<LMRef<LMScene>(SketchSceneHost&)>;

    // The launch runs the scene `factory` makes, or an empty scene without one.
    static LMRef<grafonaAppDelegate> create(SceneFactory factory = {});
    // The one delegate of the process (null before it exists or after it is gone).
    static grafonaAppDelegate* getInstance();

    // --- Life cycle -----------------------------------------------------------------------------
    bool applicationDidFinishLaunchingWithOptions(Application&, const PropertyValue::Dictionary& options) override;
    void applicationWillResignActive(Application&) override { stopLumara(); }
    void applicationDidEnterBackground(Application&) override;
    void applicationWillEnterForeground(Application&) override;
    void applicationDidBecomeActive(Application&) override;
    void applicationDidReceiveMemoryWarning(Application&) override;
    void applicationWillTerminate(Application&) override;
    void applicationSignificantTimeChange(Application&) override;
    void applicationDidRegisterForRemoteNotificationsWithDeviceToken(Application&, const std::vector<uint8_t>& token) override;
    void applicationDidFailToRegisterForRemoteNotificationsWithError(Application&, const PlatformError& error) override;
    void applicationDidReceiveRemoteNotification(Application&, const PropertyValue::Dictionary& payload) override;
    // With paint on the canvas the window closes only once the user chose to discard it.
    void applicationShouldCloseWindow(Application&, std::function<void()> close) override;

    // --- Services ---------------------------------------------------------------------------------
    // A new image of `image` drawn at `size` points.
    static LMRef<Image> imageWithImage(const Image& image, Size size);
    // On the tablet: the view moves to the origin at 0.75 of its size; elsewhere nothing.
    void resizeViewForiPad(View* view) const;
    // Presents the store's product sheet for the item.
    void displayAppStoreWithAppId(int itemIdentifier);
    void productViewControllerDidFinish(StoreProductViewController&) override;
    // The review alert (tag kReviewAlertTag) opens the store's review page on its button 1.
    void alertViewDidDismissWithButtonIndex(AlertView& alert, int64_t index) override;
    // Asks the store for its in-app review.
    void rateButtonPressed2();
    Window* getWindow() const { return window_.get(); }
    ViewController* getViewController() const { return nullptr; }

    // --- The scene's host (and the view wrapper's) -------------------------------------------------
    View* rootView() const override;
    bool isTablet() const override { return isIpad_; }
    Point tabletScale() const override { return iPadScale_; }
    View* glLayerView() const override { return glLayerView_.get(); }
    Size rootViewSize() const override;
    DeviceClass deviceClass() const override { return DeviceProfile::current().deviceClass; }
    double zoomScale() const override;
    ViewController* rootViewController() const override { return viewController_; }
    void showHelpAgain() override;
    void displayHelp() override;
    ScrollView* zoomScrollView() const override { return sV_; }
    Button* undoButton() const override { return viewController_ ? viewController_->undoButton() : nullptr; }
    Button* paintExitButton() const override
    {
        return viewController_ ? viewController_->paintExitButton() : nullptr;
    }

    // --- Accessors ----------------------------------------------------------------------------------
    Window* window() const override { return window_.get(); }
    MyScrollView* sV() const { return sV_; }
    RootViewController* viewController() const { return viewController_; }
    View* blackView() const { return blackView_.get(); }
    ImageView* arrow1() const { return arrow1_.get(); }
    ImageView* arrow2() const { return arrow2_.get(); }
    ImageView* arrow3() const { return arrow3_.get(); }
    EAGLView* glView() const { return glView_.get(); }
    bool showHelp() const { return showHelp_; }
    void setShowHelp(bool show) { showHelp_ = show; }
    bool helpOnDisplay() const override { return helpOnDisplay_; }
    void setHelpOnDisplay(bool onDisplay) { helpOnDisplay_ = onDisplay; }
    bool firstTime() const override { return firstTime_; }
    void setFirstTime(bool firstTime) override { firstTime_ = firstTime; }
    bool oldDevice() const { return oldDevice_; }
    bool isIphone5() const { return isIphone5_; }
    bool isIphoneX() const { return isIphoneX_; }
    bool isIpad() const { return isIpad_; }
    Point iPadScale() const { return iPadScale_; }

    // Where push tokens are registered (tests point it at a loopback server).
    void setPushPage(std::string url) { pushPage_ = std::move(url); }

    ~grafonaAppDelegate() override;

    static constexpr int64_t kReviewAlertTag = 9119;
    static constexpr const char* kDiscardPaintingTitle = "Discard your painting?";
    static constexpr int64_t kDiscardButtonIndex = 1;
    static constexpr double kReviewRequestDelay = 1.0;
    static constexpr int64_t kReviewResumeCount = 4;
    static constexpr const char* kAffiliateToken = kStoreAffiliateToken;
    static constexpr const char* kApplicationIdentifier = "grafona";
    static constexpr const char* kStoreItemIdentifier = kApplicationStoreItem;

    // The oldest models, which draw 30 frames a second.
    static bool isOldDevice(const std::string& machineName);

protected:
    grafonaAppDelegate() = default;

private:
    void setUpDirector();
    void buildContainer(const LaunchLayout& layout);
    struct OverlayButtons {
        LMRef<Button> undo;
        LMRef<Button> paintExit;
    };
    OverlayButtons buildOverlayButtons(const LaunchLayout& layout);
    void buildHelpOverlay(const LaunchLayout& layout);
    LMRef<Button> overlayButton(const char* normal, const char* selected, double imageScale) const;
    void countResume();
    void sendPushToken(const std::string& url);

    SceneFactory sceneFactory_;
    LMRef<Window> window_;
    LMRef<EAGLView> glView_;
    LMRef<View> glLayerView_;
    LMRef<RootViewController> rootController_;
    MyScrollView* sV_ = nullptr;
    RootViewController* viewController_ = nullptr;
    LMRef<View> blackView_;
    LMRef<ImageView> arrow1_;
    LMRef<ImageView> arrow2_;
    LMRef<ImageView> arrow3_;
    std::unique_ptr<HTTPTask> pushRequest_;
    // The question asked before closing over paint, and the close it holds back meanwhile.
    LMRef<AlertView> discardQuestion_;
    std::function<void()> closeWindow_;
    std::string pushPage_ = kPushPageURL;
    bool showHelp_ = false;
    bool helpOnDisplay_ = false;
    bool oldDevice_ = false;
    bool firstTime_ = false;
    bool isIphone5_ = false;
    bool isIphoneX_ = false;
    bool isIpad_ = false;
    Point iPadScale_{kTabletScale, kTabletScale};
};
