#include "LocalNotificationCenter.h"

#include "LMSingleton.h"
#include "foundation/RunLoop.h"

namespace {

constinit LMSingleton<LocalNotificationCenter> gShared;

} // namespace

LocalNotificationCenter& LocalNotificationCenter::shared()
{
    return *gShared.instance([] { return LMRef<LocalNotificationCenter>::adopt(new LocalNotificationCenter); });
}

LocalNotificationCenter::LocalNotificationCenter()
{
    gShared.refuseSecond();
}

void LocalNotificationCenter::scheduleLocalNotification(const LocalNotification& notification)
{
    state_.scheduled.push_back(notification);
}

void LocalNotificationCenter::decide()
{
    if (state_.status == NotificationAuthorizationStatus::NotDetermined)
        state_.status = state_.promptGrants ? NotificationAuthorizationStatus::Authorized : NotificationAuthorizationStatus::Denied;
}

void LocalNotificationCenter::requestAuthorization(uint32_t types, AuthorizationCompletion completion)
{
    state_.registeredTypes = types;
    decide();
    const bool granted = state_.status == NotificationAuthorizationStatus::Authorized;
    RunLoop::main()->post([granted, completion = std::move(completion)] {
        if (completion)
            completion(granted);
    });
}

void LocalNotificationCenter::registerUserNotificationSettings(uint32_t types)
{
    requestAuthorization(types, nullptr);
}

void LocalNotificationCenter::getNotificationSettings(SettingsCompletion completion) const
{
    RunLoop::main()->post([status = state_.status, completion = std::move(completion)] {
        if (completion)
            completion(status);
    });
}
