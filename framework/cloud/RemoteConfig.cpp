/*
 * A remote configuration client, shared across the process once CloudApp is configured. Lookups
 * check the activated remote values first and the defaults after. fetchAndActivate either answers
 * at once from the throttle or starts an HTTPTask kept in fetches_ under a new number. finishFetch
 * takes that entry out and calls activate, which replaces the active values and saves them with
 * the fetch time. The constructor reads that store back through loadStore, so values and throttle
 * survive restarts.
 */
#include "cloud/RemoteConfig.h"

#include "FrameworkBundle.h"
#include "cloud/RemoteConfigReply.h"

#include "LMSingleton.h"
#include "Log.h"
#include "foundation/Bundle.h"
#include "foundation/FileSystem.h"
#include "foundation/PropertyList.h"
#include "foundation/RunLoop.h"
#include "foundation/StoredPropertyList.h"
#include "foundation/WallClock.h"

#include <chrono>

namespace {

constinit LMSingleton<RemoteConfig> gShared;

constexpr const char* kActivatedKey = "activated";
constexpr const char* kLastFetchTimeKey = "lastFetchTime";

std::string plistPath(const std::string& name)
{
    // The main bundle is searched first and the framework bundle second; the result is empty when
    // neither has the list.
    std::string path = Bundle::mainBundle().pathForResource(name, "plist");
    if (path.empty()) {
        if (std::optional<Bundle> framework = FrameworkBundle::find())
            path = framework->pathForResource(name, "plist");
    }
    return path;
}

void post(const RemoteConfig::Completion& completion, RemoteConfigFetchAndActivateStatus status, std::string error)
{
    // The completion and error are copied into the posted task, so the answer arrives later on the
    // main loop and never inside the caller's call.
    RunLoop::main()->post([completion, status, error = std::move(error)] { completion(status, error); });
}

}  // namespace

LMRef<RemoteConfig> RemoteConfig::remoteConfig()
{
    // Before CloudApp::configure there is no client, and callers get null.
    if (!CloudApp::isConfigured())
        return nullptr;
    // The client is built only when gShared holds none, using the options configured at that
    // moment.
    return gShared.retained([] { return LMRef<RemoteConfig>::adopt(new RemoteConfig(CloudApp::options())); });
}

void RemoteConfig::purgeShared()
{
    gShared.purge();
}

std::string RemoteConfig::storePath()
{
    return userDataDirectory() + "/" + kStoreFileName;
}

RemoteConfig::RemoteConfig(CloudOptions options) : options_(std::move(options))
{
    gShared.refuseSecond();
    loadStore();
}

// A fetch under way still reports once: its transfer ends with the client, unheard.
RemoteConfig::~RemoteConfig()
{
    // Each fetch still pending reports Error, posted because this client is going away.
    for (const auto& [number, fetch] : fetches_)
        post(fetch.completion, RemoteConfigFetchAndActivateStatus::Error, "the client has ended");
}

void RemoteConfig::setDefaultsFromPlistFileName(const std::string& name)
{
    const std::string path = plistPath(name);
    if (path.empty()) {
        lmLog("RemoteConfig: no defaults list %s.plist", name.c_str());
        return;
    }
    std::string reason;
    std::optional<PropertyValue> list = readPropertyListFile(path, &reason);
    // A missing, unreadable or non-dictionary list is logged, and the current defaults stay as
    // they were.
    if (!list || !list->dictionary()) {
        lmLog("RemoteConfig: ignoring the defaults list %s: %s", lmLoggablePath(path).c_str(), list ? "not a dictionary" : reason.c_str());
        return;
    }
    setDefaults(*list->dictionary());
}

void RemoteConfig::setDefaults(const PropertyValue::Dictionary& defaults)
{
    // New defaults replace the old ones entirely, each value stored as its string form.
    defaults_.clear();
    for (const auto& [key, value] : defaults)
        defaults_[key] = value.stringValue();
}

RemoteConfigValue RemoteConfig::configValueForKey(const std::string& key) const
{
    // A remote value wins over a default for the same key; a key in neither gives a
    // default-constructed value.
    if (auto found = active_.find(key); found != active_.end())
        return {found->second, RemoteConfigSource::Remote};
    if (auto found = defaults_.find(key); found != defaults_.end())
        return {found->second, RemoteConfigSource::Default};
    return {};
}

