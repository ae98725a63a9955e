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
    remove(presentation);
    entries_.push_back({LMRef<LMObject>(object), presentation});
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
    LMRef<LMObject> keep = entries_.back().owner;
    return entries_.back().presentation->answer(index);
}
