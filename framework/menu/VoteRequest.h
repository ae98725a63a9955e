#pragma once
// The poll's trip to the maker's vote page: one GET whose query carries the questions, the
// answers, the device's name and the host's bundle identifier in the page's own form (the
// parameters run together, commas and the other sub-delimiters as they are; only what would
// make the URL invalid is percent-encoded). Only a 2xx reply counts as delivered.

#include "QVExport.h"

#include "net/HTTPTransfer.h"

#include <functional>
#include <string>

struct VoteSubmission {
    std::string options;  // every question followed by a comma
    std::string results;  // every answer's number followed by a comma
    std::string device;   // the device type's display name
    std::string bundle;   // the host's bundle identifier
};

class QV_EXPORT VoteRequest {
public:
    // Called once on the main run loop: whether the page answered with a 2xx status.
    using Completion = std::function<void(bool delivered)>;

    // Starts the request at once. Dropping the request cancels it (the completion is then not
    // called).
    VoteRequest(const VoteSubmission& submission, Completion completion);

    // The vote page's base address: the maker's site, unless $GRAFONA_VOTE_URL names another.
    static std::string baseURL();
    // base + "/plovio_vote_submit.php?voteOptions=..voteResult=..?type=..bundle=..".
    static std::string url(const std::string& base, const VoteSubmission& submission);

    static constexpr double kTimeoutSeconds = 60;

private:
    HTTPTask task_;
};
