/*
 * Runs the parental gate screen. Layout bindings route keypad taps to numberPressed, which feeds
 * each key into entry_ and redraws the four digit labels. When the entry reports it is complete,
 * checkBirthYear judges the year against the current year taken from dateSource_. A rejected year
 * shakes the view with touches off and, after a short timer, clears the entry and turns touches
 * back on. An accepted year sets passed_ and, after kPassDelay, dismisses the screen and posts the
 * passed notification; both timers capture this, so the destructor invalidates them.
 */
#include "ParentalGateViewController.h"

#include "FrameworkNotifications.h"
#include "cloud/EventSink.h"
#include "prompts/PromptActions.h"
#include "prompts/PromptBackdrop.h"

#include "Log.h"
#include "foundation/DeviceProfile.h"
#include "foundation/NotificationCenter.h"
#include "ui/LayoutClassRegistry.h"

namespace {

// Index i binds numbers_[i], so this order must match the left-to-right digit positions that
// showEntry fills.
constexpr const char* kOutletNames[BirthYearEntry::kPositions] = {"numberOne", "numberTwo", "numberThree", "numberFour"};

// Runs at static initialisation so the layout system can build this screen by class name; the bool
// exists only to make the call.
[[maybe_unused]] const bool kRegistered =
    LayoutClassRegistry::registerScreen(ParentalGateViewController::kClassName,
                                        &ParentalGateViewController::parentalGateViewController);

}  // namespace

LMRef<ParentalGateViewController> ParentalGateViewController::parentalGateViewController()
{
    return lmInit(new ParentalGateViewController, [](ParentalGateViewController& c) { return c.init(); });
}

bool ParentalGateViewController::init()
{
    // Read once here; isIpad() reports this stored value, not a fresh device check.
    isIpad_ = DeviceProfile::current().idiom == UserInterfaceIdiom::Pad;
    return ViewController::init();
}

ParentalGateViewController::~ParentalGateViewController()
{
    // The timers call back into this screen.
    if (passTimer_)
        passTimer_->invalidate();
    if (clearTimer_)
        clearTimer_->invalidate();
}

void ParentalGateViewController::registerBindings(LayoutBindings& bindings)
{
    for (size_t i = 0; i < BirthYearEntry::kPositions; ++i)
        bindings.outlet(kOutletNames[i], numbers_[i]);
    bindings.action("numberPressed", [this](View* sender) { numberPressed(sender); });
    bindings.action("dismissButtonPressed", [this](View*) { dismissButtonPressed(); });
    bindings.action("privacyButtonPressed", [this](View*) { privacyButtonPressed(); });
    bindings.action("termsButtonPressed", [this](View*) { termsButtonPressed(); });
    bindings.action("acceptButtonPressed", [this](View*) { acceptButtonPressed(); });
}

void ParentalGateViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    // The backdrop target is read only at this point, so setDarkLayerTargetController has an
    // effect only if it is called before the view loads.
    PromptBackdrop::create(PromptKind::ParentalGate, *this, darkLayerTargetController_);
}

void ParentalGateViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    PromptBackdrop::fadeIn(PromptKind::ParentalGate);
}

void ParentalGateViewController::viewWillDisappear(bool animated)
{
    ViewController::viewWillDisappear(animated);
    PromptBackdrop::fadeOut(PromptKind::ParentalGate);
}

void ParentalGateViewController::numberPressed(View* sender)
{
    if (!sender)
        return;
    // Logged before the passed_ check, so taps after a pass still reach analytics and the log.
    EventSink::analytics().logEvent("numberPressed");
    lmLog("numberPressed - %d", static_cast<int>(sender->tag()));
    // A second pass would post twice.
    if (passed_)
        return;
    // Only a Completed press leads to a judgement; the delete key or a partial entry just redraws
    // the labels.
    const BirthYearEntry::Press press = entry_.press(sender->tag());
    // Redrawn before the check, so the fourth digit is visible while a rejection shakes the view.
    showEntry();
    if (press == BirthYearEntry::Press::Completed)
        checkBirthYear();
}

void ParentalGateViewController::showEntry()
{
    for (size_t i = 0; i < BirthYearEntry::kPositions; ++i) {
        // Labels are null before the view loads or when an outlet is unbound, and they are
        // skipped.
        if (numbers_[i])
            numbers_[i]->setText(entry_.position(i));
    }
}

bool ParentalGateViewController::checkBirthYear()
{
    const int year = entry_.year();
    const int current = currentYear();
    // Both rejection verdicts take the same path; TooYoung differs only in that the year is logged
    // first.
    const BirthYearVerdict verdict = judgeBirthYear(year, current);
    if (verdict == BirthYearVerdict::TooEarly) {
        rejectBirthYear();
        return false;
    }
    lmLog("Birthday is %d", year);
    if (verdict == BirthYearVerdict::TooYoung) {
        rejectBirthYear();
        return false;
    }
    lmLog("user is old enough");
    // Set before the timer fires, so taps during the 0.3 s wait are already ignored by
    // numberPressed.
    passed_ = true;
    passTimer_ = RunLoop::main()->scheduleTimer(kPassDelay, false, [this](Timer&) { passGate(); });
    return true;
}

int ParentalGateViewController::currentYear() const
{
    // Going through dateSource_ lets tests fix the year.
    return gregorianYear(dateSource_());
}

void ParentalGateViewController::passGate()
{
    // Keeps this screen alive for the rest of the call even if dismissing it drops the other
    // references.
    LMRef<ParentalGateViewController> keep(this);
    dismissButtonPressed();
    // Posted once the dismissal has been started, not from its completion as acceptConsent does.
    NotificationCenter::defaultCenter()->post(kParentalGatePassedNotification);
}

void ParentalGateViewController::rejectBirthYear()
{
    View* shaken = view();
    // Touches stay off from the shake until the clear timer fires, so no digit can be added to the
    // rejected entry.
    shaken->setUserInteractionEnabled(false);
    const Point center = shaken->center();
    BasicAnimation shake;
    shake.property = AnimatedProperty::Center;
    // Example: a view centred at x = 200 moves between 194 and 206, autoreversing, for 3 repeats
    // of 0.07 s.
    shake.from = AnimatedValue::of(Point{center.x - kShakeOffset, center.y});
    shake.to = AnimatedValue::of(Point{center.x + kShakeOffset, center.y});
    shake.duration = kShakeDuration;
    shake.repeatCount = kShakeRepeatCount;
    shake.autoreverses = true;
    shaken->addAnimation(shake);
    // A pending clear is cancelled so an earlier timer cannot turn touches back on before this
    // shake's clear.
    if (clearTimer_)
        clearTimer_->invalidate();
    // The 0.08 s delay is shorter than the shake, so the digits clear while the view is still
    // moving.
    clearTimer_ = RunLoop::main()->scheduleTimer(kRejectClearDelay, false, [this](Timer&) {
        entry_.clear();
        showEntry();
        view()->setUserInteractionEnabled(true);
    });
}

void ParentalGateViewController::dismissButtonPressed()
{
    lmLog("dismissButtonPressed");
    // Also reached from passGate; the backdrop's fade-out follows through viewWillDisappear.
    dismissViewController(true);
}

void ParentalGateViewController::privacyButtonPressed()
{
    // The shared handler names this class in its log line.
    promptPrivacyButtonPressed(kClassName);
}

void ParentalGateViewController::termsButtonPressed()
{
    promptTermsButtonPressed(kClassName);
}

void ParentalGateViewController::acceptButtonPressed()
{
    // The shared consent accept stores the acceptance and dismisses this screen.
    acceptConsent(*this);
}
