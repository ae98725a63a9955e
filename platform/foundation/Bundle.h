#pragma once
// A folder of read-only resources: the application's (the main bundle) or the framework's.

#include "PropertyValue.h"

#include <optional>
#include <string>

class Bundle {
public:
    // The application's resources: $GRAFONA_RESOURCES if set, else the "resources" folder beside
    // the executable or one level up from it, else the source tree's "resources" folder.
    static const Bundle& mainBundle();
    // Looks the main bundle's folder up again (tests change $GRAFONA_RESOURCES).
    static void resetMainBundle();

    // A bundle rooted at an existing folder; nothing when it is not one.
    static std::optional<Bundle> bundleWithPath(const std::string& path);

    // Absolute path of the root folder.
    const std::string& resourcePath() const { return root_; }
    // "BundleIdentifier" of the root's "Info.plist"; "" when there is none.
    const std::string& bundleIdentifier() const { return identifier_; }
    // The root's "Info.plist" (an empty dictionary when it is missing or malformed).
    const PropertyValue::Dictionary& infoDictionary() const { return info_; }

    // Path of the existing file "name.type" (just "name" when `type` is empty) in the root or in
    // its sub-folder `directory`; "" when missing. Names and folders from outside cannot leave the
    // root: absolute paths and ".." components answer "".
    std::string pathForResource(const std::string& name, const std::string& type) const;
    std::string pathForResource(const std::string& name, const std::string& type, const std::string& directory) const;
    // The same for a picture: at the root, else in the "images" folder where the application's
    // bundle keeps its pictures.
    std::string pathForImage(const std::string& name, const std::string& type) const;

    static constexpr const char* kInfoFileName = "Info.plist";

private:
    explicit Bundle(std::string root);

    std::string root_;
    std::string identifier_;
    PropertyValue::Dictionary info_;
};
