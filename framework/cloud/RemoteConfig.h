#pragma once
// The cloud remote-configuration client: default values from a property list, values fetched
// from the configured HTTPS URL (a JSON object of string values), and the activated values kept
// in the user's data folder so that the next run starts from them. Main thread; the transfer
// runs on a worker, and everything it brings is applied and reported on the main run loop.

#include "QVExport.h"
#include "cloud/CloudApp.h"
#include "cloud/RemoteConfigValue.h"

#include "LMObject.h"
#include "foundation/PropertyValue.h"
#include "net/HTTPTransfer.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

struct RemoteConfigSettings {
    // Seconds a successful fetch is reused before the next one goes to the network.
    double minimumFetchInterval = 43200;
    double fetchTimeout = 60;
};

enum class RemoteConfigFetchAndActivateStatus { SuccessFetchedFromRemote, SuccessUsingPreFetchedData, Error };

class QV_EXPORT RemoteConfig : public LMObject {
public:
    using Completion = std::function<void(RemoteConfigFetchAndActivateStatus status, const std::string& error)>;

    // The shared client, made on first use from CloudApp's options; null before CloudApp is
    // configured.
    static LMRef<RemoteConfig> remoteConfig();
    // Forgets the shared client, as in a new process (tests).
    static void purgeShared();

    const RemoteConfigSettings& configSettings() const { return settings_; }
    void setConfigSettings(const RemoteConfigSettings& settings) { settings_ = settings; }

    // Defaults from the property list "name.plist": the host's bundle first, then the
    // framework's. Values are kept as their text; a missing or malformed list keeps no defaults
    // and is logged.
    void setDefaultsFromPlistFileName(const std::string& name);
    void setDefaults(const PropertyValue::Dictionary& defaults);

    // The last activated fetched value, else the default, else an empty static value.
    RemoteConfigValue configValueForKey(const std::string& key) const;

    // Fetches (unless the last successful fetch is younger than the minimum interval) and
    // activates what arrived. `completion` runs once, on the main run loop, never inside this
    // call. A failed fetch keeps the active values.
    void fetchAndActivate(Completion completion);

    // The file the activated values are kept in.
    static std::string storePath();

    static constexpr const char* kStoreFileName = "RemoteConfig.plist";
    static constexpr std::size_t kMaxReplyBytes = 1024 * 1024;

protected:
    explicit RemoteConfig(CloudOptions options);
    ~RemoteConfig() override;

private:
    void loadStore();
    void saveStore() const;
    void finishFetch(uint64_t fetch, const HTTPReply& reply);
    bool activate(const HTTPReply& reply, std::string& error);

    CloudOptions options_;
    RemoteConfigSettings settings_;
    std::map<std::string, std::string> defaults_;
    std::map<std::string, std::string> active_;
    double lastFetchTime_ = 0;  // seconds since 1970 of the last successful fetch
    // A fetch whose completion has not run; its task calls back into the client, so the client
    // holds it and ends it.
    struct Fetch {
        Completion completion;
        std::unique_ptr<HTTPTask> task;
    };
    std::map<uint64_t, Fetch> fetches_;
    uint64_t nextFetch_ = 0;
};
