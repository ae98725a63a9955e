#pragma once
// The older about view, which the colour picker can hold: support mail, telling a friend by mail
// and the maker's app catalogue, each handed to the desktop's URL opener, and a close button that
// takes the view away again. Its view is the layout "AboutScreenViewController".

#include "ui/ViewController.h"

#include <string>

class AboutScreenViewController : public ViewController {
public:
    static LMRef<AboutScreenViewController> controller();

    // --- The buttons ------------------------------------------------------------------------------
    void pressedEmailSupport();
    void presssedTellYourFriends();
    void pressedViewAppCatalog();
    void pressedCloseAboutScreen();

    void registerBindings(LayoutBindings& bindings) override;

    // What the buttons open; the mail texts are kept percent-encoded.
    static std::string supportMailURL();
    static std::string tellAFriendURL();
    static std::string appCatalogURL();

    static constexpr const char* kLayoutName = "AboutScreenViewController";

protected:
    AboutScreenViewController() = default;
};
