/*
 * Validates an item identifier, builds its store link and opens that link through the application.
 * Both outcomes, an invalid item posted to the main run loop or the opener's reply, pass through
 * one answer closure. That closure updates the sheet before the caller's completion runs. The
 * line's text lives in noteText_, so a view loaded before or after the answer shows the current
 * state. Done only informs the delegate.
 */
#include "StoreProductViewController.h"

#include "Log.h"
#include "app/Application.h"
#include "foundation/RunLoop.h"
#include "net/PercentEncoding.h"
#include "ui/AlertView.h"
#include "ui/Label.h"
#include "ui/ModalBar.h"

#include <algorithm>
#include <cctype>

namespace {

// 9223372036854775807 has 19 digits. Text of that length above it is still accepted, since it is
// never converted.
constexpr size_t kLongestItem = 19;  // the digits of the largest 64-bit number
constexpr double kMargin = 12;

// The item identifier as digits, whether given as a number or as text.
std::optional<std::string> itemOf(const PropertyValue::Dictionary& parameters)
{
    const auto found = parameters.find(kStoreProductParameterITunesItemIdentifier);
    if (found == parameters.end())
        return std::nullopt;
    const PropertyValue& value = found->second;
    std::string item;
    if (const int64_t* number = value.integer())
        item = *number > 0 ? std::to_string(*number) : std::string();
    else if (const std::string* text = value.string())
        item = *text;
    // all_of is true on "", hence the explicit empty test. "12a" fails, while "0042" passes with
    // its zeros kept.
    const bool digits = std::all_of(item.begin(), item.end(), [](unsigned char c) { return std::isdigit(c); });
    if (item.empty() || item.size() > kLongestItem || !digits)
        return std::nullopt;
    return item;
}

} // namespace

LMRef<StoreProductViewController> StoreProductViewController::storeProductViewController()
{
    return lmInit(new StoreProductViewController, [](StoreProductViewController& sheet) { return sheet.init(); });
}

void StoreProductViewController::loadView()
{
    ViewController::loadView();
    View* root = view();
    root->setBackgroundColor(Color::white());
    const double width = root->bounds().size.width;
    root->addSubview(makeModalBar(width, "Store", {}, {"Done", [this] { finish(); }}).get());
    // Placed below the bar with kMargin on the left, right and top. Zero lines lets the text use
    // as many lines as it needs.
    note_ = Label::labelWithFrame(RectMake(kMargin, kModalBarHeight + kMargin, width - 2 * kMargin, 60));
    note_->setNumberOfLines(0);
    // The default truncates every line: the narrowest screen would lose the end of the sentence.
    note_->setLineBreakMode(kLineBreakByWordWrapping);
    note_->setText(noteText_);
    root->addSubview(note_.get());
}

std::optional<std::string> StoreProductViewController::storePageURL(const PropertyValue::Dictionary& parameters)
{
    const std::optional<std::string> item = itemOf(parameters);
    if (!item)
        return std::nullopt;
    std::string url = kStorePage + *item;
    const auto token = parameters.find(kStoreProductParameterAffiliateToken);
    // A non-string or empty token adds nothing. Percent-encoding keeps characters such as "&" or a
    // space from breaking the query.
    if (token != parameters.end() && token->second.string() && !token->second.string()->empty())
        url += "?at=" + percentEncode(*token->second.string());
    return url;
}

void StoreProductViewController::loadProductWithParameters(const PropertyValue::Dictionary& parameters,
                                                           LoadCompletion completion)
{
    parameters_ = parameters;
    // The strong reference keeps the sheet alive until the answer arrives, even if it is dismissed
    // first.
    const auto answer = [sheet = LMRef<StoreProductViewController>(this),
                         completion = std::move(completion)](const std::optional<PlatformError>& error) {
        sheet->showLoadResult(error);
        if (completion)
            completion(!error, error);
    };
    const std::optional<std::string> url = storePageURL(parameters);
    if (!url) {
        // Posted rather than called, so the completion never runs before this method returns.
        RunLoop::main()->post([answer] {
            answer(PlatformError{"Store", kInvalidProduct, "the store item identifier is not a store number"});
        });
        return;
    }
    Application::sharedApplication().openURL(*url, [answer](bool opened) {
        if (opened)
            answer(std::nullopt);
        else
            answer(PlatformError{"Store", kStoreUnavailable, "no web browser could open the store page"});
    });
}

void StoreProductViewController::showLoadResult(const std::optional<PlatformError>& error)
{
    // No error gives the opened text; kStoreUnavailable gives the no-browser text; any other code,
    // here kInvalidProduct, gives the no-product text.
    noteText_ = !error ? kOpenedText : error->code == kStoreUnavailable ? kNoBrowserText : kNoProductText;
    // note_ stays null until loadView runs, which then picks up noteText_.
    if (note_)
        note_->setText(noteText_);
    if (!error)
        return;
    lmLog("Store: %s", error->localizedDescription.c_str());
    // Only a missing browser raises an alert; an invalid item is logged and shown on the line.
    if (error->code == kStoreUnavailable)
        AlertView::alertView("Store Unavailable", kNoBrowserText, nullptr, "OK")->show();
}

void StoreProductViewController::finish()
{
    // The delegate is not retained; with none set, Done does nothing.
    if (delegate_)
        delegate_->productViewControllerDidFinish(*this);
}
