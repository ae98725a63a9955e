/*
 * Holds one process-wide set of CloudOptions behind gMutex. The first configure call stores them,
 * and later calls only log; options hands out a copy, and reset clears the set so configure can
 * count again. defaultOptions builds the set from the framework bundle's Info.plist, then lets the
 * environment variable override it.
 */
#include "cloud/CloudApp.h"

#include "FrameworkBundle.h"

#include "Log.h"
#include "LMMutex.h"

#include <cstdlib>
#include <optional>

namespace {

LMMutex gMutex;
std::optional<CloudOptions> gOptions LM_GUARDED_BY(gMutex);

CloudOptions defaultOptions()
{
    CloudOptions options;
    // Without a framework bundle or its key, the URL stays empty unless the environment sets it.
    if (std::optional<Bundle> bundle = FrameworkBundle::find()) {
        const PropertyValue::Dictionary& info = bundle->infoDictionary();
        if (auto url = info.find("RemoteConfigURL"); url != info.end())
            options.remoteConfigURL = url->second.stringValue();
    }
    // A variable that is set but empty also overrides, leaving an empty URL, which means no fetch.
    if (const char* configured = std::getenv("GRAFONA_REMOTE_CONFIG_URL"))
        options.remoteConfigURL = configured;
    return options;
}

}  // namespace

void CloudApp::configure()
{
    configure(defaultOptions());
}

void CloudApp::configure(const CloudOptions& options)
{
    LMLockGuard lock(gMutex);
    // A second call leaves the first options in force.
    if (gOptions) {
        lmLog("CloudApp: already configured");
        return;
    }
    gOptions = options;
}

bool CloudApp::isConfigured()
{
    LMLockGuard lock(gMutex);
    return gOptions.has_value();
}

CloudOptions CloudApp::options()
{
    LMLockGuard lock(gMutex);
    // Before configure, this gives default-constructed options.
    return gOptions.value_or(CloudOptions{});
}

void CloudApp::reset()
{
    LMLockGuard lock(gMutex);
    gOptions.reset();
}
