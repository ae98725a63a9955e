#include "Application.h"

Application& Application::sharedApplication()
{
    static Application application;
    return application;
}
