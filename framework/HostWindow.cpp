/*
 * Resolves the host's key window and its root controller; each is null when absent.
 */
#include "HostWindow.h"

#include "ui/ViewController.h"
#include "ui/Window.h"

Window* hostWindow()
{
    return Window::keyWindow();
}

ViewController* hostRootViewController()
{
    Window* window = hostWindow();
    return window ? window->rootViewController() : nullptr;
}
