#pragma once
// What waits for the user's answer: the alerts, action sheets and alert controllers on screen, in
// the order they appeared. The newest is on top and answered first; tests (and the window
// backend) read it and answer it by button index.
//
// A question that comes on screen takes every touch from then on: the registry tells whatever
// follows a finger (the windows' touches, the display's own presses) to let go, so that a control
// stops tracking, a stroke or a gesture ends, and the finger's lift after the answer acts nowhere.

#include "LMObject.h"

#include <cstdint>
#include <functional>
#include <optional>

#include <string>
#include <utility>
#include <vector>

// A question on screen with buttons numbered from 0.
class PendingPresentation {
public:
    virtual std::string presentationTitle() const = 0;
    virtual std::string presentationMessage() const = 0;
    virtual std::vector<std::string> buttonTitles() const = 0;
    virtual bool isButtonEnabled(size_t /*index*/) const { return true; }
    // Shown as a sheet along the bottom edge rather than as an alert in the middle.
    virtual bool isSheet() const { return false; }
    // The button that declines (a cancel button), which the Escape key chooses; none by default.
    virtual std::optional<size_t> cancelButton() const { return std::nullopt; }
    // Acts as a tap on button `index`; false (doing nothing) for an index out of range or a
    // disabled button.
    virtual bool answer(size_t index) = 0;
    // Counts changes of the title, message and buttons, so that a question on screen is laid
    // out again when its text changes.
    uint64_t presentationRevision() const { return revision_; }

protected:
    ~PendingPresentation() = default;
    void presentationChanged() { ++revision_; }

private:
    uint64_t revision_ = 0;
};

class PresentationRegistry : public LMObject {
public:
    // Made on first use; lives for the rest of the process.
    static PresentationRegistry& shared();

    // `object` is retained while registered; adding it again moves it to the top. A question
    // not yet on screen takes the touches in progress away from their trackers.
    void add(LMObject* object, PendingPresentation* presentation);
    void remove(const PendingPresentation* presentation);

    // Null when nothing waits.
    PendingPresentation* top() const;
    size_t count() const { return entries_.size(); }
    // Answers the top one; false when there is none or the answer was refused.
    bool answerTop(size_t index);
    // Calls `visit` with each question waiting, oldest first; `visit` must not add or remove any.
    template <typename Visit>
    void forEach(Visit&& visit) const
    {
        for (const Entry& entry : entries_)
            visit(*entry.presentation);
    }
    // Forgets the questions (between tests); the touch trackers stay.
    void clear() { entries_.clear(); }

    // Something that follows fingers: `letGo` ends whatever it tracks without acting on it (it
    // may be called from inside that tracker's own touch handling). Answers an id for removal.
    using TouchTracker = std::function<void()>;
    [[nodiscard]] uint64_t addTouchTracker(TouchTracker letGo);
    void removeTouchTracker(uint64_t id);

private:
    PresentationRegistry();
    void cancelTouches();

    struct Entry {
        LMRef<LMObject> owner;
        PendingPresentation* presentation;
    };
    std::vector<Entry> entries_;
    std::vector<std::pair<uint64_t, TouchTracker>> trackers_;
    uint64_t nextTrackerId_ = 1;
};
