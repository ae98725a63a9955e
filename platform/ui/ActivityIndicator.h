#pragma once
// A spinner that shows that something is under way; hidden while stopped unless told otherwise.

#include "View.h"

// The platform's numbering.
enum class ActivityIndicatorStyle : int64_t { WhiteLarge = 0, White = 1, Gray = 2 };

class ActivityIndicator : public View {
public:
    static LMRef<ActivityIndicator> activityIndicatorWithStyle(ActivityIndicatorStyle style);

    ActivityIndicatorStyle style() const { return style_; }
    void setStyle(ActivityIndicatorStyle style) { style_ = style; }
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool hides);

    // 37 points for the large style, 20 for the others.
    Size sizeThatFits(const Size& size) const override;

    ViewKind viewKind() const override { return ViewKind::ActivityIndicator; }

protected:
    ActivityIndicator() = default;

private:
    ActivityIndicatorStyle style_ = ActivityIndicatorStyle::White;
    bool animating_ = false;
    bool hidesWhenStopped_ = true;
};
