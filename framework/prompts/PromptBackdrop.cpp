#include "prompts/PromptBackdrop.h"

#include "HostWindow.h"

#include "foundation/DeviceProfile.h"
#include "ui/ViewController.h"

#include <array>
#include <cstddef>

namespace {

constexpr double kDimAlpha = 0.45;
constexpr double kAdvertDimAlpha = 0.55;
constexpr double kPromptFadeIn = 0.2;
constexpr double kPromptTabletScale = 1.3;

// The parental gate and the advert share one slot.
constexpr std::size_t kSlotCount = 3;

std::size_t slotOf(PromptKind kind)
{
    switch (kind) {
    case PromptKind::VoteHelp:
        return 0;
    case PromptKind::ParentalGate:
    case PromptKind::Advert:
        return 1;
    case PromptKind::Consent:
        return 2;
    }
    return 0;
}

std::array<LMRef<View>, kSlotCount>& slots()
{
    static std::array<LMRef<View>, kSlotCount> backdrops;
    return backdrops;
}

// Where the kind's backdrop goes; null when there is no such view.
View* parentFor(PromptKind kind, ViewController& screen, ViewController* target)
{
    if (kind == PromptKind::VoteHelp)
        return screen.view();
    if (target && kind != PromptKind::Consent)
        return target->view();
    ViewController* root = hostRootViewController();
    return root ? root->view() : nullptr;
}

}  // namespace

PromptBackdrop::Style PromptBackdrop::styleFor(PromptKind kind)
{
    switch (kind) {
    case PromptKind::VoteHelp:
        return {kDimAlpha, 0.9, 1.2};
    case PromptKind::ParentalGate:
    case PromptKind::Consent:
        return {kDimAlpha, kPromptFadeIn, kPromptTabletScale};
    case PromptKind::Advert:
        return {kAdvertDimAlpha, kPromptFadeIn, kPromptTabletScale};
    }
    return {};
}

View* PromptBackdrop::create(PromptKind kind, ViewController& screen, ViewController* target)
{
    const Style style = styleFor(kind);
    LMRef<View> backdrop = View::viewWithFrame(screen.view()->frame());
    backdrop->setUserInteractionEnabled(false);
    backdrop->setAlpha(style.alpha);
    backdrop->setBackgroundColor(Color::black());
    backdrop->setHidden(true);

    LMRef<View>& slot = slots()[slotOf(kind)];
    if (slot)
        slot->removeFromSuperview();
    slot = nullptr;
    if (View* parent = parentFor(kind, screen, target)) {
        parent->addSubview(backdrop.get());
        if (kind == PromptKind::VoteHelp)
            parent->sendSubviewToBack(backdrop.get());
        slot = backdrop;
    }
    if (DeviceProfile::current().idiom == UserInterfaceIdiom::Pad)
        screen.view()->setTransform(AffineTransformMakeScale(style.tabletScale, style.tabletScale));
    return slot.get();
}

void PromptBackdrop::fadeIn(PromptKind kind)
{
    LMRef<View> backdrop = slots()[slotOf(kind)];
    if (!backdrop)
        return;
    const Style style = styleFor(kind);
    backdrop->setHidden(false);
    backdrop->setAlpha(0);
    View::animateWithDuration(style.fadeInDuration, [&] { backdrop->setAlpha(style.alpha); });
}

void PromptBackdrop::fadeOut(PromptKind kind)
{
    LMRef<View> backdrop = slots()[slotOf(kind)];
    if (!backdrop)
        return;
    // A fade-in that cuts this one short keeps the backdrop shown.
    View::animateWithDuration(
        kFadeOutDuration, [&] { backdrop->setAlpha(0); },
        [backdrop](bool finished) {
            if (finished)
                backdrop->setHidden(true);
        });
}

View* PromptBackdrop::current(PromptKind kind)
{
    return slots()[slotOf(kind)].get();
}

void PromptBackdrop::purge()
{
    for (LMRef<View>& backdrop : slots()) {
        if (backdrop)
            backdrop->removeFromSuperview();
        backdrop = nullptr;
    }
}
