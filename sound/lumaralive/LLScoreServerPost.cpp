#include "lumaralive/LLScoreServerPost.h"

#include "lumaralive/LLException.h"
#include "lumaralive/LLServerSettings.h"
#include "lumaralive/LLURLEncoding.h"

#include "Log.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <utility>

namespace {

constexpr std::size_t kLoggedReplyLimit = 512;

// Score keys in ascending order ignoring case; keys that differ only in case keep byte order.
bool LLKeyCompare(const std::string& a, const std::string& b)
{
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
    std::stable_sort(fields.begin(), fields.end(), [](const auto& a, const auto& b) { return LLKeyCompare(a.first, b.first); });
    return fields;
}

std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find(separator, start)) != std::string::npos; start = end + 1)
        parts.push_back(text.substr(start, end - start));
    parts.push_back(text.substr(start));
    return parts;
}

// The reply as a log can show it: bounded, with control and non-ASCII bytes as "?".
std::string printableReply(const std::string& reply)
{
    std::string shown = reply.substr(0, kLoggedReplyLimit);
    for (char& c : shown) {
        if (c < 0x20 || c > 0x7E)
            c = '?';
    }
    if (reply.size() > kLoggedReplyLimit)
        shown += "...";
    return shown;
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

LLScoreServerPost::~LLScoreServerPost()
{
    if (connection_)
        connection_->cancel();
}

bool LLScoreServerPost::initWithGameName(const std::string& gameName, const std::string& gameKey,
                                         LLScoreServerDelegate* delegate)
{
    gameName_ = gameName;
    gameKey_ = gameKey;
    delegate_ = LMRef<LLScoreServerDelegate>(delegate);
    md5Ctx_.reset(EVP_MD_CTX_new());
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
    const auto fields = signedFields(score);
    receivedData_.clear();
    bodyValues_.clear();
    postStatus_ = LLPostStatusOK;

    const std::string url = LLServerSettings::urlForPath(forUpdate ? "api/update-score" : "api/post-score");
    if (url.empty()) {
        lmLog("lumaralive: no score server set");
        return false;
    }
    LLURLConnection::Request request = scoreServerRequestWithURLString(url);

    EVP_DigestInit_ex(md5Ctx_.get(), EVP_md5(), nullptr);
    for (const auto& [key, value] : fields)
        calculateHashAndAddValue(value, key);
    addValue(gameName_, "lm_gamename");
    EVP_DigestUpdate(md5Ctx_.get(), gameKey_.data(), gameKey_.size());
    addValue(getHashForData(), "lm_hash");
    addValue("1.1", "lm_prot_ver");

    request.body = getBodyValues();
    setConnection(LLURLConnection::connectionWithRequest(std::move(request), this));
    return connection_ != nullptr;
}

void LLScoreServerPost::setConnection(LMRef<LLURLConnection> connection)
{
    if (connection_ && connection_ != connection)
        connection_->cancel();
    connection_ = std::move(connection);
}

LLURLConnection::Request LLScoreServerPost::scoreServerRequestWithURLString(const std::string& url) const
{
    LLURLConnection::Request request;
    request.url = url;
    request.method = "POST";
    request.timeoutSeconds = 10;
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
    EVP_DigestFinal_ex(md5Ctx_.get(), digest, &length);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 0x0F];
    }
    return hex;
}

std::string LLScoreServerPost::encodeData(const std::string& text)
{
    return llPercentEncode(text);
}

void LLScoreServerPost::connectionDidReceiveResponse(LLURLConnection&, long)
{
    receivedData_.clear();
}

void LLScoreServerPost::connectionDidReceiveData(LLURLConnection&, const std::string& data)
{
    receivedData_ += data;
}

void LLScoreServerPost::connectionDidFailWithError(LLURLConnection&, const std::string&)
{
    setConnection(nullptr);
    reportFailure(LLPostStatusConnectionFailed);
}

void LLScoreServerPost::connectionDidFinishLoading(LLURLConnection&)
{
    setConnection(nullptr);
    readReply();
}

void LLScoreServerPost::readReply()
{
    if (receivedData_.starts_with("OK:")) {
        readRankingAndUpdate(split(receivedData_, ':')[1]);
        reportSuccess();
    } else if (receivedData_.starts_with("OK")) {
        postStatus_ = LLPostStatusOK;
        reportSuccess();
    } else {
        lmLog("lumaralive: Post Score failed. Reason: %s", printableReply(receivedData_).c_str());
        reportFailure(LLPostStatusServerRefused);
    }
}

void LLScoreServerPost::readRankingAndUpdate(const std::string& fields)
{
    for (const std::string& field : split(fields, ',')) {
        const std::vector<std::string> nameAndValue = split(field, '=');
        if (nameAndValue.size() < 2)
            continue;  // a malformed field carries nothing
        const PropertyValue value(nameAndValue[1]);
        if (nameAndValue[0] == "ranking")
            ranking_ = static_cast<uint64_t>(std::max<int64_t>(0, value.integerValue()));
        else if (nameAndValue[0] == "score_updated")
            scoreDidUpdate_ = value.boolValue();
    }
}

void LLScoreServerPost::reportSuccess()
{
    if (delegate_)
        delegate_->scorePostOk(*this);
}

void LLScoreServerPost::reportFailure(int32_t status)
{
    postStatus_ = status;
    if (delegate_)
        delegate_->scorePostFail(*this);
}
