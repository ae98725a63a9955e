/*
 * Builds a signed form post from a score dictionary. The fields are checked and sorted by key,
 * ignoring case. Each value goes into the body and into an MD5 context. Then the game name, the
 * hash and the protocol version follow, and the request goes out through the shared client
 * plumbing. On completion the reply is read into ranking, score-updated and a status, and the
 * delegate hears of success or failure.
 */
#include "lumaralive/LLScoreServerPost.h"

#include "lumaralive/LLException.h"
#include "lumaralive/LLScoreReplies.h"
#include "lumaralive/LLServerSettings.h"
#include "net/PercentEncoding.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <utility>

namespace {

// Score keys in ascending order ignoring case; keys that differ only in case keep byte order.
bool LLKeyCompare(const std::string& a, const std::string& b)
{
    // Comparing as unsigned char keeps std::tolower defined for bytes above 127; a key that is a
    // prefix of another sorts first, as "lev" before "level".
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
        return std::tolower(x) < std::tolower(y);
    });
}

// The fields as (key, text) in signing order. Checks every value before anything else happens.
std::vector<std::pair<std::string, std::string>> signedFields(const PropertyValue::Dictionary& score)
{
    std::vector<std::pair<std::string, std::string>> fields;
    fields.reserve(score.size());
    for (const auto& [key, value] : score) {
        if (!value.isNumber() && !value.string())
            throw LLException("Invalid format for value", "Invalid format for value. addValue");
        fields.emplace_back(key, value.stringValue());
    }
    // The stable sort leaves case-equal keys such as "Name" and "name" in the dictionary's own
    // iteration order.
    std::stable_sort(fields.begin(), fields.end(), [](const auto& a, const auto& b) { return LLKeyCompare(a.first, b.first); });
    return fields;
}

}  // namespace

void LLScoreServerPost::DigestDeleter::operator()(evp_md_ctx_st* context) const
{
    EVP_MD_CTX_free(context);
}

LMRef<LLScoreServerPost> LLScoreServerPost::serverWithGameName(const std::string& gameName, const std::string& gameKey,
                                                               LLScoreServerDelegate* delegate)
{
    return lmInit(new LLScoreServerPost, [&](LLScoreServerPost& p) { return p.initWithGameName(gameName, gameKey, delegate); });
}

LLScoreServerPost::LLScoreServerPost()
{
    bodyValues_.reserve(5);
}

bool LLScoreServerPost::initWithGameName(const std::string& gameName, const std::string& gameKey,
                                         LLScoreServerDelegate* delegate)
{
    gameName_ = gameName;
    gameKey_ = gameKey;
    setDelegate(delegate);
    md5Ctx_.reset(EVP_MD_CTX_new());
    // Creation fails when the digest context cannot be allocated.
    return md5Ctx_ != nullptr;
}

bool LLScoreServerPost::sendScore(const PropertyValue::Dictionary& score)
{
    return submitScore(score, false);
}

bool LLScoreServerPost::updateScore(const PropertyValue::Dictionary& score)
{
    if (!score.contains("lm_playername"))
        throw LLException("LumaraLive:updateScore", "lm_playername not found");
    return submitScore(score, true);
}

bool LLScoreServerPost::submitScore(const PropertyValue::Dictionary& score, bool forUpdate)
{
    // Checking comes first, so a rejected score throws before the body, status or digest of the
    // previous post is touched.
    const auto fields = signedFields(score);
    bodyValues_.clear();
    postStatus_ = LLPostStatusOK;

    LLURLConnection::Request request =
        scoreServerRequestWithURLString(LLServerSettings::urlForPath(forUpdate ? "api/update-score" : "api/post-score"));

    // Reinitialising on every submit is needed because getHashForData finalises the context. Only
    // the sorted values and then the game key are hashed, with no keys or separators: fields
    // level="3" and name="x" hash "3x" followed by the key. Meanwhile lm_gamename, lm_hash and
    // lm_prot_ver go into the body unhashed.
    EVP_DigestInit_ex(md5Ctx_.get(), EVP_md5(), nullptr);
    for (const auto& [key, value] : fields)
        calculateHashAndAddValue(value, key);
    addValue(gameName_, "lm_gamename");
    // The key joins the digest but never the body.
    EVP_DigestUpdate(md5Ctx_.get(), gameKey_.data(), gameKey_.size());
    addValue(getHashForData(), "lm_hash");
    addValue("1.1", "lm_prot_ver");

    request.body = getBodyValues();
    return startConnection(std::move(request));
}

LLURLConnection::Request LLScoreServerPost::scoreServerRequestWithURLString(const std::string& url) const
{
    LLURLConnection::Request request;
    request.url = url;
    request.method = "POST";
    request.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
    return request;
}

void LLScoreServerPost::calculateHashAndAddValue(const std::string& value, const std::string& key)
{
    addValue(value, key);
    EVP_DigestUpdate(md5Ctx_.get(), value.data(), value.size());
}

void LLScoreServerPost::addValue(const std::string& value, const std::string& key)
{
    bodyValues_.push_back(encodeData(key) + "=" + encodeData(value));
}

std::string LLScoreServerPost::getBodyValues() const
{
    std::string body;
    for (const std::string& pair : bodyValues_) {
        if (!body.empty())
            body += '&';
        body += pair;
    }
    return body;
}

std::string LLScoreServerPost::getHashForData()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // Finalising leaves the context unusable until the next EVP_DigestInit_ex; for MD5, length
    // comes back as 16.
    EVP_DigestFinal_ex(md5Ctx_.get(), digest, &length);
    return hexEncode(digest, length);
}

std::string LLScoreServerPost::encodeData(const std::string& text)
{
    return percentEncode(text);
}

void LLScoreServerPost::requestFailed(bool refusedByServer)
{
    reportFailure(refusedByServer ? LLPostStatusServerRefused : LLPostStatusConnectionFailed);
}

void LLScoreServerPost::requestFinished()
{
    const LLPostReply reply = llParsePostReply(receivedData());
    // A 2xx reply that does not begin with "OK" is logged with its body and reported as a server
    // refusal.
    if (!reply.ok) {
        logFailure(receivedData());
        reportFailure(LLPostStatusServerRefused);
        return;
    }
    // Fields absent from the reply keep the values from an earlier post.
    ranking_ = reply.ranking.value_or(ranking_);
    scoreDidUpdate_ = reply.scoreUpdated.value_or(scoreDidUpdate_);
    postStatus_ = LLPostStatusOK;
    reportSuccess();
}

void LLScoreServerPost::reportSuccess()
{
    if (LLScoreServerDelegate* target = delegate())
        target->scorePostOk(*this);
}

void LLScoreServerPost::reportFailure(int32_t status)
{
    // The status is stored before the call-back so the delegate can read it through postStatus.
    postStatus_ = status;
    if (LLScoreServerDelegate* target = delegate())
        target->scorePostFail(*this);
}