void RemoteConfig::fetchAndActivate(Completion completion)
{
    if (options_.remoteConfigURL.empty()) {
        post(completion, RemoteConfigFetchAndActivateStatus::Error, "no configuration URL");
        return;
    }
    // A fetch time in the future (a clock set back, a damaged store) holds no fetch back.
    const double sinceLastFetch = WallClock::date() - lastFetchTime_;
    // lastFetchTime_ 0 means never fetched. Example: interval 3600 and a fetch 100 s ago answer
    // with pre-fetched data and make no request.
    if (lastFetchTime_ > 0 && sinceLastFetch >= 0 && sinceLastFetch < settings_.minimumFetchInterval) {
        post(completion, RemoteConfigFetchAndActivateStatus::SuccessUsingPreFetchedData, "");
        return;
    }
    HTTPRequest request;
    request.url = options_.remoteConfigURL;
    request.timeoutSeconds = settings_.fetchTimeout;
    request.maxReplyBytes = kMaxReplyBytes;
    request.certificateAuthorities = options_.certificateAuthorities;
    // Numbers start at 1 and are never reused, so overlapping fetches each keep their own entry.
    const uint64_t number = ++nextFetch_;
    // The entry exists before the task is built, because finishFetch looks it up by number.
    Fetch& fetch = fetches_[number];
    fetch.completion = std::move(completion);
    fetch.task = std::make_unique<HTTPTask>(std::move(request),
                                            [this, number](const HTTPReply& reply) { finishFetch(number, reply); });
}

void RemoteConfig::finishFetch(uint64_t fetch, const HTTPReply& reply)
{
    // The entry is removed before the completion runs, so the destructor does not report it again
    // and the completion may start a new fetch.
    const auto found = fetches_.find(fetch);
    const Completion completion = std::move(found->second.completion);
    fetches_.erase(found);
    std::string error;
    // A failure returns the error text both to the log and to the completion.
    if (!activate(reply, error)) {
        lmLog("RemoteConfig: fetch failed: %s", lmLoggable(error).c_str());
        completion(RemoteConfigFetchAndActivateStatus::Error, error);
        return;
    }
    completion(RemoteConfigFetchAndActivateStatus::SuccessFetchedFromRemote, "");
}

bool RemoteConfig::activate(const HTTPReply& reply, std::string& error)
{
    // Every failure returns before active_ or lastFetchTime_ changes, so a failed fetch neither
    // drops values nor restarts the throttle.
    if (!reply.succeeded()) {
        error = reply.error;
        return false;
    }
    if (reply.statusCode != 200) {
        error = "HTTP status " + std::to_string(reply.statusCode);
        return false;
    }
    std::map<std::string, std::string> values;
    if (!parseRemoteConfigReply(reply.body, values, error))
        return false;
    // The reply replaces the whole map: keys missing from it no longer answer as remote.
    active_ = std::move(values);
    lastFetchTime_ = WallClock::date();
    saveStore();
    return true;
}

void RemoteConfig::loadStore()
{
    // With no store file, the client starts with no active values and fetch time 0.
    std::optional<PropertyValue::Dictionary> entries = loadStoredDictionary(storePath(), "RemoteConfig");
    if (!entries)
        return;
    const PropertyValue store(std::move(*entries));
    const PropertyValue* activated = store.find(kActivatedKey);
    if (!activated)
        return;
    // The fetch time tells how old the activated values are: without them nothing was fetched
    // that could be used, and the next fetch goes to the network.
    if (!activated->dictionary()) {
        lmLog("RemoteConfig: %s: %s is not a dictionary; ignoring it", lmLoggablePath(storePath()).c_str(), kActivatedKey);
        return;
    }
    for (const auto& [key, value] : *activated->dictionary())
        active_[key] = value.stringValue();
    // The fetch time is restored only together with a usable activated dictionary.
    if (const PropertyValue* fetched = store.find(kLastFetchTimeKey))
        lastFetchTime_ = fetched->doubleValue();
}

void RemoteConfig::saveStore() const
{
    PropertyValue::Dictionary activated;
    for (const auto& [key, value] : active_)
        activated[key] = value;
    // The store keeps the active values and the fetch time side by side, under the keys loadStore
    // reads.
    const PropertyValue store(PropertyValue::Dictionary{{kActivatedKey, activated}, {kLastFetchTimeKey, lastFetchTime_}});
    // The data directory is created before writing; either failure only logs, and the values stay
    // active in memory.
    if (!makeDirectories(userDataDirectory()) || !writePropertyListFile(store, storePath()))
        lmLog("RemoteConfig: could not keep the fetched values for the next run");
}
