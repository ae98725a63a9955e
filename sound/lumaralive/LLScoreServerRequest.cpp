#include "lumaralive/LLScoreServerRequest.h"

#include "lumaralive/LLServerSettings.h"
#include "lumaralive/LLURLEncoding.h"

#include "Log.h"

#include <nlohmann/json.hpp>

#include <climits>

namespace {

// Deeper replies are refused rather than converted, so a hostile reply cannot exhaust the stack.
constexpr int kMaxJSONDepth = 64;

std::optional<PropertyValue> toPropertyValue(const nlohmann::json& json, int depth)
{
    if (depth > kMaxJSONDepth)
        return std::nullopt;
    switch (json.type()) {
    case nlohmann::json::value_t::string:
        return PropertyValue(json.get<std::string>());
    case nlohmann::json::value_t::boolean:
        return PropertyValue(json.get<bool>());
    case nlohmann::json::value_t::number_integer:
        return PropertyValue(json.get<int64_t>());
    case nlohmann::json::value_t::number_unsigned:
        if (json.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX))
            return PropertyValue(json.get<double>());
        return PropertyValue(json.get<int64_t>());
    case nlohmann::json::value_t::number_float:
        return PropertyValue(json.get<double>());
    case nlohmann::json::value_t::array: {
        PropertyValue::Array array;
        for (const auto& element : json) {
            auto value = toPropertyValue(element, depth + 1);
            if (!value)
                return std::nullopt;
            array.push_back(std::move(*value));
        }
        return PropertyValue(std::move(array));
    }
    case nlohmann::json::value_t::object: {
        PropertyValue::Dictionary dictionary;
        for (const auto& [key, element] : json.items()) {
            auto value = toPropertyValue(element, depth + 1);
            if (!value)
                return std::nullopt;
            dictionary.emplace(key, std::move(*value));
        }
        return PropertyValue(std::move(dictionary));
    }
    default:
        return std::nullopt;  // null and binary have no property-list form
    }
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

}  // namespace

LMRef<LLScoreServerRequest> LLScoreServerRequest::serverWithGameName(const std::string& gameName,
                                                                     LLScoreServerDelegate* delegate)
{
    return lmInit(new LLScoreServerRequest, [&](LLScoreServerRequest& r) { return r.initWithGameName(gameName, delegate); });
}

LLScoreServerRequest::~LLScoreServerRequest()
{
    if (connection_)
        connection_->cancel();
}

bool LLScoreServerRequest::initWithGameName(const std::string& gameName, LLScoreServerDelegate* delegate)
{
    gameName_ = llPercentEncode(gameName);
    delegate_ = LMRef<LLScoreServerDelegate>(delegate);
    return true;
}

bool LLScoreServerRequest::requestScores(int32_t queryType, int32_t limit, int32_t offset, int32_t flags,
                                         const std::string& category)
{
    const std::string query =
        lmFormat("?gamename=%s&querytype=%d&offset=%d&limit=%d&flags=%d&category=%s&device=%s", gameName_.c_str(),
                 queryType, offset, limit, flags, llPercentEncode(category).c_str(), "");
    return startRequest("api/get-scores", query, false);
}

bool LLScoreServerRequest::requestScores(int32_t queryType, int32_t limit, int32_t offset, int32_t flags)
{
    return requestScores(queryType, limit, offset, flags, "");
}

bool LLScoreServerRequest::requestRankForScore(int32_t score, const std::string& category)
{
    const std::string query =
        lmFormat("?gamename=%s&category=%s&score=%d", gameName_.c_str(), llPercentEncode(category).c_str(), score);
    return startRequest("api/get-rank-for-score", query, true);
}

bool LLScoreServerRequest::startRequest(const std::string& path, const std::string& query, bool rankOnly)
{
    receivedData_.clear();
    reqRankOnly_ = rankOnly;
    const std::string url = LLServerSettings::urlForPath(path);
    if (url.empty()) {
        lmLog("lumaralive: no score server set");
        return false;
    }
    LLURLConnection::Request request;
    request.url = url + query;
    request.timeoutSeconds = 10;
    setConnection(LLURLConnection::connectionWithRequest(std::move(request), this));
    return connection_ != nullptr;
}

std::optional<PropertyValue::Array> LLScoreServerRequest::parseScores() const
{
    const nlohmann::json reply = nlohmann::json::parse(receivedData_, nullptr, false);
    if (!reply.is_object())
        return std::nullopt;
    const auto scores = reply.find("scores");
    if (scores == reply.end() || !scores->is_array())
        return std::nullopt;
    std::optional<PropertyValue> converted = toPropertyValue(*scores, 0);
    if (!converted)
        return std::nullopt;
    return std::move(*converted->array());
}

int32_t LLScoreServerRequest::parseRank() const
{
    std::size_t position = 0;
    while (position < receivedData_.size() && !isDigit(receivedData_[position]))
        ++position;
    int64_t rank = 0;
    for (; position < receivedData_.size() && isDigit(receivedData_[position]); ++position)
        rank = std::min<int64_t>(INT32_MAX, rank * 10 + (receivedData_[position] - '0'));
    return static_cast<int32_t>(rank);
}

void LLScoreServerRequest::setConnection(LMRef<LLURLConnection> connection)
{
    if (connection_ && connection_ != connection)
        connection_->cancel();
    connection_ = std::move(connection);
}

void LLScoreServerRequest::connectionDidReceiveResponse(LLURLConnection&, long)
{
    receivedData_.clear();
}

void LLScoreServerRequest::connectionDidReceiveData(LLURLConnection&, const std::string& data)
{
    receivedData_ += data;
}

void LLScoreServerRequest::connectionDidFailWithError(LLURLConnection&, const std::string&)
{
    setConnection(nullptr);
    if (delegate_)
        delegate_->scoreRequestFail(*this);
}

void LLScoreServerRequest::connectionDidFinishLoading(LLURLConnection&)
{
    setConnection(nullptr);
    if (!delegate_)
        return;
    if (reqRankOnly_)
        delegate_->scoreRequestRankOk(*this);
    else
        delegate_->scoreRequestOk(*this);
}
