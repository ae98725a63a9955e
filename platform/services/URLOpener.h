#pragma once
// Hands URLs to other programs. Only http, https, mailto and the schemes registered here pass.
// In the windowed program an accepted URL goes to `xdg-open` as one element of an argument
// vector, never through a shell; headless it is only recorded, so tests and batch runs start
// nothing. Main thread.

#include <functional>
#include <set>
#include <string>
#include <vector>

class URLOpener {
public:
    // Starts a program with this argument vector (argv[0] is looked up in PATH) without waiting
    // for it; answers whether it started. Tests replace it.
    using Launcher = std::function<bool(const std::vector<std::string>& argv)>;

    URLOpener();

    // Set by the program when it shows a window: only then are URLs handed to `xdg-open`.
    bool isWindowed() const { return windowed_; }
    void setWindowed(bool windowed) { windowed_ = windowed; }

    // Adds a scheme that some installed program takes (case does not matter).
    void registerScheme(const std::string& scheme);

    // Whether `url` has an accepted scheme and holds no white space or control characters.
    bool canOpenURL(const std::string& url) const;
    // Records and, when windowed, launches `xdg-open url`. Answers false, with a log line, for a
    // URL that cannot be opened or a launch that failed.
    bool openURL(const std::string& url);

    // Every URL that `openURL` accepted, in order.
    const std::vector<std::string>& openedURLs() const { return opened_; }

    void setLauncher(Launcher launcher) { launcher_ = std::move(launcher); }

    // Runs argv[0] (looked up in PATH) with posix_spawn, without a shell; a thread of its own
    // reaps the child. The default launcher.
    static bool spawnDetached(const std::vector<std::string>& argv);

private:
    bool windowed_ = false;
    std::set<std::string> schemes_;
    std::vector<std::string> opened_;
    Launcher launcher_;
};
