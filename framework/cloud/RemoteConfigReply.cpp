#include "cloud/RemoteConfigReply.h"

#include "Log.h"

#include <nlohmann/json.hpp>

bool parseRemoteConfigReply(const std::string& body, std::map<std::string, std::string>& values, std::string& error)
{
    const nlohmann::json document = nlohmann::json::parse(body, nullptr, false);
    if (!document.is_object()) {
        error = "the reply is not a JSON object";
        return false;
    }
    for (const auto& [key, value] : document.items()) {
        if (value.is_string())
            values[key] = value.get<std::string>();
        else
            lmLog("RemoteConfig: skipped %s, which is not a string", key.c_str());
    }
    return true;
}
