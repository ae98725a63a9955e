/*
 * Keeps the process's one Application in a file-local LMSingleton, made by the adopting factory on
 * first request.
 */
#include "Application.h"

#include "LMSingleton.h"

namespace {

constinit LMSingleton<Application> gShared;

} // namespace

Application& Application::sharedApplication()
{
    return *gShared.instance([] { return LMRef<Application>::adopt(new Application); });
}

Application::Application()
{
    gShared.refuseSecond();
}
