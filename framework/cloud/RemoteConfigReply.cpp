#include "cloud/RemoteConfigReply.h"

#include "Log.h"

#include <nlohmann/json.hpp>

namespace {

// A reply may skip many entries; the log names the first few and counts the rest.
constexpr size_t kMaxLoggedSkips = 5;

// Why the entry cannot be kept as the server sent it, or null.
const char* refusal(const std::string& key, const nlohmann::json& value)
{
    if (!value.is_string())
        return "is not a string";
    // A NUL would cut the key or the value short where it is stored.
    if (key.find('\0') != std::string::npos || value.get_ref<const std::string&>().find('\0') != std::string::npos)
        return "holds a NUL character";
    return nullptr;
}

} // namespace

bool parseRemoteConfigReply(const std::string& body, std::map<std::string, std::string>& values, std::string& error)
{
    const nlohmann::json document = nlohmann::json::parse(body, nullptr, false);
    if (!document.is_object()) {
        error = "the reply is not a JSON object";
        return false;
    }
    LMLogLimit skipped(kMaxLoggedSkips);
    for (const auto& [key, value] : document.items()) {
        if (const char* why = refusal(key, value)) {
            if (skipped.admit())
                lmLog("RemoteConfig: skipped %s, which %s", lmLoggable(key).c_str(), why);
            continue;
        }
        values[key] = value.get<std::string>();
    }
    if (skipped.exceeded())
        lmLog("RemoteConfig: skipped %zu entries in all", skipped.count());
    return true;
}
