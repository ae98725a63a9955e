#pragma once
// The dimmed backdrop behind the framework's prompt screens: a black view that lets touches
// through, made when a prompt's view loads, faded in as the prompt appears and out as it goes.
// One backdrop per kind is kept (the parental gate and the advert share theirs); a new one takes
// the previous one of its slot off the screen, so a prompt shown again never stacks backdrops.
// Main thread.

#include "QVExport.h"

#include "LMObject.h"

class View;
class ViewController;

enum class PromptKind { VoteHelp, ParentalGate, Consent, Advert };

class QV_EXPORT PromptBackdrop {
public:
    // From the prompt's `viewDidLoad`: a new hidden backdrop the size of `screen`'s view, added
    // where the kind puts it: the vote help behind everything in its own view; the gate and the
    // advert in `target`'s view when given, else in the host's root screen's view; the consent
    // prompt in the root screen's view. On a tablet the screen's view is scaled by the kind's
    // factor. Answers the backdrop, or null when there is nowhere to put it (no root screen).
    static View* create(PromptKind kind, ViewController& screen, ViewController* target = nullptr);
    // From `viewWillAppear`: shown, and faded from clear to the kind's alpha.
    static void fadeIn(PromptKind kind);
    // From `viewWillDisappear`: faded to clear, then hidden.
    static void fadeOut(PromptKind kind);

    // The kind's backdrop in use, or null.
    static View* current(PromptKind kind);
    // Takes every backdrop off the screen and forgets it (tests, as in a new process).
    static void purge();

    static constexpr double kFadeOutDuration = 0.1;
};
