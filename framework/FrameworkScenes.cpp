/*
 * Builds a framework screen from a storyboard in the framework bundle and can present it on a
 * given controller. Every failure returns null or false after one log line, so callers only need
 * to check the result.
 */
#include "FrameworkScenes.h"

#include "FrameworkBundle.h"

#include "Log.h"
#include "ui/LayoutFile.h"
#include "ui/ViewController.h"

LMRef<ViewController> instantiateFrameworkScene(const std::string& storyboard, const std::string& identifier)
{
    std::optional<Bundle> bundle = FrameworkBundle::find();
    if (!bundle) {
        lmLog("Framework: no resources for %s", identifier.c_str());
        return nullptr;
    }
    // Filled by whichever step fails first, the file lookup or the scene lookup, so one log line
    // reports either cause.
    std::string error;
    LMRef<LayoutFile> file = LayoutFile::layoutNamed(storyboard, *bundle, &error);
    LMRef<ViewController> screen = file ? file->instantiateViewController(identifier, &error) : nullptr;
    if (!screen)
        lmLog("Framework: %s", error.c_str());
    return screen;
}

bool presentFrameworkScene(const std::string& storyboard, const std::string& identifier, ViewController* presenter)
{
    // Checked before building the scene, so no screen is made that could not be shown.
    if (!presenter) {
        lmLog("Framework: no screen to present %s on", identifier.c_str());
        return false;
    }
    LMRef<ViewController> screen = instantiateFrameworkScene(storyboard, identifier);
    if (!screen)
        return false;
    presenter->presentViewController(screen.get(), true);
    return true;
}
