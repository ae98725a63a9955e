#pragma once
// Hands URLs to other programs. http, https and mailto pass, the store's own links pass as the
// store's https pages (the browser is the store here), and any other scheme passes when the
// desktop has a program registered for it (see DesktopApplications). In the windowed program an
// accepted URL goes to `xdg-open` as one element of an argument vector, never through a shell,
// and counts as opened only once xdg-open ended well (it ends once it has handed the URL over);
// headless it is only recorded, so tests and batch runs start nothing. Main thread.

#include <functional>
#include <string>
#include <vector>

class URLOpener {
public:
    // Hears on the main run loop whether a started program ended with status 0.
    using ExitHandler = std::function<void(bool succeeded)>;
    // Starts a program with this argument vector (argv[0] is looked up in PATH) without waiting
    // for it and answers whether it started; `exited` then hears how it ended. Tests replace it.
    using Launcher = std::function<bool(const std::vector<std::string>& argv, ExitHandler exited)>;
    // Hears on the main run loop, never inline, whether the URL opened.
    using Completion = std::function<void(bool opened)>;

    URLOpener();

    // Set by the program when it shows a window: only then are URLs handed to `xdg-open`.
    bool isWindowed() const { return windowed_; }
    void setWindowed(bool windowed) { windowed_ = windowed; }

    // Whether `url` has an accepted scheme and holds no white space or control characters.
    bool canOpenURL(const std::string& url) const;
    // Records and, when windowed, launches `xdg-open` with the URL's outside form. `completion`
    // hears false, with a log line, for a URL that cannot be opened, no xdg-open, or an xdg-open
    // that failed (no program took the URL).
    void openURL(const std::string& url, Completion completion = {});

    // The form handed to other programs: "itms-apps://host/path" and "itms://..." become
    // "https://host/path"; other URLs are unchanged.
    static std::string outsideForm(const std::string& url);

    // Every URL that `openURL` handed out, in their outside form, in order.
    const std::vector<std::string>& openedURLs() const { return opened_; }

    void setLauncher(Launcher launcher) { launcher_ = std::move(launcher); }

    // Runs argv[0] (looked up in PATH) with posix_spawn, without a shell, and answers whether it
    // started. The main run loop reaps the child once it ended, without waiting for it, logs a
    // non-zero exit status and tells `exited`. The default launcher.
    static bool spawnDetached(const std::vector<std::string>& argv, ExitHandler exited = {});

private:
    bool windowed_ = false;
    std::vector<std::string> opened_;
    Launcher launcher_;
};
