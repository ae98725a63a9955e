#pragma once
// The cross-promotion pop-up: the advertised app's title and subtitle from the remote settings,
// a dismiss button and a try button that pings the maker's site and opens the app's store sheet.
// Opened by the facade's `showBrasslaneAdvert` (storyboard "Brasslane", scene "BrasslaneVC").
// Main thread.

#include "QVExport.h"

#include "ui/Label.h"
#include "ui/ViewController.h"

class QV_EXPORT BrasslaneAdvertViewController : public ViewController {
public:
    static LMRef<BrasslaneAdvertViewController> advertViewController();

    // The screen whose view the backdrop goes on (the presenter, when presented with a parent);
    // null: the host's root screen. Not retained: the presenter holds this screen, and the target
    // is read only when the view loads.
    ViewController* darkLayerTargetController() const { return darkLayerTargetController_; }
    void setDarkLayerTargetController(ViewController* controller) { darkLayerTargetController_ = controller; }
    bool isIpad() const { return isIpad_; }
    Label* titleLabel() const { return titleLabel_; }
    Label* subTitleLabel() const { return subTitleLabel_; }

    void registerBindings(LayoutBindings& bindings) override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void dismissButtonPressed();
    // Dismisses the pop-up, pings the maker's site and opens the advertised app's store sheet
    // without waiting for the ping.
    void tryButtonPressed();

    static constexpr const char* kClassName = "BrasslaneAdvertViewController";
    static constexpr const char* kStoryboardName = "Brasslane";
    static constexpr const char* kSceneIdentifier = "BrasslaneVC";

protected:
    BrasslaneAdvertViewController() = default;
    bool init() override;

private:
    ViewController* darkLayerTargetController_ = nullptr;
    bool isIpad_ = false;
    Label* titleLabel_ = nullptr;  // owned by the view tree
    Label* subTitleLabel_ = nullptr;
};
