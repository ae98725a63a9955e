#pragma once
// The sketch screen's one scene layer: the photo, the render target the frame loop composes
// into, the sketch and the paper, the effect parameters, the on-canvas platform buttons and the
// settings panels. Each frame without a sketch starts one effect run on a worker; a later frame
// turns its result into the sketch sprite. Main thread only (the worker sees a job, not this).

#include "about/AboutViewController.h"
#include "paper/PaperViewController.h"
#include "photo/qvImagePickerHelper.h"
#include "paint/BrushSizeController.h"
#include "paint/ChooseColorViewController.h"
#include "paint/ColorPickerViewController.h"
#include "paint/PaintViewController.h"
#include "scene/CanvasInputs.h"
#include "scene/EffectWorker.h"
#include "scene/SettingsPanel.h"
#include "scene/SketchSceneHost.h"
#include "share/SocialShareParent.h"
#include "share/facebook/FacebookViewController.h"
#include "share/twitter/TwitterViewController.h"

#include "menus/LMMenu.h"
#include "menus/LMMenuItemSprite.h"
#include "platformview/LMUIViewWrapper.h"
#include "rendertexture/LMRenderTexture.h"
#include "scenes/LMLayer.h"
#include "scenes/LMScene.h"
#include "sprites/LMSprite.h"

#include "foundation/PlatformError.h"
#include "foundation/RunLoop.h"
#include "services/MailComposeViewController.h"
#include "ui/ActionSheet.h"
#include "ui/AlertView.h"
#include "ui/Color.h"
#include "ui/NavigationController.h"
#include "ui/ProgressOverlay.h"
#include "ui/ViewController.h"

