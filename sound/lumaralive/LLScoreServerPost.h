#pragma once
// Sends a new score, or updates one, to the high-score server as a signed form post: the
// fields' values in key order, followed by the game's secret key, are hashed with MD5 and the
// hash travels with the fields. The key itself is never sent nor logged.

#include "lumaralive/LLScoreServerClient.h"

#include "foundation/PropertyValue.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct evp_md_ctx_st;  // OpenSSL's digest context

enum : int32_t {
    LLPostStatusOK = 0,
    LLPostStatusConnectionFailed = 1,
    LLPostStatusServerRefused = 2,
};

class LLScoreServerPost : public LLScoreServerClient {
public:
    static LMRef<LLScoreServerPost> serverWithGameName(const std::string& gameName, const std::string& gameKey,
                                                       LLScoreServerDelegate* delegate);

    // Posts the fields (numbers and strings) as a new score. Answers whether a connection started;
    // false when no server is set or its URL is not allowed (see LLServerSettings).
    bool sendScore(const PropertyValue::Dictionary& score);
    // Posts the fields as an update of the player's score; throws LLException
    // "LumaraLive:updateScore" when there is no "lm_playername" field.
    bool updateScore(const PropertyValue::Dictionary& score);
    // Throws LLException "Invalid format for value" when a field is neither a number nor a string.
    bool submitScore(const PropertyValue::Dictionary& score, bool forUpdate);

    // Valid after `scorePostOk` or `scorePostFail`.
    int32_t postStatus() const { return postStatus_; }
    uint64_t ranking() const { return ranking_; }
    bool scoreDidUpdate() const { return scoreDidUpdate_; }

protected:
    LLScoreServerPost();
    ~LLScoreServerPost() override = default;
    bool initWithGameName(const std::string& gameName, const std::string& gameKey, LLScoreServerDelegate* delegate);

private:
    struct DigestDeleter {
        void operator()(evp_md_ctx_st* context) const;
    };

    LLURLConnection::Request scoreServerRequestWithURLString(const std::string& url) const;
    void calculateHashAndAddValue(const std::string& value, const std::string& key);
    void addValue(const std::string& value, const std::string& key);
    std::string getBodyValues() const;
    std::string getHashForData();
    static std::string encodeData(const std::string& text);
    const char* requestName() const override { return "Post Score"; }
    void requestFinished() override;
    void requestFailed(bool refusedByServer) override;
    void reportSuccess();
    void reportFailure(int32_t status);

    std::string gameKey_;
    std::string gameName_;
    uint64_t ranking_ = 0;
    bool scoreDidUpdate_ = false;
    std::vector<std::string> bodyValues_;
    int32_t postStatus_ = LLPostStatusOK;
    std::unique_ptr<evp_md_ctx_st, DigestDeleter> md5Ctx_;  // the running MD5 of one submit
};
