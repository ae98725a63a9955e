// The files the program keeps and reads back at the next start, from arbitrary bytes: the user
// defaults ("Preferences.plist") and the activated remote configuration ("RemoteConfig.plist").
// A store takes what the list holds, key by key; a user defaults file it cannot use is moved
// aside, never read in part; every key reads every way without harm.
#include "FuzzSupport.h"
#include "SameValue.h"

#include "cloud/CloudApp.h"
#include "cloud/RemoteConfig.h"

#include "foundation/PropertyList.h"
#include "foundation/UserDefaults.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// The user data folder of this run, emptied before every input.
const std::string& dataFolder()
{
    static const std::string folder = [] {
        const std::string path = fuzz::scratchPath("data");
        setenv("GRAFONA_DATA_DIR", path.c_str(), 1);
        CloudApp::configure(CloudOptions{});
        return path;
    }();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

void readEveryWay(const UserDefaults& defaults, const std::string& key)
{
    (void)defaults.boolForKey(key);
    (void)defaults.integerForKey(key);
    (void)defaults.floatForKey(key);
    (void)defaults.doubleForKey(key);
    (void)defaults.stringForKey(key);
}

void checkUserDefaults(const std::string& folder, const uint8_t* data, size_t size, const std::optional<PropertyValue>& list)
{
    const std::string path = folder + "/" + UserDefaults::kFileName;
    fuzz::writeFile(path, data, size);
    UserDefaults::resetStandardUserDefaults(folder);
    const LMRef<UserDefaults> defaults = UserDefaults::standardUserDefaults();
    if (!list || !list->dictionary()) {
        if (std::filesystem::exists(path))
            fuzz::fail("an unusable user defaults file was left in place");
        return;
    }
    for (const auto& [key, value] : *list->dictionary()) {
        const std::optional<PropertyValue> read = defaults->objectForKey(key);
        if (!read || !fuzz::sameValue(*read, value))
            fuzz::fail("a stored user default reads back different");
        readEveryWay(*defaults, key);
    }
}

void checkRemoteConfigStore(const uint8_t* data, size_t size, const std::optional<PropertyValue>& list)
{
    fuzz::writeFile(RemoteConfig::storePath(), data, size);
    RemoteConfig::purgeShared();
    const LMRef<RemoteConfig> config = RemoteConfig::remoteConfig();
    const PropertyValue* activated = list ? list->find("activated") : nullptr;
    if (!activated || !activated->dictionary())
        return;
    for (const auto& [key, value] : *activated->dictionary()) {
        const RemoteConfigValue read = config->configValueForKey(key);
        if (read.source() != RemoteConfigSource::Remote)
            fuzz::fail("a stored configuration value was lost");
        (void)read.boolValue();
        (void)read.numberValue();
        (void)read.listValue();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::silenceLogs();
    const std::string& folder = dataFolder();
    const std::optional<PropertyValue> list = parsePropertyList(std::string_view(reinterpret_cast<const char*>(data), size));
    checkUserDefaults(folder, data, size, list);
    checkRemoteConfigStore(data, size, list);
    return 0;
}
