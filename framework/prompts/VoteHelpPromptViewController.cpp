/*
 * Runs the vote help dialog. Bindings connect the dialog outlets and three buttons; viewDidLoad
 * makes the backdrop behind its own view and sets the dialog's centre offset by device, and
 * appearance fades that backdrop in and out. Accept only logs and dismisses, while privacy and
 * terms go through the shared prompt actions.
 */
#include "prompts/VoteHelpPromptViewController.h"

#include "FrameworkScreens.h"
#include "cloud/EventSink.h"
#include "prompts/PromptActions.h"
#include "prompts/PromptBackdrop.h"

#include "Log.h"
#include "foundation/DeviceProfile.h"
#include "ui/LayoutClassRegistry.h"

namespace {

// Registers the screen by name at static initialisation so layouts can build it.
[[maybe_unused]] const bool kRegistered =
    LayoutClassRegistry::registerScreen("VoteHelpPromptViewController", &VoteHelpPromptViewController::make);

}  // namespace

LMRef<VoteHelpPromptViewController> VoteHelpPromptViewController::make()
{
    return lmInit(new VoteHelpPromptViewController, [](VoteHelpPromptViewController& c) { return c.init(); });
}

VoteHelpPromptViewController::VoteHelpPromptViewController()
    : isIpad_(DeviceProfile::current().idiom == UserInterfaceIdiom::Pad)
{
}

void VoteHelpPromptViewController::registerBindings(LayoutBindings& bindings)
{
    bindings.outlet("dialogView", dialogView_);
    bindings.outlet("dialogCenterLayoutConstraint", dialogCenterLayoutConstraint_);
    bindings.action("acceptButtonPressed", [this](View*) { acceptButtonPressed(); });
    bindings.action("privacyButtonPressed", [this](View*) { privacyButtonPressed(); });
    bindings.action("termsButtonPressed", [this](View*) { termsButtonPressed(); });
}

void VoteHelpPromptViewController::viewDidLoad()
{
    // No target is passed; BehindOwnView places the backdrop in this screen's own view either way.
    PromptBackdrop::create(PromptKind::VoteHelp, *this);
    // Skipped when the outlet is unbound; otherwise 60 on a phone and 80 on a tablet.
    if (dialogCenterLayoutConstraint_)
        dialogCenterLayoutConstraint_->setConstant(isIpad_ ? kTabletDialogOffset : kPhoneDialogOffset);
    updateViewConstraints();
}

void VoteHelpPromptViewController::viewWillAppear(bool)
{
    PromptBackdrop::fadeIn(PromptKind::VoteHelp);
}

void VoteHelpPromptViewController::viewWillDisappear(bool)
{
    PromptBackdrop::fadeOut(PromptKind::VoteHelp);
}

void VoteHelpPromptViewController::acceptButtonPressed()
{
    lmLog("GDPRacceptButtonPressed");
    EventSink::analytics().logEvent("acceptButtonPressed");
    // Unlike acceptConsent, nothing is stored and no notification is posted.
    dismissViewController(true);
}

void VoteHelpPromptViewController::privacyButtonPressed()
{
    promptPrivacyButtonPressed("VoteHelpPromptViewController");
}

void VoteHelpPromptViewController::termsButtonPressed()
{
    promptTermsButtonPressed("VoteHelpPromptViewController");
}
