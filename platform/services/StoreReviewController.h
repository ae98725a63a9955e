#pragma once
// The store's in-app review request. There is no store here: requests are counted, and the
// system (as on any platform) decides whether a prompt would show. Main thread.
//
// The count lives in the platform library, so requests made from another shared library (the
// framework) are counted in the same place.

class StoreReviewController {
public:
    static void requestReview();
    static int requestCount();
    static void resetRequestCount();
};
