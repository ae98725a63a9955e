/*
 * Builds the file name of the next app's icon from the remote launch-app setting. It then looks
 * the icon up in the framework's bundled resources first and falls back to the facade's download.
 */
#include "widget/LaunchAppIcon.h"

#include "PlovioManager.h"
#include "remoteconfig/RemoteConfigManager.h"

#include "ui/ImageNamed.h"

std::string launchAppIconName()
{
    // With no setting this gives "icon_.png".
    return "icon_" + RemoteConfigManager::shared()->configQVWidgetLaunchApp().value_or("") + ".png";
}

LMRef<Image> launchAppIcon(const std::string& iconName)
{
    PlovioManager& manager = *PlovioManager::shared();
    // With no framework bundle, the bundled lookup is skipped and only the download path is asked.
    if (manager.frameworkBundle()) {
        if (LMRef<Image> bundled = imageNamed(iconName, *manager.frameworkBundle()))
            return bundled;
    }
    return manager.downloadMissingAppIcons(iconName);
}
