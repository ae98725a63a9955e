/*
 * Collects the property changes made between begin and commit and turns each committed transaction
 * into one ViewAnimationGroup. Transactions nest on a global stack. willChange records the
 * presented value before a change, once per view and property. commit pops the innermost
 * transaction, derives the group's timing, starts or cancels each recorded property's animation,
 * then schedules the group.
 */
#include "ViewAnimator.h"

#include "View.h"

#include <cmath>
#include <limits>

// --- ViewAnimator ----------------------------------------------------------------------------------

namespace {

// Open transactions, innermost last. A pointer returned by current points into this vector, so a
// later begin can move it.
std::vector<ViewAnimator::Transaction> gOpen;
bool gEnabled = true;

} // namespace

void ViewAnimator::begin(Transaction transaction)
{
    gOpen.push_back(std::move(transaction));
}

ViewAnimator::Transaction* ViewAnimator::current()
{
    return gOpen.empty() ? nullptr : &gOpen.back();
}

void ViewAnimator::commit()
{
    // A commit with no open transaction does nothing.
    if (gOpen.empty())
        return;
    Transaction transaction = std::move(gOpen.back());
    gOpen.pop_back();

    ViewAnimationGroup::Timing timing;
    // A negative delay counts as none: at now 10 with delay -1, begin is 10.
    timing.begin = now() + std::max(0.0, transaction.delay);
    timing.duration = std::max(0.0, transaction.duration);
    timing.curve = transaction.curve;
    // With repeats the count is +infinity, so the group's end time is infinite until it is
    // removed.
    timing.repeatCount = transaction.repeats ? std::numeric_limits<double>::infinity() : 1;
    timing.autoreverses = transaction.autoreverses;
    timing.allowUserInteraction = transaction.allowUserInteraction;
    auto group = ViewAnimationGroup::group(
        timing, {std::move(transaction.name), std::move(transaction.didStop), std::move(transaction.completion)});
    // Nothing to show: the changes stand as if made outside an animation, and only the
    // completion runs.
    const bool shows = timing.duration > 0 || transaction.delay > 0;
    for (const auto& change : transaction.changes) {
        // When nothing shows, cancelling makes the new model value appear at once.
        if (shows)
            change.view->animations_.start(change.property, change.from, *group);
        else
            change.view->animations_.cancel(change.property);
    }
    if (shows && transaction.transitionView)
        transaction.transitionView->animations_.startTransition(transaction.transition, *group);
    // Scheduled even when nothing shows, so the completion still runs.
    group->schedule();
}

void ViewAnimator::willChange(View& view, AnimatedProperty property)
{
    Transaction* open = current();
    // Outside a transaction, or while disabled, the change is immediate.
    if (!open || !gEnabled) {
        view.animations_.cancel(property);
        return;
    }
    for (const auto& change : open->changes) {
        if (change.view.get() == &view && change.property == property)
            return;  // the first change in a transaction keeps the start value
    }
    // Holds a reference to the view until commit and keeps the value shown before the change as
    // the start.
    open->changes.push_back({LMRef<View>(&view), property, view.presentedValue(property)});
}

void ViewAnimator::setEnabled(bool enabled)
{
    gEnabled = enabled;
}

bool ViewAnimator::isEnabled()
{
    return gEnabled;
}
