#include "LocalNotificationCenter.h"

#include "foundation/RunLoop.h"

LocalNotificationCenter& LocalNotificationCenter::shared()
{
    static LocalNotificationCenter center;
    return center;
}

void LocalNotificationCenter::scheduleLocalNotification(const LocalNotification& notification)
{
    scheduled_.push_back(notification);
}

void LocalNotificationCenter::decide()
{
    if (status_ == NotificationAuthorizationStatus::NotDetermined)
        status_ = promptGrants_ ? NotificationAuthorizationStatus::Authorized : NotificationAuthorizationStatus::Denied;
}

void LocalNotificationCenter::requestAuthorization(uint32_t types, AuthorizationCompletion completion)
{
    registeredTypes_ = types;
    decide();
    const bool granted = status_ == NotificationAuthorizationStatus::Authorized;
    RunLoop::main().post([granted, completion = std::move(completion)] {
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
    RunLoop::main().post([status = status_, completion = std::move(completion)] {
        if (completion)
            completion(status);
    });
}