#include <array>
#include <functional>
#include <map>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class HelloWorld : public LMLayer,
                   public AlertViewDelegate,
                   public ActionSheetDelegate,
                   public MailComposeViewControllerDelegate,
                   public qvImagePickerHelperDelegate,
                   public SocialShareParent {
public:
    // A scene with one HelloWorld as its only child. `host` is not retained and must outlive
    // the scene; it also becomes the view wrappers' host.
    static LMRef<LMScene> scene(SketchSceneHost& host);
    static LMRef<HelloWorld> layerWithHost(SketchSceneHost& host);
    // The layer inside a scene that `scene` made; null for any other scene.
    static HelloWorld* layerOfScene(LMScene* scene);

    // --- Photo, paper and effect ---------------------------------------------------------------
    // Drops the sketch: the next frame sketches again (with the photo, effect and paper then in
    // force). A run in progress is left to finish and its result is dropped.
    void newBaseSprite();
    // A picked photo, turned upright and scaled, replaces the photo at the old one's position;
    // the sketch and the paint go, and the threshold effect picks its threshold anew. Each photo
    // gets its own texture. False, changing nothing, when the image cannot become a texture.
    bool newBaseImage(const Image& image);
    // Paper n (1..22), or -1 for the blank paper. While paint is present the paint warning asks
    // first and the change waits for its "Yes". A missing paper file keeps the old paper, logs a
    // line and answers false.
    bool changePaper(int paper);
    int currentSketchEffect() const { return currentSketchEffect_; }
    // Sets the effect and its dot at once, without a slide, and asks for a new sketch.
    void setCurrentSketchEffect(int effect);

    // --- Effect switching, settings panels, warnings (HelloWorldEffectSwitch.cpp) ---------------
    // Next effect, as the on-canvas arrow gives it: refused for 0.6 s after a switch; with paint
    // present it asks first. The sketch slides out while the photo slides in.
    void swipeButton();
    // Previous effect, as the other arrow gives it.
    void swipeBackButton();
    // A switch is still at work: its lock holds, or the old sketch has not slid away yet.
    bool effectSwitchInProgress() const { return !swipeReleased_ || slidingPhoto_; }
    // The photo's stand-in that slides in during a switch; null between switches.
    LMSprite* slidingPhoto() const { return slidingPhoto_.get(); }
    // Slides the current effect's panel in or out (not while a switch is locked).
    void cogButton();
    // Slide the panel in or out; the first panel's blur slider takes the keyboard focus while
    // a panel shows, and gives it up when the panel goes.
    void showSettingsView();
    void hideSettingsView();
    // The panel's return: hides it and answers false, as a text field's return that is not taken.
    bool settingsViewShouldReturn();
    bool settingsViewHidden() const { return settingsViewHidden_; }
    // The panel of an effect (0..6), as the effects' table pairs them.
    SettingsPanel* panelForEffect(int effect) const;
    // The "Warning" alerts before a change that drops the paint; one shows at a time.
    void showChangeEffectPaintAlert();
    void showPaintAlert();
    void showSplitPaintAlert();

    // --- Scene controls, sheets, alerts (HelloWorldControls.cpp) --------------------------------
    // Turns the photo a quarter and sketches it again; with paint present turns the sketch as it is.
    void rotateButton();
    // Closes the brush panel, resets zoom and pan, and centres the sketch and the paint layers.
    void centerImageButton();
    // The help cards; they show only when `firstTimeRunning` was set.
    void showHelpAdjust();
    void hideHelpAdjust();
    void showHelpEffect();
    void hideHelpEffect();
    void showHelpPaint();
    void hideHelpPaint();
    // The first-run help overlay, shown at once by the root view controller.
    void showHelpScreen();

    // --- Photo intake (HelloWorldIntake.cpp) -----------------------------------------------------
    // The camera button: stops the engine and offers the photo sources in a sheet.
    void cameraButton();
    // The source sheet's answer: 0 the photo library, 1 the camera, 2 the about screen, any other
    // (cancel) restarts the engine.
    void photoSourceSheetClickedButtonAtIndex(int64_t index);
    // Hands the request to the picker object: 0 the photo library, 1 the camera.
    void dismissWithClickedButtonIndex(int64_t index);
    // A picked photo replaces the old one; one that cannot be read keeps it and shows the
    // problem alert. Every way out restarts the engine.
    // An older direct road no control uses: stops the engine and shows the picker for `source`
    // on the root view controller, with no explanation or permission question. Without the
    // source the engine runs on and an alert says there is no camera.
    void showImagePickerWithSourceType(ImagePickerSourceType source);
    void imagePickerControllerDidFinishPickingImage(ImagePickerController& picker, Image* image) override;
    void imagePickerControllerDidCancel(ImagePickerController& picker) override;
    void imagePickerHelperDidEndWithoutPicker() override;
    // The "Problem accessing image" alert, at most once per 4 s.
    void showProblem();
    bool problemShown() const { return problemShown_; }
    bool firstThresh() const { return firstThresh_; }

    // --- Paper chooser (HelloWorldPaper.cpp) ----------------------------------------------------
    // Slides the chooser in (stopping the engine) or out (restarting it and re-sketching when the
    // paper changed); presses while it moves are ignored. `withSound` is the button's press.
    void paperButton(bool withSound);
    // Re-sketches when the paper changed.
    void checkNeedsRefresh();
    enum class PaperChooserState { Hidden, Opening, Shown, Closing };
    PaperChooserState paperChooserState() const;
    PaperViewController* paperViewController() const { return paperViewController_.get(); }

    // Seconds of the chooser's slides, its first scroll's delay, and the problem alert's pause.
    static constexpr double kPaperOpenDuration = 0.4;
    static constexpr double kPaperCloseDuration = 0.3;
    static constexpr double kPaperScrollDelay = 0.3;
    static constexpr double kProblemPause = 4.0;

    // --- Alerts, sheets and sounds (HelloWorldAlerts.cpp) -----------------------------------------
    // An alert with that title (and message), the layer as its delegate and the one button "OK".
    void showAlert(const std::string& title);
    void showAlertWithTitle(const std::string& title, const std::string& message);
    void playSelectSound();
    void alertViewClickedButtonAtIndex(AlertView& alert, int64_t index) override;
    void alertViewDidDismissWithButtonIndex(AlertView& alert, int64_t index) override;
    void actionSheetClickedButtonAtIndex(ActionSheet& sheet, int64_t index) override;
    // Asks the store for its in-app review, as the application delegate does; no control of the
    // scene calls it.
    void rateButtonPressed2();
    // Set once a save completed; the rating hook reads it.
    bool didJustSave() const { return didJustSave_; }
    void setDidJustSave(bool saved) { didJustSave_ = saved; }
    // The picture file the last save wrote; "" before the first save and after a failed one.
    const std::string& lastSavedPath() const { return lastSavedPath_; }

    // --- Engine ----------------------------------------------------------------------------------
    void stopLumara();
    void startLumara();

    // --- Saving and sharing (HelloWorldSharing.cpp) -----------------------------------------------
    // The share sheet (tag kShareSheetTag): "Save to Photo Library", "E-mail", "Facebook",
    // "Twitter", "Instagram" at 0 to 4, then "Cancel". The layer's sheet dispatcher answers it.
    void shareButton();
    // Writes the canvas into the photo library under the "Saving" overlay; an alert then says
    // whether it was saved.
    void saveImage();
    // The engine menu's save item: closes the settings panel, then saves (not under the help).
    void diskButton();
    // The canvas as "Grafona.png" in a new e-mail, the engine stopped while the composer shows.
    void emailButton();
    // The canvas to the photo-sharing program, when one is installed.
    void instagramButton();
    // Flips the about screen onto the window and stops the engine; its back button undoes both.
    void showInfoView();
    void mailComposeControllerDidFinish(MailComposeViewController& composer, MailComposeResult result,
                                        const std::optional<PlatformError>& error) override;
    // Base64 with a line break after every group of four characters that reaches `lineLength`
    // (0: no breaks), as the e-mail's encoder counts its columns.
    static std::string base64EncodingWithLineLength(uint32_t lineLength, std::string_view data);
    AboutViewController* aboutController() const { return aboutController_.get(); }
    ProgressOverlay* progressHUD() const { return progressHUD_.get(); }

    static constexpr double kInfoFlipDuration = 0.6;
    static constexpr const char* kProductPage = "https://www.ostrevan.com/grafona";

    // --- The social screens (HelloWorldSocial.cpp) ------------------------------------------------
    // The photo-upload screen and the short-message screen in its navigation controller, made
    // once at start-up; something else presents them on the root view controller.
    FacebookViewController* fVC() const { return fVC_.get(); }
    TwitterViewController* tVC() const { return tVC_.get(); }
    NavigationController* navController() const { return navController_.get(); }
    LMRef<Image> targetSnapshot() override;
    // Closes the social screen on top; the engine runs again once it has gone.
    void dismissFb() override;
    // Restarts the engine and sketches again when the paper changed meanwhile.
    void finishDismissFb();
    // A social upload that did not answer in time: the overlay goes and an alert says so.
    void timerExpired();
    static constexpr double kDismissFbDelay = 0.3;

    // --- Frame drawing ---------------------------------------------------------------------------
    void draw() override;
    // While the sketch pipeline has work (a run to start or to finish, paint to capture, a
    // canvas to compose again), every frame draws even when nothing visible changed.
    bool needsFrame() const override;
    void onEnterTransitionDidFinish() override;

    // --- State read by the other screens and by tests --------------------------------------------
    Size size() const { return size_; }
    SketchSceneHost& host() const { return host_; }
    LMRenderTexture* target() const { return target_.get(); }
    LMSprite* finalSprite3() const { return finalSprite3_.get(); }
    LMSprite* paperSprite() const { return paperSprite_.get(); }
    LMSprite* baby() const { return baby_.get(); }
    LMSprite* brushStroke() const { return brushStroke_.get(); }
    LMSprite* helperArrow() const { return mHelperSpriteArrow_.get(); }
    const cv::Mat& paperIplImage() const { return paperIplImage_; }
    bool sketching() const { return sketching_; }
    // Blocks until the effect run in progress has finished (the next frame takes its result) or
    // `deadline` passed.
    void waitForSketchRun(std::chrono::steady_clock::time_point deadline) const { worker_.waitUntilFinished(deadline); }
    // Effect runs handed to the worker since the scene started.
    int sketchRunsStarted() const { return sketchRunsStarted_; }
    bool needToShowHelp() const { return needToShowHelp_; }
    EffectParameters& parameters() { return parameters_; }
    bool drawHalfNormal() const { return drawHalfNormal_; }
    void setDrawHalfNormal(bool on) { drawHalfNormal_ = on; }
    bool paintPresent() const { return paintPresent_; }
    void setPaintPresent(bool present) { paintPresent_ = present; }
    bool needsRefresh() const { return needsRefresh_; }
    void setNeedsRefresh(bool refresh) { needsRefresh_ = refresh; }
    // 0 sketch mode, 1 paint mode.
    // Sets the mode flag alone, without the slides of a switch.
    void setCurrentMode(int mode)
    {
        currentMode_ = mode;
        markCanvasChanged();
    }
    bool touchInProgress() const { return touchInProgress_; }
    void setTouchInProgress(bool touching) { touchInProgress_ = touching; }
    int frameCount() const { return frameCount_; }
    // The main thread's priority as the run last set it (recorded only: the platform has none).
    double mainThreadPriority() const { return mainThreadPriority_; }
    // The progress overlay ("Sketching", "Saving"), while it shows.
    bool progressShown() const { return progressHUD_ != nullptr; }

    // --- Painting (HelloWorldPainting.cpp) -------------------------------------------------------
    // Sketch mode: one finger pans, two pinch the photo (and the sketch when paint lies on it).
    // Paint mode: one finger stamps the brush into the paint layer, two are the scroll view's.
    void lmTouchesBegan(const TouchSet& touches, TouchEvent* event) override;
    void lmTouchesMoved(const TouchSet& touches, TouchEvent* event) override;
    void lmTouchesEnded(const TouchSet& touches, TouchEvent* event) override;
    // Copies the paint layer into the undo ring before a stroke changes it.
    void updatePrevBaseLayer();
    // Back one stroke or clear, at most three; the state before the oldest kept one is gone.
    void undoAction();
    // The undo buttons: the panels close first.
    void undoButton();
    // Transparent white everywhere: RGB 255, alpha 0.
    static void clearAlpha(LMRenderTexture& layer);
    void clearPaintLayer();
    // The brush panel's "Clear All": the paint goes, and with it the paint warnings; one undo
    // brings both back.
    void clearAllButton();
    void setEraserEnabled() { eraserModeEnabled_ = true; }
    void setEraserDisabled() { eraserModeEnabled_ = false; }
    void setEraserNotUsed() { eraserHasBeenUsed_ = false; }
    // The palette says the eraser was put down; nothing needs doing.
    void eraserFinished() {}
    // A swatch's colour (components 0..255) becomes bucket 2's; the swatches close.
    void setPaintButtonColorWithR(float r, float g, float b);
    // The brush-size slider: the preview's scale is round(value) / 100 + 0.01, and the stamp
    // grows and shrinks with it around the size the zoom gives.
    void sizeSliderDidChange();
    // The slider let go: the palette closes the brush panel, at most once per 0.5 s.
    void sizeSliderFinished();
    // The paint-strength slider: the paint layer's opacity.
    void paintStrengthDidChange();
    // The "Undo" entry of the paint-mode sheet follows whether there is anything to undo.
    void setUndoEnabled();
    void setUndoDisabled();
    bool undoEnabled() const;
    // One more stroke counted since paint mode was entered.
    void capturePrevLayer() { ++paintCount_; }
    // Keeps the unpainted sketch and asks the next frame to bake the paint into it; answers null
    // (the baked sprite exists only after that frame).
    LMSprite* getPaintLayerSprite();
    // Takes an undo level of the paint as it is, then switches modes as the paint button does.
    void testTimer();

    int currentMode() const { return currentMode_; }
    LMRenderTexture* paintLayer() const { return paintLayer_.get(); }
    // The undo ring's layers, 1..3.
    LMRenderTexture* undoLayer(int level) const;
    int undoCount() const { return undoCount_; }
    int paintCount() const { return paintCount_; }
    int paintOpacity() const { return PAINT_OPACITY_; }
    bool eraserModeEnabled() const { return eraserModeEnabled_; }
    bool eraserHasBeenUsed() const { return eraserHasBeenUsed_; }
    LMSprite* brush() const { return brush_.get(); }
    float brushStrokeScale() const { return brushStrokeScale_; }
    // The brush sprites that take the paint colour with every stroke besides the stamp.
    LMSprite* brushSprite(size_t index) const { return brushStamps_.at(index).get(); }
    // The stamp positions of the last stroke event, newest first (kept for the eraser's passes).
    const std::vector<Point>& lastStamps() const { return stamps_; }

    static constexpr double kSliderFinishedLock = 0.5;
    // A settings panel closes when a touch lands this far down its view.
    static constexpr double kSettingsTouchLimit = 330;
    static constexpr float kPinchIn = 0.97f;
    static constexpr float kPinchOut = 1.03f;
    static constexpr GLubyte kEraserOpacity = 50;
    // The preview's scale at the size slider's starting value (50 in the brush panel's layout):
    // there the stamp keeps exactly the size the zoom gives it.
    static constexpr float kStartBrushStrokeScale = 0.51f;
    // The thinnest stamp in points: smaller, a stamp may cover no pixel of the paint layer and
    // the stroke breaks into dots.
    static constexpr double kThinnestStamp = 1.5;

    // --- Paint mode (HelloWorldPaintMode.cpp) --------------------------------------------------
    // The paint button and the paint-mode exit: switches modes, at most once per 0.5 s and
    // never while a sketch is being made; paint mode opens only over a sketch in its place. With
    // the swatches showing it only closes them; with the brush panel showing, leaving only closes
    // that panel.
    void paintButton();
    void paintButtonPressFinished() { paintButtonPressed_ = false; }
    // The palette slides in and the sketch-mode buttons slide away; and back.
    void setPaintMode();
    void hidePaintMode();
    void paintItemMovementComplete();
    void finishedMoveBack() { inTransition_ = false; }
    // The paint panels slide in from the right (the picker from further out) and back.
    void showBrushSizeView();
    void hideBrushSizeView();
    void showChooseColorView();
    void hideChooseColorView();
    void showColorPickerView();
    void hideColorPickerView();
    // The picker for a bucket, with that bucket's crosshair and brightness marker.
    void showColorPickerViewWithCrossHair(Point crosshair, Point gradient);
    // The paint mode's sheet: "Undo", "Clear All Paint", "Center Image", then "Cancel - Back to
    // drawing?". Made at start-up for the layer's sheet dispatcher; no control shows it.
    ActionSheet* undoActionSheet() const { return undoActionSheet_.get(); }
    bool brushSizeViewHidden() const { return brushSizeViewHidden_; }
    bool chooseColorViewHidden() const { return chooseColorViewHidden_; }
    bool colorPickerViewHidden() const { return colorPickerViewHidden_; }
    bool paintButtonPressed() const { return paintButtonPressed_; }
    bool inTransition() const { return inTransition_; }
    bool capturePaint() const { return capturePaint_; }
    LMSprite* originalSketchBeforePaint() const { return originalSketchBeforePaint_.get(); }
    LMRenderTexture* swapLayer() const { return swapLayer_.get(); }

    static constexpr double kPaintButtonLock = 0.5;
    static constexpr float kColorPickerSlideDuration = 0.1f;
    static constexpr int64_t kPaintHintAlertTag = 913219;

    // Controls, anchors and panels as the set-up placed them.
    struct Anchors {
        Point topLeft, topRight, bottomLeft, bottomRight, bottomCenter, topLeftInOne, topRightInOne, swipeLocation,
            magPlusLocation, magMinusLocation, leftArrowStartPoint, rightArrowStartPoint;
    };
    const Anchors& anchors() const { return anchors_; }
    LMUIViewWrapper* buttonWrapper(const std::string& name) const;
    const std::vector<LMRef<LMUIViewWrapper>>& dots() const { return dots_; }
    LMUIViewWrapper* selectedDot() const { return selectedDot_.get(); }
    // Moves the selected dot onto dot n (1..7); other n change nothing.
    void setDot(int n);
    // The panels in the order of the settings array: "settings", "settings2" .. "settings7".
    SettingsPanel* panel(int number) const { return panels_.at(static_cast<size_t>(number - 1)).get(); }
    LMMenu* starMenu() const { return starMenu_.get(); }
    LMMenu* menuAlt() const { return menuAlt_.get(); }
    LMMenuItemSprite* swipeItem() const { return swipeItem_.get(); }
    LMMenuItem* diskItem() const { return diskItem_.get(); }
    // The dots item's normal and selected images of dot n (1..7).
    LMSprite* dotsSprite(int n) const { return dotsSprites_.at(static_cast<size_t>(n - 1)).get(); }
    LMSprite* dotsSpriteSelected(int n) const { return dotsSpritesSelected_.at(static_cast<size_t>(n - 1)).get(); }

    // --- Paint panels (HelloWorldPaintPanels.cpp) ------------------------------------------------
    PaintViewController* paintViewController() const { return paintViewController_.get(); }
    BrushSizeController* brushSizeController() const { return brushSizeController_.get(); }
    ChooseColorViewController* chooseColorController() const { return chooseColorController_.get(); }
    ColorPickerViewController* colorPickerViewController() const { return colorPickerViewController_.get(); }
    LMUIViewWrapper* paintViewWrapper() const { return paintViewWrapper_.get(); }
    // The palette's resting place in paint mode.
    Point paintViewWrapperPoint() const { return paintViewWrapperPoint_; }
    LMUIViewWrapper* brushSizeWrapper() const { return brushSizeWrapper_.get(); }
    LMUIViewWrapper* chooseColorWrapper() const { return chooseColorWrapper_.get(); }
    // The colour picker's wrapper.
    LMUIViewWrapper* colorPickerView() const { return colorPickerWrapper_.get(); }


    // Seconds the effect switch stays locked, and the early rating prompt's delay after the
    // hand arrow shows.
    static constexpr double kSwipeLock = 0.6;
    static constexpr double kHelpArrowDelay = 0.5;
    static constexpr double kEarlyRatingDelay = 7.0;
    // The slide of an effect switch, the pause before the photo leaves, and how long after it an
    // open panel returns; the delay before a switch the paint warning held back.
    static constexpr float kSlideDuration = 0.2f;
    static constexpr double kSlideExtraDelay = 0.1;
    static constexpr double kSettingsReturnDelay = 0.6;
    static constexpr double kSettingsSlideDuration = 0.3;
    static constexpr double kDeferredSwipeDelay = 1.0;
    // Alert and sheet tags.
    static constexpr int64_t kPaintAlertTag = 999;
    static constexpr int64_t kSplitPaintAlertTag = 911;
    static constexpr int64_t kShareSheetTag = 2312321;

protected:
    explicit HelloWorld(SketchSceneHost& host) : host_(host) {}
    ~HelloWorld() override;
    bool init() override;

private:
    // How far right of the centre the paint panels wait while hidden.
    static constexpr double kPanelParkOffset = 400;
    static Point offsetBy(Point p, double dx, double dy) { return {p.x + dx, p.y + dy}; }

    // Questions and the mail composer still on screen stop reporting to the layer (it is going
    // away).
    void detachFromQuestions();

    // --- Set-up (HelloWorldSetup.cpp) ---------------------------------------------------------
    void readFirstRun();
    void setupPhoto();
    void setupRenderTextures();
    void setupMenuItems();
    void setupHelpAndBrushes();
    void setupPanels();
    void bindParameterControls();
    void setupButtons();
    void setupDots();
    // The paint palette, brush-size and swatch panels and the colour picker, wrapped and placed;
    // false (logged) when their layouts could not be loaded.
    bool setupPaintPanels();
    bool paintPanelsLoaded();
    LMRef<LMUIViewWrapper> addPlatformButton(const std::string& image, const std::string& highlighted, double frameScale,
                                             std::function<void()> action);
    void resizeViewForiPad(View& view) const;
    // --- Effect switching (HelloWorldEffectSwitch.cpp) ---------------------------------------
    // Steps the effect index (mod 7) unless a switch of the last 0.6 s locks it.
    void switchEffectBy(int step);
    void slideSketchAway(int step);
    // A sketch is shown where it stays: none is being made, dropped, or sliding away.
    bool sketchInPlace() const { return finalSprite3_ && !sketching_ && !slidingPhoto_; }
    void finalSpriteMovementComplete(LMNode* sketch);
    void babySpriteMovementComplete(LMNode* photo);
    void babySpriteExtraDelay(LMNode* photo);
    // The end of a switch: a new sketch, the paint opacity and split screen of the new effect.
    void finishEffectSwitch();
    // The slider of the effects' table entry `bindingIndex` moved to `value`.
    void parameterDidChange(size_t bindingIndex, float value);
    void splitScreenDidChange(Switch& split);
    void showPaintWarning(int64_t tag, const char* message);
    // Moves the current effect's panel by the slide's translation.
    void slideSettingsView(double translation);
    Slider* firstPanelBlurSlider() const;
    // When the director is paused: its timer started and it resumed.
    void resumeDirectorIfPaused();
    void paintWarningAnswered(int64_t tag, int64_t index);

    // --- Scene controls (HelloWorldControls.cpp) ---------------------------------------------
    // The scene's buttons are out of reach: paint mode has slid them away, or the paper chooser
    // or the about screen lies over them. Their presses are refused from the moment that starts:
    // a view that slides or flips in lets presses through to what it is about to cover.
    bool sceneButtonsOutOfReach() const;
    // Zoom and pan reset; sketch, paint and undo layers centred at scale 1 (the photo stays).
    void centreCanvas();
    void paintSheetClickedButtonAtIndex(int64_t index);
    void shareSheetClickedButtonAtIndex(int64_t index);
    void showHelpCard(LMSprite& card, bool& displayed);
    void hideHelpCard(LMSprite& card, bool& displayed);
    bool loadPaper(int paper);
    std::string paperFileName(int paper) const;
    void setupPaperChooser();
    void openPaperChooser(bool withSound);
    void closePaperChooser();
    void slidePaperChooser(double duration, bool shown);

    // --- Frame loop (HelloWorldDraw.cpp) ------------------------------------------------------
    // The stamp's scale from the zoom and the size slider; a zoom below 1 leaves it as it is.
    void updateBrushScale();
    void drawPaintMode();
    void drawSketchMode();
    // Clears the canvas and draws the paper and the photo, or the sketch with its paint and
    // split half, into it.
    void composeCanvas();
    // The first sprite drawn over the paper hides every pixel of the canvas, so that the white
    // and the paper under it need not be drawn.
    bool paperHidden() const;
    // `sprite`, known to be opaque, is upright, not enlarged and covers the canvas.
    bool hidesCanvas(const LMSprite& sprite, bool opaque) const;
    void recordCanvasInputs(CanvasInputs& inputs) const;
    // The paint layer's pixels or the mode changed: the next sketch-mode frame composes again.
    void markCanvasChanged() { canvasChanged_ = true; }
    void visitPaintLayerAtPaintOpacity();
    // No sketch: the photo is drawn, and a run is started or its result taken.
    void driveSketchRun();
    void startSketchRun();
    void takeSketchResult();
    void finishSketchEffect(EffectOutcome& outcome);
    // A run that could not give a sketch: busy state and overlay off, the photo stays, and no
    // new run starts until the next change.
    void abandonSketchRun(const std::string& reason);
    void captureSketchWithPaint();
    void showHelperArrowAfterFirstSketch();

    // --- Saving and sharing (HelloWorldSharing.cpp) ---------------------------------------------
    void setupSharing();
    // At most one overlay; the GL view takes no touches from show to hide.
    void showProgressIndicator(const std::string& text);
    void hideProgressIndicator();
    void finishSaving(const std::string& path, const std::optional<PlatformError>& error);
    void showEmailModalView();
    void displayComposerSheet();
    void launchMailAppOnDevice();

    // --- Painting (HelloWorldPainting.cpp) ---------------------------------------------------
    void paintStroke(const Touch& touch);
    void sketchModeMove(const TouchSet& touches, TouchEvent* event, uint64_t count);
    void pinch(const TouchSet& touches);
    // Fills `stamps_` with the points one apart from c back toward p, p excluded.
    void layOutStamps(Point c, Point p);
    void stampBrush(bool erasing);
    void rollRollingPin();
    lmColor3B paintColor() const;
    // Copies the paint layer into the undo ring, as a stroke and a clear do before they change it.
    void captureUndoLevel();
    // The paint goes, and one undo brings it back.
    void clearAllPaint();
    // Nothing left to undo; the sheet's "Undo" entry goes off.
    void emptyUndoRing();

    // --- Paint mode (HelloWorldPaintMode.cpp) ----------------------------------------------
    void setupPaintModeButtons();
    // Shown and still sliding in: its close bar is on its way over paint mode's way out and undo.
    bool colorPickerComingIn();
    void showPaintHintOnce();
    void enterPaintMode();
    void leavePaintMode();
    // Split screen is drawn into the sketch, so that paint lies over what the user sees.
    void bakeSplitScreen();
    void setSettingsPanelsHidden(bool hidden);
    // A move of `node` to `to`; nodes outside the node tree stay where they are.
    static void slide(LMNode* node, Point to, float duration);

    SketchSceneHost& host_;

    // Canvas, photo, sketch and paper.
    Size size_;
    int PAINT_LAYER_WIDTH_ = 0;
    int PAINT_LAYER_HEIGHT_ = 0;
    LMRef<LMRenderTexture> target_, paintLayer_, swapLayer_, prevBaseLayer1_, prevBaseLayer2_, prevBaseLayer3_;
    LMRef<LMSprite> baby_, halfbaby_, finalSprite3_, paperSprite_, defaultBg_, originalSketchBeforePaint_;
    // What slides in during a switch is a copy of the photo: the photo itself never leaves its
    // place, so a press meanwhile (a turn, a new photo, a new sketch) finds it where it is.
    LMRef<LMSprite> slidingPhoto_;
    // The snapshot the run in progress was made from; its left half shows in split screen.
    LMRef<Image> blurImage_;
    Point oldBabyPos_;
    // R, G, B; shared with the job of a run in progress (the matrix counts its holders), so a
    // new paper replaces it without freeing what the worker reads.
    cv::Mat paperIplImage_;
    int paperType_ = 0;
    bool finishPaper_ = false;
    bool blankPaper_ = false;
    bool needsRefresh_ = false;
    bool doneScroll_ = false;
    LMRef<PaperViewController> paperViewController_;
    // Where the chooser is or is going, and the run-loop time its slide ends.
    bool paperChooserShown_ = false;
    double paperSlideEnd_ = 0;
    bool problemShown_ = false;

    // Brushes and help.
    LMRef<LMSprite> brushStroke_, rollingPin_, brush_, brushSizeFiller_;
    std::array<LMRef<LMSprite>, 7> brushStamps_;  // 5, 10, 12, 15, 20, 25, 30
    LMRef<LMSprite> helpAdjust_, helpEffect_, helpPaint_, mHelperSpriteArrow_;

    // Effect and mode state.
    EffectWorker worker_;
    // Moves on with every change that makes a running result stale.
    uint64_t generation_ = 0;
    // The generation whose run failed: no new run until something changes.
    uint64_t failedGeneration_ = UINT64_MAX;
    int currentSketchEffect_ = 0;
    EffectParameters parameters_;
    bool firstThresh_ = true;
    bool sketching_ = false;
    bool drawHalfNormal_ = false;
    bool settingsViewHidden_ = true;
    bool needToShowSettings_ = false;
    bool swipeReleased_ = true;
    // The switch waiting for the paint warning: +1 next, -1 previous, 0 none.
    int swipeAlert_ = 0;
    // The paint warning on screen; a slider dragged meanwhile asks no second time.
    LMRef<AlertView> paintWarning_;
    bool helpAdjustDisplayed_ = false;
    bool helpEffectDisplayed_ = false;
    bool helpPaintDisplayed_ = false;
    bool helpPaintShown_ = false;
    int cogCount_ = 0;
    bool cogPressedOnce_ = true;
    bool swipePressedOnce_ = true;
    LMRef<LMAction> cogAction_;
    int currentMode_ = 0;
    int PAINT_OPACITY_ = 150;
    bool paintPresent_ = false;
    bool capturePaint_ = false;
    bool gotCaptureLayer_ = false;
    bool touchInProgress_ = false;
    bool colorPickerViewHidden_ = true;
    bool brushSizeViewHidden_ = true;
    int brushWrapperYPos_ = 240;
    bool paintButtonPressed_ = false;
    bool inTransition_ = false;
    bool chooseColorViewHidden_ = true;
    LMRef<Timer> paintButtonTimer_;
    LMRef<ActionSheet> undoActionSheet_;
    int paintCount_ = 0;
    int undoCount_ = 0;
    bool notCaptured_ = true;
    bool eraserModeEnabled_ = false;
    bool eraserHasBeenUsed_ = false;
    bool sliderFinishedPressed_ = false;
    float brushStrokeScale_ = kStartBrushStrokeScale;
    int oldcount_ = 0;
    float initialDistance_ = 0;
    float finalDistance_ = 0;
    std::vector<Point> stamps_;
    LMRef<Timer> sliderFinishedTimer_;
    int frameCount_ = 0;
    // What the canvas was last composed from, and this frame's record to compare with it.
    CanvasInputs composedInputs_, frameInputs_;
    bool canvasChanged_ = true;
    // A picked photo without alpha: the bundle's start photo is not known to be one.
    bool photoOpaque_ = false;
    // The sketch of the last run when its picture has no alpha, for as long as it is the sketch.
    LMRef<LMSprite> opaqueSketch_;
    int sketchRunsStarted_ = 0;
    double mainThreadPriority_ = 1.0;
    LMRef<ProgressOverlay> progressHUD_;
    bool needToShowHelp_ = false;
    bool didJustSave_ = false;
    std::string lastSavedPath_;
    bool firstTimeRunning_ = false;
    LMRef<Timer> swipeLockTimer_, helpArrowTimer_, earlyRatingTimer_, slideEndTimer_, settingsReturnTimer_,
        deferredSwipeTimer_, problemTimer_, paperScrollTimer_, paperRefreshTimer_;

    // Controls, help and panels.
    LMRef<ViewController> viewController_;
    std::vector<LMRef<SettingsPanel>> panels_;
    Anchors anchors_;
    std::map<std::string, LMRef<LMUIViewWrapper>> buttonWrappers_;
    std::vector<LMRef<LMUIViewWrapper>> dots_;
    LMRef<LMUIViewWrapper> selectedDot_;
    std::array<LMRef<LMSprite>, 7> dotsSprites_, dotsSpritesSelected_;
    LMRef<LMMenuItem> rightArrowItem_, cogItem_, paintItem_, diskItem_;
    LMRef<LMMenuItemSprite> swipeItem_;
    LMRef<LMSprite> paintItemExitSprite_;
    LMRef<LMMenu> starMenu_, menuAlt_;
    LMRef<AboutViewController> aboutController_;
    LMRef<FacebookViewController> fVC_;
    LMRef<TwitterViewController> tVC_;
    LMRef<NavigationController> navController_;
    LMRef<Timer> dismissFbTimer_;

    // Paint panels.
    LMRef<PaintViewController> paintViewController_;
    LMRef<BrushSizeController> brushSizeController_;
    LMRef<ChooseColorViewController> chooseColorController_;
    LMRef<ColorPickerViewController> colorPickerViewController_;
    LMRef<LMUIViewWrapper> paintViewWrapper_, brushSizeWrapper_, chooseColorWrapper_, colorPickerWrapper_;
    Point paintViewWrapperPoint_;
    int brushSizeFillerYPos_ = 240;
};
