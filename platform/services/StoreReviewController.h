#pragma once
// The store's in-app review request. There is no store here: requests are counted, and the
// system (as on any platform) decides whether a prompt would show. Main thread.

class StoreReviewController {
public:
    static void requestReview() { ++requests_; }
    static int requestCount() { return requests_; }
    static void resetRequestCount() { requests_ = 0; }

private:
    static inline int requests_ = 0;
};
