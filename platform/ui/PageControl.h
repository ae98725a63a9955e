#pragma once
// A row of page dots: a tap on the left half goes one page back, on the right half one page on,
// and sends value-changed when the page changed.

#include "Control.h"

class PageControl : public Control {
public:
    static LMRef<PageControl> pageControlWithFrame(const Rect& frame);

    int64_t numberOfPages() const { return numberOfPages_; }
    // The current page stays within the new count.
    void setNumberOfPages(int64_t pages);
    int64_t currentPage() const { return currentPage_; }
    // Clamped to 0 .. pages − 1; sends no event.
    void setCurrentPage(int64_t page);
    bool hidesForSinglePage() const { return hidesForSinglePage_; }
    void setHidesForSinglePage(bool hides) { hidesForSinglePage_ = hides; }
    const Color& pageIndicatorTintColor() const { return pageIndicatorTintColor_; }
    void setPageIndicatorTintColor(const Color& color) { pageIndicatorTintColor_ = color; }
    const Color& currentPageIndicatorTintColor() const { return currentPageIndicatorTintColor_; }
    void setCurrentPageIndicatorTintColor(const Color& color) { currentPageIndicatorTintColor_ = color; }

    ViewKind viewKind() const override { return ViewKind::PageControl; }

protected:
    PageControl() = default;
    void endTracking(const Point& location, bool inside) override;

private:
    int64_t numberOfPages_ = 0;
    int64_t currentPage_ = 0;
    bool hidesForSinglePage_ = false;
    Color pageIndicatorTintColor_ = ColorMake(1, 1, 1, 0.5);
    Color currentPageIndicatorTintColor_ = Color::white();
};
