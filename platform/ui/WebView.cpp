#include "WebView.h"

#include "app/Application.h"

#include <algorithm>

namespace {

constexpr double kMargin = 12;
constexpr double kStatusHeight = 60;

} // namespace

LMRef<WebView> WebView::webViewWithFrame(const Rect& frame)
{
    return lmInit(new WebView, [&](WebView& w) {
        w.setBackgroundColor(Color::white());
        if (!w.initWithFrame(frame))
            return false;
        w.status_ = Label::labelWithFrame(RectZero);
        w.status_->setNumberOfLines(0);
        w.addSubview(w.status_.get());
        return true;
    });
}

const std::string& WebView::statusText() const
{
    return status_->text();
}

void WebView::loadRequest(const std::string& url, double timeoutInterval)
{
    requestedURL_ = url;
    timeoutInterval_ = timeoutInterval;
    if (delegate_)
        delegate_->webViewDidStartLoad(*this);
    openedOutside_ = false;
    // Laid out now: a view from a layout file gets its frame after it was made.
    status_->setFrame(RectMake(kMargin, kMargin, std::max(0.0, bounds().size.width - 2 * kMargin), kStatusHeight));
    status_->setText(kOpeningText);
    const uint64_t load = ++loads_;
    Application::sharedApplication().openURL(url, [view = LMRef<WebView>(this), load](bool opened) {
        // The answers need not come in the order of the loads: only the last load's counts.
        if (load != view->loads_)
            return;
        view->openedOutside_ = opened;
        view->status_->setText(opened ? kOpenedText : kNotOpenedText);
    });
    if (delegate_)
        delegate_->webViewDidFinishLoad(*this);
}
