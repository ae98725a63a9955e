/*
 * Keeps the process-wide list of questions on screen, newest last, each with a retained owner, and
 * a list of touch trackers keyed by growing ids. Adding a question not already listed makes every
 * registered tracker let go, and answers go to the last entry.
 */
#include "PresentationRegistry.h"

#include "LMSingleton.h"

#include <algorithm>

namespace {

constinit LMSingleton<PresentationRegistry> gShared;

} // namespace

PresentationRegistry& PresentationRegistry::shared()
{
    return *gShared.instance([] { return LMRef<PresentationRegistry>::adopt(new PresentationRegistry); });
}

PresentationRegistry::PresentationRegistry()
{
    gShared.refuseSecond();
}

void PresentationRegistry::add(LMObject* object, PendingPresentation* presentation)
{
    const bool shownAlready = std::any_of(entries_.begin(), entries_.end(),
                                          [presentation](const Entry& e) { return e.presentation == presentation; });
    // Removing first and then appending moves a re-added question to the top without leaving a
    // duplicate entry.
    remove(presentation);
    entries_.push_back({LMRef<LMObject>(object), presentation});
    if (!shownAlready)
        cancelTouches();
}

uint64_t PresentationRegistry::addTouchTracker(TouchTracker letGo)
{
    trackers_.emplace_back(nextTrackerId_, std::move(letGo));
    return nextTrackerId_++;
}

void PresentationRegistry::removeTouchTracker(uint64_t id)
{
    std::erase_if(trackers_, [id](const auto& tracker) { return tracker.first == id; });
}

void PresentationRegistry::cancelTouches()
{
    // A tracker letting go may add or remove trackers: each one still registered is called once.
    const uint64_t end = nextTrackerId_;
    // Walking by id rather than by iterator survives trackers being erased or added during a call.
    // Ids at or past the snapshot `end` belong to trackers added meanwhile, so they are not
    // called.
    for (uint64_t next = 0; next < end;) {
        auto found = std::find_if(trackers_.begin(), trackers_.end(),
                                  [next](const auto& tracker) { return tracker.first >= next; });
        if (found == trackers_.end() || found->first >= end)
            return;
        next = found->first + 1;
        // Copied because the tracker may remove itself, which would destroy the function while it
        // runs.
        const TouchTracker letGo = found->second;
        letGo();
    }
}

void PresentationRegistry::remove(const PendingPresentation* presentation)
{
    // Keep the owner alive until the list is consistent again.
    LMRef<LMObject> keep;
    auto found = std::find_if(entries_.begin(), entries_.end(),
                              [presentation](const Entry& e) { return e.presentation == presentation; });
    if (found == entries_.end())
        return;
    keep = found->owner;
    entries_.erase(found);
}

PendingPresentation* PresentationRegistry::top() const
{
    return entries_.empty() ? nullptr : entries_.back().presentation;
}

bool PresentationRegistry::answerTop(size_t index)
{
    if (entries_.empty())
        return false;
    // The answer may dismiss the question and remove its entry, so the owner is held until the
    // call returns.
    LMRef<LMObject> keep = entries_.back().owner;
    return entries_.back().presentation->answer(index);
}
