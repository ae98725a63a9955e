/*
 * Builds and presents framework screens by C-string names. It logs the storyboard name when the
 * bundle is missing, and passes the error text through lmLoggable with kLoggedPathCharacters
 * before logging it.
 */
#include "FrameworkScreens.h"

#include "FrameworkBundle.h"

#include "Log.h"
#include "ui/LayoutFile.h"
#include "ui/ViewController.h"

LMRef<ViewController> instantiateFrameworkScene(const char* storyboard, const char* scene)
{
    const std::optional<Bundle> bundle = FrameworkBundle::find();
    if (!bundle) {
        lmLog("QVPlovioFramework: no resource folder for the storyboard %s", storyboard);
        return nullptr;
    }
    std::string error;
    LMRef<LayoutFile> file = LayoutFile::layoutNamed(storyboard, *bundle, &error);
    // The scene lookup runs only when the file loaded; otherwise the error from layoutNamed is the
    // one logged.
    LMRef<ViewController> screen = file ? file->instantiateViewController(scene, &error) : nullptr;
    if (!screen)
        lmLog("QVPlovioFramework: %s", lmLoggable(error, kLoggedPathCharacters).c_str());
    return screen;
}

bool presentFrameworkScene(const char* storyboard, const char* scene, ViewController* presenter)
{
    if (!presenter) {
        lmLog("QVPlovioFramework: no screen to present %s on", scene);
        return false;
    }
    LMRef<ViewController> screen = instantiateFrameworkScene(storyboard, scene);
    if (screen)
        presenter->presentViewController(screen.get(), true);
    // True exactly when a screen was made, which is also the only case in which it was presented.
    return static_cast<bool>(screen);
}
