#pragma once
// The parental gate: asks for the year of birth on a keypad and lets the user through (posting
// "ParentalGatePassed" as it dismisses itself) only at an age of at least 14. Opened by the host
// through the facade before an action meant for adults. Storyboard "ParentalGate", scene
// "QVParentalGateVC". Main thread.

#include "QVExport.h"
#include "prompts/BirthYearEntry.h"

#include "foundation/RunLoop.h"
#include "ui/Label.h"
#include "ui/ViewController.h"

#include <array>
#include <chrono>
#include <functional>

class QV_EXPORT ParentalGateViewController : public ViewController {
public:
    static LMRef<ParentalGateViewController> parentalGateViewController();

    // The screen whose view the backdrop goes on (the presenter, when presented with a parent);
    // null: the host's root screen. Not retained: the presenter holds this screen, and the target
    // is read only when the view loads.
    ViewController* darkLayerTargetController() const { return darkLayerTargetController_; }
    void setDarkLayerTargetController(ViewController* controller) { darkLayerTargetController_ = controller; }
    bool isIpad() const { return isIpad_; }
    // Where "now" comes from for the current year (tests fix it).
    using DateSource = std::function<std::chrono::system_clock::time_point()>;
    void setDateSource(DateSource source) { dateSource_ = std::move(source); }

    const BirthYearEntry& entry() const { return entry_; }
    // The label of digit position `index` (0 to 3, left to right); null before the view loads.
    Label* number(size_t index) const { return numbers_.at(index); }
    // Once passed, the keypad is locked until the screen goes.
    bool hasPassed() const { return passed_; }

    void registerBindings(LayoutBindings& bindings) override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // --- Actions --------------------------------------------------------------------------------
    // A keypad key (tag 0 to 9, or the delete key's BirthYearEntry::kDeleteTag).
    void numberPressed(View* sender);
    void dismissButtonPressed();
    void privacyButtonPressed();
    void termsButtonPressed();
    void acceptButtonPressed();

    // Judges the entered year: a pass is scheduled, or the keypad is shaken and cleared.
    bool checkBirthYear();
    void rejectBirthYear();

    static constexpr const char* kClassName = "ParentalGateViewController";
    static constexpr const char* kStoryboardName = "ParentalGate";
    static constexpr const char* kSceneIdentifier = "QVParentalGateVC";
    static constexpr double kPassDelay = 0.3;
    static constexpr double kRejectClearDelay = 0.08;
    static constexpr double kShakeDuration = 0.07;
    static constexpr double kShakeRepeatCount = 3;
    static constexpr double kShakeOffset = 6;

    ~ParentalGateViewController() override;

protected:
    ParentalGateViewController() = default;
    bool init() override;

private:
    void showEntry();
    void passGate();
    int currentYear() const;

    std::array<Label*, BirthYearEntry::kPositions> numbers_{};  // owned by the view tree
    ViewController* darkLayerTargetController_ = nullptr;
    bool isIpad_ = false;
    BirthYearEntry entry_;
    bool passed_ = false;
    LMRef<Timer> passTimer_;
    LMRef<Timer> clearTimer_;
    DateSource dateSource_ = [] { return std::chrono::system_clock::now(); };
};
