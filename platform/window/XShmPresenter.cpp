/*
 * Shows pixels through a shared-memory XImage on a connection of its own. create opens that
 * connection, makes and attaches the image, and gives up with a log line at any failure. present
 * first waits for the previous put's completion event, then puts and only flushes. The destructor
 * waits too, so the server is done reading before the memory goes.
 */
#include "XShmPresenter.h"

#include "XErrors.h"

#include "Log.h"

#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

namespace {

// A visual whose 32-bit pixels lie in memory as blue, green, red, unused.
bool isBlueGreenRedVisual(const XWindowAttributes& attributes, const XImage& image)
{
    // With 32 bits, low byte first and these masks, each pixel's bytes are blue, green, red and
    // one unused.
    const Visual* visual = attributes.visual;
    return image.bits_per_pixel == 32 && image.byte_order == LSBFirst && visual->red_mask == 0xff0000
        && visual->green_mask == 0xff00 && visual->blue_mask == 0xff;
}

} // namespace

struct XShmPresenter::Connection {
    Display* display = nullptr;
    Window window = 0;
    GC gc = nullptr;
    XImage* image = nullptr;
    XShmSegmentInfo segment{};
    bool attached = false;
    int completionEvent = 0;
    int width = 0;

    // Teardown runs in reverse: detach before unmapping, and the display is closed last because
    // the image and GC belong to it.
    ~Connection()
    {
        if (attached)
            XShmDetach(display, &segment);
        if (image) {
            image->data = nullptr;  // the segment is not the image's to free
            XDestroyImage(image);
        }
        if (segment.shmaddr)
            shmdt(segment.shmaddr);
        if (gc)
            XFreeGC(display, gc);
        if (display)
            XCloseDisplay(display);
    }

    bool createImage(int pixelWidth, int height)
    {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display, window, &attributes))
            return false;
        image = XShmCreateImage(display, attributes.visual, static_cast<unsigned>(attributes.depth), ZPixmap, nullptr,
                                &segment, static_cast<unsigned>(pixelWidth), static_cast<unsigned>(height));
        // A row must be exactly width times 4 bytes, as pixels() promises rows with no padding.
        // Whatever was made before a failure is freed by the destructor.
        if (!image || !isBlueGreenRedVisual(attributes, *image) || image->bytes_per_line != pixelWidth * 4)
            return false;
        segment.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * height, IPC_CREAT | 0600);
        if (segment.shmid < 0)
            return false;
        void* memory = shmat(segment.shmid, nullptr, 0);
        // Marked for removal now: it goes when both sides have let go, even after a crash.
        shmctl(segment.shmid, IPC_RMID, nullptr);
        if (memory == reinterpret_cast<void*>(-1))
            return false;
        segment.shmaddr = image->data = static_cast<char*>(memory);
        segment.readOnly = False;
        width = pixelWidth;
        return true;
    }

    // A server that cannot reach our memory (a remote one) refuses the attach.
    bool attach()
    {
        // The watch starts before the attach so its first request covers it. XSync makes any
        // refusal arrive while the watch lives.
        const XErrorWatch refusal(display);
        attached = XShmAttach(display, &segment);
        XSync(display, False);
        attached = attached && !refusal.caught();
        return attached;
    }
};

std::unique_ptr<XShmPresenter> XShmPresenter::create(SDL_Window* window, int width, int height)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
        lmLog("Window: not an X11 window, no shared-memory picture");
        return nullptr;
    }
    auto connection = std::make_unique<Connection>();
    // A second connection to the same server that SDL's display names.
    connection->display = XOpenDisplay(DisplayString(info.info.x11.display));
    connection->window = info.info.x11.window;
    if (!connection->display || !XShmQueryExtension(connection->display)) {
        lmLog("Window: the X server offers no shared memory");
        return nullptr;
    }
    // On failure the returned null drops the connection, which closes its display.
    if (!connection->createImage(width, height) || !connection->attach()) {
        lmLog("Window: no shared-memory picture of %dx%d pixels the X server can read", width, height);
        return nullptr;
    }
    connection->gc = XCreateGC(connection->display, connection->window, 0, nullptr);
    // The put's completion event has this type, and waitForServer matches on it.
    connection->completionEvent = XShmGetEventBase(connection->display) + ShmCompletion;
    return std::unique_ptr<XShmPresenter>(new XShmPresenter(std::move(connection)));
}

XShmPresenter::XShmPresenter(std::unique_ptr<Connection> connection) : connection_(std::move(connection)) {}

XShmPresenter::~XShmPresenter()
{
    waitForServer();
}

uint8_t* XShmPresenter::pixels() const
{
    return reinterpret_cast<uint8_t*>(connection_->segment.shmaddr);
}

void XShmPresenter::waitForServer()
{
    if (!putPending_)
        return;
    XEvent event;
    // Blocks until the completion event is in this connection's queue, comparing each event's type
    // with the one passed through the pointer.
    XIfEvent(
        connection_->display, &event,
        [](Display*, XEvent* candidate, XPointer type) -> Bool {
            return candidate->type == *reinterpret_cast<int*>(type) ? True : False;
        },
        reinterpret_cast<XPointer>(&connection_->completionEvent));
    putPending_ = false;
}

void XShmPresenter::present(int x0, int y0, int x1, int y1)
{
    waitForServer();
    Connection& c = *connection_;
    // True asks the server for a completion event once it has read the picture.
    XShmPutImage(c.display, c.window, c.gc, c.image, x0, y0, x0, y0, static_cast<unsigned>(x1 - x0),
                 static_cast<unsigned>(y1 - y0), True);
    XFlush(c.display);
    putPending_ = true;
}
