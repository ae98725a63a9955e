// The facade's presenters of the parental gate.

#include "PlovioManager.h"

#include "FrameworkScreens.h"
#include "HostWindow.h"
#include "prompts/ParentalGateViewController.h"

#include "ui/ViewController.h"

namespace {

// Instantiates the parental-gate scene from its storyboard; the cast yields null when the scene is
// not a ParentalGateViewController.
LMRef<ParentalGateViewController> parentalGate()
{
    return lmDynamicCast<ParentalGateViewController>(instantiateFrameworkScene(
        ParentalGateViewController::kStoryboardName, ParentalGateViewController::kSceneIdentifier));
}

}  // namespace

void PlovioManager::showParentalGate()
{
    // Presents the scene on the host window's root controller, with no parent chosen by the
    // caller.
    presentFrameworkScene(ParentalGateViewController::kStoryboardName, ParentalGateViewController::kSceneIdentifier,
                          hostRootViewController());
}

void PlovioManager::showParentalGateWithParentVCWithParentVC(ViewController* parent)
{
    // A null parent never instantiates a gate, so both a missing parent and a failed cast end at
    // the return below.
    LMRef<ParentalGateViewController> gate = parent ? parentalGate() : nullptr;
    if (!gate)
        return;
    // Tells the gate which controller its dark layer covers; it must be set before presentation.
    gate->setDarkLayerTargetController(parent);
    // The gate is presented over the full screen rather than in a page or sheet style.
    gate->setModalPresentationStyle(ModalPresentationStyle::OverFullScreen);
    parent->presentViewController(gate.get(), true);
}
