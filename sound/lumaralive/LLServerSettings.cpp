#include "lumaralive/LLServerSettings.h"

#include <mutex>

namespace {

std::mutex settingsMutex;
std::string serverURLSetting;
std::size_t maxReplySetting = LLServerSettings::kDefaultMaxReplyBytes;
double requestTimeoutSetting = LLServerSettings::kDefaultRequestTimeoutSeconds;
std::string certificateAuthoritiesSetting;

}  // namespace

std::string LLServerSettings::serverURL()
{
    std::lock_guard lock(settingsMutex);
    return serverURLSetting;
}

void LLServerSettings::setServerURL(std::string url)
{
    std::lock_guard lock(settingsMutex);
    serverURLSetting = std::move(url);
}

std::size_t LLServerSettings::maxReplyBytes()
{
    std::lock_guard lock(settingsMutex);
    return maxReplySetting;
}

void LLServerSettings::setMaxReplyBytes(std::size_t bytes)
{
    std::lock_guard lock(settingsMutex);
    maxReplySetting = bytes;
}

double LLServerSettings::requestTimeoutSeconds()
{
    std::lock_guard lock(settingsMutex);
    return requestTimeoutSetting;
}

void LLServerSettings::setRequestTimeoutSeconds(double seconds)
{
    std::lock_guard lock(settingsMutex);
    requestTimeoutSetting = seconds;
}

std::string LLServerSettings::certificateAuthorities()
{
    std::lock_guard lock(settingsMutex);
    return certificateAuthoritiesSetting;
}

void LLServerSettings::setCertificateAuthorities(std::string pem)
{
    std::lock_guard lock(settingsMutex);
    certificateAuthoritiesSetting = std::move(pem);
}

std::string LLServerSettings::urlForPath(const std::string& path)
{
    std::string base = serverURL();
    if (base.empty())
        return base;
    if (base.back() != '/')
        base += '/';
    return base + path;
}
