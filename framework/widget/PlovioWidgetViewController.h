#pragma once
// The floating widget: a tab on the left edge of the host's main screen with the next app's icon
// and the countdown to its launch; a tap opens the side menu. It shows only inside the host's
// intro scene while the remote switch is on. Scenes "PlovioWidgetVC" and "PlovioWidgetIpadVC" of
// the framework's "Storyboard"; the facade moves the scene's tab (tag 1111) onto the host's
// screen. Main thread.

#include "QVExport.h"

#include "foundation/NotificationCenter.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/ViewController.h"

#include <string>

class QV_EXPORT PlovioWidgetViewController : public ViewController {
public:
    static LMRef<PlovioWidgetViewController> make();

    View* widgetView() const { return widgetView_.get(); }
    Label* timerLabel() const { return timerLabel_; }
    ImageView* widgetIcon() const { return widgetIcon_; }

    void viewDidLoad() override;
    void registerBindings(LayoutBindings& bindings) override;

    // Shows the tab, re-centred and faded in, when the host is in its intro scene, the switch is
    // on and the icon is there; never hides it.
    void updateWidgetStatus();
    void widgetStatusUpdatedNotificationReceived(const Notification&);
    void updateTimerLabelNotificationReceived(const Notification&);
    void missingAppIconWasDownloaded(const Notification&);
    void widgetPressed();
    void closeButtonPressed();
    // Opens the privacy page, as the prompts' privacy buttons do.
    void privacyButtonPressed();

    static constexpr const char* kPhoneSceneIdentifier = "PlovioWidgetVC";
    static constexpr const char* kTabletSceneIdentifier = "PlovioWidgetIpadVC";
    static constexpr double kFadeInDuration = 0.5;

protected:
    PlovioWidgetViewController() = default;

private:
    LMRef<View> widgetView_;  // kept when the facade moves it out of this screen's view
    Label* timerLabel_ = nullptr;
    ImageView* widgetIcon_ = nullptr;
    std::string iconString_;
    // The screen's own observers: they end with it.
    ObserverToken iconObserver_;
    ObserverToken statusObserver_;
    ObserverToken timerObserver_;
};
