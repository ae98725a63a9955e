#pragma once
// What the program was asked to do when it started: the device it stands in for, where it shows
// itself, the photo library's folder, the photo, effect and paper of the headless road, and the two
// seams the rest of the application plugs into (the scene the launch runs, the headless road).

#include "foundation/DeviceProfile.h"
#include "scene/SketchSceneHost.h"
#include "scenes/LMScene.h"

#include <functional>
#include <optional>
#include <string>

// Where the program shows itself; Automatic opens a window when a display server answers.
enum class DisplayMode { Automatic, Window, Headless };

struct LaunchOptions {
    // Unset: the device class of $GRAFONA_DEVICE (see DeviceProfile).
    std::optional<DeviceClass> device;
    DisplayMode display = DisplayMode::Automatic;
    // The photo library's folder, which the picker shows and saving writes to; empty means the
    // user's pictures folder.
    std::string picturesFolder;

    // --- The headless road of one use -------------------------------------------------------------
    // The photo to sketch; empty means the bundle's default photo.
    std::string photo;
    // The sketch effect, 0 to 6.
    int effect = 0;
    // The paper number: 1 to 20 or 22 for no paper, as the paper chooser offers them; unset keeps the scene's.
    std::optional<int> paper;

    // The scene the launch runs, made for the application that hosts it; unset runs an empty scene.
    std::function<LMRef<LMScene>(SketchSceneHost&)> sceneFactory;
    // Run on the launched application when there is no window; answers the program's exit status.
    std::function<int(const LaunchOptions&)> headlessRoad;

    static constexpr int kEffectCount = 7;
    static constexpr int kPaperCount = 20;
    static constexpr int kNoPaper = 22;
};
