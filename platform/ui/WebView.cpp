#include "WebView.h"

LMRef<WebView> WebView::webViewWithFrame(const Rect& frame)
{
    return lmInit(new WebView, [&](WebView& w) {
        // A page not drawn yet shows as a blank white page.
        w.setBackgroundColor(Color::white());
        return w.initWithFrame(frame);
    });
}

void WebView::loadRequest(const std::string& url, double timeoutInterval)
{
    requestedURL_ = url;
    timeoutInterval_ = timeoutInterval;
    loading_ = true;
    if (delegate_)
        delegate_->webViewDidStartLoad(*this);
}
