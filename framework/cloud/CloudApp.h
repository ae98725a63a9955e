#pragma once
// The cloud app-services client's one configure call, and the options its services read.

#include "QVExport.h"

#include <string>

struct CloudOptions {
    // Where the remote configuration is fetched from (an HTTPS URL answering a JSON object of
    // string values); empty means no fetch.
    std::string remoteConfigURL;
    // PEM certificates the configuration server must chain to, in place of the system's store;
    // empty means the system's store.
    std::string certificateAuthorities;
};

class QV_EXPORT CloudApp {
public:
    // Configures from the framework bundle's Info.plist ("RemoteConfigURL"), which
    // $GRAFONA_REMOTE_CONFIG_URL overrides. Only the first configure call of a process counts.
    static void configure();
    static void configure(const CloudOptions& options);

    static bool isConfigured();
    // The options in force (empty ones before configure).
    static CloudOptions options();

    // Forgets the configuration, as in a new process (tests).
    static void reset();
};
