#pragma once
// A desktop of the test's own: XDG config and data folders in a scratch folder (so the machine's
// own programs never count), `.desktop` entries written into them, and handler programs that are
// small scripts recording their arguments, one per line, into a file.

#include "HangLimit.h"
#include "ScopedEnvironment.h"
#include "TempFolder.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

class DesktopFixture {
public:
    DesktopFixture()
    {
        environment_.set("XDG_CONFIG_HOME", folder_.file("config").c_str());
        environment_.set("XDG_CONFIG_DIRS", folder_.file("etc-xdg").c_str());
        environment_.set("XDG_DATA_HOME", folder_.file("data").c_str());
        environment_.set("XDG_DATA_DIRS", (folder_.file("usr-share") + ":" + folder_.file("usr-local-share")).c_str());
    }

    // The user's applications folder, and the first system one.
    std::string userApplications() const { return folder_.file("data/applications"); }
    std::string systemApplications() const { return folder_.file("usr-share/applications"); }

    // A `.desktop` entry at `folder`/`id` with these lines after "[Desktop Entry]".
    void writeEntry(const std::string& folder, const std::string& id, const std::string& lines) const
    {
        write(folder + "/" + id, "[Desktop Entry]\n" + lines);
    }

    // An application that records its arguments into recordFile(name) and declares `mimeTypes`
    // ("a/b;c/d;"), with the Exec line `execArguments` after the script's path.
    void addRecordingHandler(const std::string& folder, const std::string& name, const std::string& mimeTypes,
                             const std::string& execArguments = "%f") const
    {
        const std::string script = folder_.file("bin/" + name);
        folder_.writeExecutable("bin/" + name,
                                "#!/bin/sh\nPATH=/usr/bin:/bin\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" +
                                    recordFile(name) + ".part'\nmv '" + recordFile(name) + ".part' '" +
                                    recordFile(name) + "'\n");
        writeEntry(folder, name + ".desktop",
                   "Type=Application\nName=" + name + "\nExec=" + script + " " + execArguments + "\nMimeType=" + mimeTypes + "\n");
    }

    std::string recordFile(const std::string& name) const { return folder_.file("record-" + name); }

    // What the handler recorded, waiting up to the hang limit for it to run; "" when it never did.
    std::string waitForRecord(const std::string& name) const
    {
        const auto deadline = std::chrono::steady_clock::now() + kHangLimit;
        while (!std::filesystem::exists(recordFile(name)) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return folder_.read("record-" + name);
    }

    // Writes any file of the tree, e.g. "config/mimeapps.list".
    void write(const std::string& path, const std::string& text) const
    {
        folder_.write(path.rfind(folder_.path(), 0) == 0 ? path.substr(folder_.path().size() + 1) : path, text);
    }

    const TempFolder& folder() const { return folder_; }

private:
    TempFolder folder_;
    ScopedEnvironment environment_;
};
