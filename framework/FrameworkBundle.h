#pragma once
// The framework's own resource folder: "QVPlovioFramework.resources" beside the shared library
// (or $GRAFONA_FRAMEWORK_RESOURCES), accepted only when its Info.plist names the framework's
// bundle identifier, so a stray folder of that name is not taken for it.

#include "foundation/Bundle.h"

#include <optional>

class FrameworkBundle {
public:
    // Looked up on every call; nothing when the folder is missing or is not the framework's.
    static std::optional<Bundle> find();

    static constexpr const char* kIdentifier = "net.plovio.QVPlovioFramework";
    static constexpr const char* kFolderName = "QVPlovioFramework.resources";
};
