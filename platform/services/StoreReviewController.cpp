/*
 * Counts review requests in one file-level counter that callers can read and reset.
 */
#include "StoreReviewController.h"

namespace {
int gRequests = 0;
}

void StoreReviewController::requestReview()
{
    ++gRequests;
}

int StoreReviewController::requestCount()
{
    return gRequests;
}

void StoreReviewController::resetRequestCount()
{
    gRequests = 0;
}
