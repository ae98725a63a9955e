/*
 * Keeps the score clients' settings in process-wide variables behind one mutex, so they may be set
 * and read from any thread. Getters return copies, never references to the guarded values.
 */
#include "lumaralive/LLServerSettings.h"

#include "LMMutex.h"

namespace {

LMMutex settingsMutex;
std::string serverURLSetting LM_GUARDED_BY(settingsMutex);
// Until the host sets otherwise, replies are capped at 1 MiB and requests at 10 seconds.
std::size_t maxReplySetting LM_GUARDED_BY(settingsMutex) = LLServerSettings::kDefaultMaxReplyBytes;
double requestTimeoutSetting LM_GUARDED_BY(settingsMutex) = LLServerSettings::kDefaultRequestTimeoutSeconds;
std::string certificateAuthoritiesSetting LM_GUARDED_BY(settingsMutex);

}  // namespace

std::string LLServerSettings::serverURL()
{
    LMLockGuard lock(settingsMutex);
    return serverURLSetting;
}

void LLServerSettings::setServerURL(std::string url)
{
    LMLockGuard lock(settingsMutex);
    serverURLSetting = std::move(url);
}

std::size_t LLServerSettings::maxReplyBytes()
{
    LMLockGuard lock(settingsMutex);
    return maxReplySetting;
}

void LLServerSettings::setMaxReplyBytes(std::size_t bytes)
{
    LMLockGuard lock(settingsMutex);
    maxReplySetting = bytes;
}

double LLServerSettings::requestTimeoutSeconds()
{
    LMLockGuard lock(settingsMutex);
    return requestTimeoutSetting;
}

void LLServerSettings::setRequestTimeoutSeconds(double seconds)
{
    LMLockGuard lock(settingsMutex);
    requestTimeoutSetting = seconds;
}

std::string LLServerSettings::certificateAuthorities()
{
    LMLockGuard lock(settingsMutex);
    return certificateAuthoritiesSetting;
}

void LLServerSettings::setCertificateAuthorities(std::string pem)
{
    LMLockGuard lock(settingsMutex);
    certificateAuthoritiesSetting = std::move(pem);
}

std::string LLServerSettings::urlForPath(const std::string& path)
{
    std::string base = serverURL();
    // An empty base stays empty, which the clients read as no server; the scheme is checked later,
    // when a connection is made.
    if (base.empty())
        return base;
    if (base.back() != '/')
        base += '/';
    return base + path;
}
