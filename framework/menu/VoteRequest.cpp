/*
 * Builds the vote page's GET and starts it. The submission becomes a URL against the base address
 * and gets the 60-second timeout before it is handed to the HTTPTask the request owns. The task's
 * callback folds transport success and the status code into one delivered flag, logs any failure
 * and passes the flag to the caller's completion.
 */
#include "menu/VoteRequest.h"

#include "PlovioManager.h"

#include "Log.h"
#include "net/PercentEncoding.h"

#include <cstdlib>

namespace {

HTTPRequest voteHTTPRequest(const VoteSubmission& submission)
{
    HTTPRequest request;
    request.url = VoteRequest::url(VoteRequest::baseURL(), submission);
    request.timeoutSeconds = VoteRequest::kTimeoutSeconds;
    return request;
}

}  // namespace

VoteRequest::VoteRequest(const VoteSubmission& submission, Completion completion)
    : task_(voteHTTPRequest(submission), [completion = std::move(completion)](const HTTPReply& reply) {
          // A transfer that completes but returns a non-2xx status, for example a 404, still
          // counts as not delivered.
          const bool delivered = reply.succeeded() && isSuccessStatus(reply.statusCode);
          if (!delivered)
              lmLog("VoteRequest: votes not delivered (%ld %s)", reply.statusCode, lmLoggable(reply.error).c_str());
          completion(delivered);
      })
{
}

std::string VoteRequest::baseURL()
{
    const char* configured = std::getenv("GRAFONA_VOTE_URL");
    return configured ? configured : PlovioManager::kMakerSite;
}

std::string VoteRequest::url(const std::string& base, const VoteSubmission& submission)
{
    std::string root = base;
    while (!root.empty() && root.back() == '/')
        root.pop_back();
    // The vote page reads the parameters run together, with a second "?" before "type=".
    return root + "/plovio_vote_submit.php?voteOptions=" + percentEncode(submission.options, kQueryValueKeep) +
           "voteResult=" + percentEncode(submission.results, kQueryValueKeep) +
           "?type=" + percentEncode(submission.device, kQueryValueKeep) +
           "bundle=" + percentEncode(submission.bundle, kQueryValueKeep);
}
