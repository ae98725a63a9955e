#pragma once
// The process's one handler of the errors the X server answers requests with (Xlib keeps one for
// the whole process). Xlib's own ends the process at the first, so that a request about a window
// that went away or was unmapped meanwhile (a race no client can rule out) would end the program
// and lose its data. This one logs each error with a "X:" tag and carries on. Code that expects
// an error from a request of its own watches for it with XErrorWatch instead of replacing the
// handler. (A lost connection is another handler's matter.)

struct _XDisplay;

// Makes the handler the process's. Called before SDL starts its video: SDL's own handler passes
// each error on to the one it found there, and puts that one back when its video ends.
void installXErrorHandler();

// While alive, errors answering the requests sent on `display` from its making on, read on the
// making thread, are noted here instead of logged. Watches nest; the innermost takes an error.
class XErrorWatch {
public:
    explicit XErrorWatch(_XDisplay* display);
    ~XErrorWatch();
    XErrorWatch(const XErrorWatch&) = delete;
    XErrorWatch& operator=(const XErrorWatch&) = delete;

    // Whether an error came so far. Errors arrive as the connection is read: XSync first.
    bool caught() const { return caught_; }

private:
    friend struct XErrorReceiver;  // the handler itself

    _XDisplay* display_;
    unsigned long firstRequest_;
    XErrorWatch* outer_;
    bool caught_ = false;
};
