#pragma once
// An in-app web page. The browser is the renderer here: a load hands the page to the user's
// browser through the application's URL opener, and the view itself shows one line saying that
// the page is on its way there and, once the opener answered, that it opened or that no browser
// could open it. The delegate hears the load start and finish at once; nothing keeps loading.

#include "Label.h"
#include "View.h"

#include <cstdint>
#include <string>

class WebView;

class WebViewDelegate {
public:
    virtual void webViewDidStartLoad(WebView&) {}
    virtual void webViewDidFinishLoad(WebView&) {}

protected:
    ~WebViewDelegate() = default;
};

class WebView : public View {
public:
    static LMRef<WebView> webViewWithFrame(const Rect& frame);

    // Opens `url` in the browser and says how that went; the time-out (seconds) is kept for the
    // caller.
    void loadRequest(const std::string& url, double timeoutInterval = 60);
    const std::string& requestedURL() const { return requestedURL_; }
    double timeoutInterval() const { return timeoutInterval_; }
    bool isLoading() const { return false; }
    void stopLoading() {}
    // Whether the last load reached the browser (false until the opener answered).
    bool openedOutside() const { return openedOutside_; }
    // The line the view shows; "" before a load.
    const std::string& statusText() const;

    static constexpr const char* kOpeningText = "Opening this page in your web browser.";
    static constexpr const char* kOpenedText = "This page opened in your web browser.";
    static constexpr const char* kNotOpenedText = "This page could not be opened: no web browser is set up.";

    WebViewDelegate* delegate() const { return delegate_; }
    void setDelegate(WebViewDelegate* delegate) { delegate_ = delegate; }

protected:
    WebView() = default;

private:
    std::string requestedURL_;
    double timeoutInterval_ = 60;
    bool openedOutside_ = false;
    uint64_t loads_ = 0;  // loads requested so far
    LMRef<Label> status_;
    WebViewDelegate* delegate_ = nullptr;
};
