/*
 * Builds the in-app help screen through the framework's two-step creation, then fills its view in
 * `viewDidLoad`. It shows the navigation bar when the screen sits on a stack, adds a web view the
 * size of the screen and loads a fixed page with a set timeout.
 */
#include "SupportViewController.h"

#include "foundation/DeviceProfile.h"
#include "ui/NavigationController.h"

LMRef<SupportViewController> SupportViewController::supportViewController()
{
    return lmInit(new SupportViewController, [](SupportViewController& screen) { return screen.init(); });
}

void SupportViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    if (NavigationController* navigation = navigationController())
        navigation->setNavigationBarHidden(false);
    // The frame is the device's whole screen bounds, not the view's bounds, so the page covers the
    // screen before any layout pass.
    LMRef<WebView> webView = WebView::webViewWithFrame(DeviceProfile::current().screenBounds());
    view()->addSubview(webView.get());
    // The delegate is set before the request starts, so the empty start and finish callbacks get
    // the first load.
    webView->setDelegate(this);
    webView->loadRequest(kPageURL, kRequestTimeout);
}
