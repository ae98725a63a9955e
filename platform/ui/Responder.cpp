/*
 * Holds the single first responder as an unretained pointer, which the destructor clears, and
 * forwards unhandled touches along nextResponder.
 */
#include "Responder.h"

namespace {

Responder* gFirstResponder = nullptr;

} // namespace

Responder::~Responder()
{
    // Clearing here keeps the unretained pointer from outliving the object.
    if (gFirstResponder == this)
        gFirstResponder = nullptr;
}

void Responder::touchesBegan(const ViewTouchSet& touches)
{
    if (Responder* next = nextResponder())
        next->touchesBegan(touches);
}

void Responder::touchesMoved(const ViewTouchSet& touches)
{
    if (Responder* next = nextResponder())
        next->touchesMoved(touches);
}

void Responder::touchesEnded(const ViewTouchSet& touches)
{
    if (Responder* next = nextResponder())
        next->touchesEnded(touches);
}

void Responder::touchesCancelled(const ViewTouchSet& touches)
{
    if (Responder* next = nextResponder())
        next->touchesCancelled(touches);
}

Responder* Responder::firstResponder()
{
    return gFirstResponder;
}

bool Responder::becomeFirstResponder()
{
    if (gFirstResponder == this)
        return true;
    if (!canBecomeFirstResponder())
        return false;
    // The current holder must let go first; if it refuses, focus stays where it was and this call
    // fails.
    if (gFirstResponder && !gFirstResponder->resignFirstResponder())
        return false;
    gFirstResponder = this;
    return true;
}

bool Responder::resignFirstResponder()
{
    // A responder that does not hold focus has nothing to resign, so it succeeds.
    if (gFirstResponder != this)
        return true;
    if (!canResignFirstResponder())
        return false;
    gFirstResponder = nullptr;
    return true;
}
