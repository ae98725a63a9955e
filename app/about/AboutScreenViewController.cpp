/*
 * Builds the URLs behind the older about view's buttons and hands each to the application's URL
 * opener; the close button only takes the view off its superview. controller() makes the instance
 * and loads its layout, registerBindings ties the layout's action names to the press handlers, and
 * each handler composes its URL afresh from static parts on every tap.
 */
#include "about/AboutScreenViewController.h"

#include "about/AboutViewController.h"
#include "scene/HelloWorld.h"

#include "app/Application.h"

namespace {

constexpr const char* kTellAFriendSubject = "Look%20at%20this%20cool%20app!";
constexpr const char* kTellAFriendBody = "Hi,%20I%20found%20this%20application%20and%20thought%20you%20might%20like%20it%20";

// In the program the desktop has for the URL's scheme (the mailer, the browser).
void openOutside(const std::string& url)
{
    Application::sharedApplication().openURL(url);
}

} // namespace

LMRef<AboutScreenViewController> AboutScreenViewController::controller()
{
    return lmInit(new AboutScreenViewController,
                  [](AboutScreenViewController& about) { return about.initWithLayoutName(kLayoutName); });
}

std::string AboutScreenViewController::supportMailURL()
{
    return std::string("mailto:") + AboutViewController::kSupportAddress;
}

std::string AboutScreenViewController::tellAFriendURL()
{
    // No recipient is given, so the mail program asks for one; the product page goes in unencoded
    // after the encoded body, followed by an encoded space.
    return std::string("mailto:?subject=") + kTellAFriendSubject + "&body=" + kTellAFriendBody +
           HelloWorld::kProductPage + "%20";
}

std::string AboutScreenViewController::appCatalogURL()
{
    // The catalogue is the first of the newer about screen's flyer web pages.
    return AboutViewController::kFlyerPages[0];
}

void AboutScreenViewController::registerBindings(LayoutBindings& bindings)
{
    bindings.action("pressedEmailSupport", [this](View*) { pressedEmailSupport(); });
    // The action name keeps the triple s of the handler; the layout's action must be spelled
    // exactly this way.
    bindings.action("presssedTellYourFriends", [this](View*) { presssedTellYourFriends(); });
    bindings.action("pressedViewAppCatalog", [this](View*) { pressedViewAppCatalog(); });
    bindings.action("pressedCloseAboutScreen", [this](View*) { pressedCloseAboutScreen(); });
}

void AboutScreenViewController::pressedEmailSupport()
{
    openOutside(supportMailURL());
}

void AboutScreenViewController::presssedTellYourFriends()
{
    openOutside(tellAFriendURL());
}

void AboutScreenViewController::pressedViewAppCatalog()
{
    openOutside(appCatalogURL());
}

void AboutScreenViewController::pressedCloseAboutScreen()
{
    // The check makes a close before the view is loaded do nothing.
    if (isViewLoaded())
        view()->removeFromSuperview();
}
