/*
 * Keeps at most one dim backdrop view per slot in a function-local static array. Each kind's
 * settings come from a table indexed by the kind's enum value. create builds a hidden black view,
 * takes away whatever the slot held, adds the new view where the kind's placement says and stores
 * it in the slot. fadeIn and fadeOut then act on whatever the slot holds when they are called.
 * Since the parental gate and the advert share slot 1, creating one replaces the other's backdrop.
 */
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

// Three slots serve four kinds; isWellFormed checks that every row's slot index is below this.
constexpr std::size_t kSlotCount = 3;

// Where a kind's backdrop is added.
enum class Placement {
    BehindOwnView,   // at the back of the prompt's own view
    TargetElseRoot,  // in the target screen's view when there is one, else in the host's root screen's
    Root,            // in the host's root screen's view
};

struct KindSettings {
    PromptKind kind;
    std::size_t slot;  // the parental gate and the advert share one
    Placement placement;
    double alpha;
    double fadeInDuration;
    double tabletScale;
};

// Row i must describe kind i, because settingsOf indexes by the enum value; the static_assert
// below checks this at compile time.
constexpr std::array<KindSettings, 4> kKindSettings{{
    {PromptKind::VoteHelp, 0, Placement::BehindOwnView, kDimAlpha, 0.9, 1.2},
    {PromptKind::ParentalGate, 1, Placement::TargetElseRoot, kDimAlpha, kPromptFadeIn, kPromptTabletScale},
    {PromptKind::Consent, 2, Placement::Root, kDimAlpha, kPromptFadeIn, kPromptTabletScale},
    {PromptKind::Advert, 1, Placement::TargetElseRoot, kAdvertDimAlpha, kPromptFadeIn, kPromptTabletScale},
}};

// Rows are read by a kind's value.
constexpr bool isWellFormed()
{
    for (std::size_t i = 0; i < kKindSettings.size(); ++i) {
        if (static_cast<std::size_t>(kKindSettings[i].kind) != i || kKindSettings[i].slot >= kSlotCount)
            return false;
    }
    return true;
}
static_assert(isWellFormed(), "kKindSettings must list every kind in the enum's order, in a slot that exists");

const KindSettings& settingsOf(PromptKind kind)
{
    // Relies on the static_assert: row i is kind i.
    return kKindSettings[static_cast<std::size_t>(kind)];
}

std::array<LMRef<View>, kSlotCount>& slots()
{
    // Made on first use; the strong references keep each backdrop alive after its prompt is gone,
    // until it is replaced or purged.
    static std::array<LMRef<View>, kSlotCount> backdrops;
    return backdrops;
}

LMRef<View>& slotOf(PromptKind kind)
{
    return slots()[settingsOf(kind).slot];
}

// Where the backdrop goes; null when there is no such view.
View* parentFor(Placement placement, ViewController& screen, ViewController* target)
{
    if (placement == Placement::BehindOwnView)
        return screen.view();
    // With Placement::Root a given target is ignored, so the consent backdrop always goes to the
    // root screen.
    if (target && placement == Placement::TargetElseRoot)
        return target->view();
    ViewController* root = hostRootViewController();
    // No root screen gives null, and create then leaves the slot empty.
    return root ? root->view() : nullptr;
}

}  // namespace

View* PromptBackdrop::create(PromptKind kind, ViewController& screen, ViewController* target)
{
    const KindSettings& settings = settingsOf(kind);
    // Takes the frame of the screen's view as it is at this call.
    LMRef<View> backdrop = View::viewWithFrame(screen.view()->frame());
    backdrop->setUserInteractionEnabled(false);
    backdrop->setAlpha(settings.alpha);
    backdrop->setBackgroundColor(Color::black());
    backdrop->setHidden(true);

    LMRef<View>& slot = slotOf(kind);
    // The old backdrop leaves the screen and the slot is cleared before placing, so a failed
    // placement leaves the slot null rather than holding a stale view.
    if (slot)
        slot->removeFromSuperview();
    slot = nullptr;
    if (View* parent = parentFor(settings.placement, screen, target)) {
        parent->addSubview(backdrop.get());
        if (settings.placement == Placement::BehindOwnView)
            parent->sendSubviewToBack(backdrop.get());
        slot = backdrop;
    }
    if (DeviceProfile::current().idiom == UserInterfaceIdiom::Pad)
        screen.view()->setTransform(AffineTransformMakeScale(settings.tabletScale, settings.tabletScale));
    return slot.get();
}

void PromptBackdrop::fadeIn(PromptKind kind)
{
    // Acts on the slot's current view, which for the gate may be the advert's backdrop if that was
    // created later.
    LMRef<View> backdrop = slotOf(kind);
    if (!backdrop)
        return;
    const KindSettings& settings = settingsOf(kind);
    backdrop->setHidden(false);
    // Reset to zero each time so the fade always runs from clear, e.g. 0 to 0.45 over 0.2 s for
    // the gate.
    backdrop->setAlpha(0);
    View::animateWithDuration(settings.fadeInDuration, [&] { backdrop->setAlpha(settings.alpha); });
}

void PromptBackdrop::fadeOut(PromptKind kind)
{
    LMRef<View> backdrop = slotOf(kind);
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
    return slotOf(kind).get();
}

void PromptBackdrop::purge()
{
    // Each slot is taken off the screen first, then emptied.
    for (LMRef<View>& backdrop : slots()) {
        if (backdrop)
            backdrop->removeFromSuperview();
        backdrop = nullptr;
    }
}
