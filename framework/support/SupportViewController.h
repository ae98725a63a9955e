#pragma once
// The in-app help page: one web view over the whole screen, loading a fixed page outside the
// maker's site. A host pushes it onto its own navigation stack (the facade's
// `showSupportWebViewWithParentVCWithParentVC`). Main thread.

#include "QVExport.h"

#include "ui/ViewController.h"
#include "ui/WebView.h"

class QV_EXPORT SupportViewController : public ViewController, public WebViewDelegate {
public:
    static LMRef<SupportViewController> supportViewController();

    // Shows the navigation bar when on a stack, then adds the web view (made here, owned by the
    // screen's view) and loads the page.
    void viewDidLoad() override;

    // The screen shows no progress.
    void webViewDidStartLoad(WebView&) override {}
    void webViewDidFinishLoad(WebView&) override {}

    static constexpr const char* kPageURL = "https://help.plovio-support.net/";
    static constexpr double kRequestTimeout = 60;

protected:
    SupportViewController() = default;
};
