#include "HostWindow.h"

#include "app/Application.h"
#include "ui/Window.h"

ViewController* hostRootViewController()
{
    Window* window = Application::sharedApplication().keyWindow();
    return window ? window->rootViewController() : nullptr;
}
