#pragma once
// An in-app web page: the view records the page it was asked to load (a renderer of pages comes
// with the window backend) and tells its delegate that the load started. Until a page is drawn it
// is blank white.

#include "View.h"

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

    // Records the address and the time-out (seconds); no page is fetched here.
    void loadRequest(const std::string& url, double timeoutInterval = 60);
    const std::string& requestedURL() const { return requestedURL_; }
    double timeoutInterval() const { return timeoutInterval_; }
    bool isLoading() const { return loading_; }
    void stopLoading() { loading_ = false; }

    WebViewDelegate* delegate() const { return delegate_; }
    void setDelegate(WebViewDelegate* delegate) { delegate_ = delegate; }

protected:
    WebView() = default;

private:
    std::string requestedURL_;
    double timeoutInterval_ = 60;
    bool loading_ = false;
    WebViewDelegate* delegate_ = nullptr;
};
