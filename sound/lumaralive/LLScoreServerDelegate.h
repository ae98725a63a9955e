#pragma once
// What a host hears from the score clients, on the main thread. Every call-back is optional:
// the defaults do nothing.

#include "LMObject.h"

class LLScoreServerPost;
class LLScoreServerRequest;

class LLScoreServerDelegate : public LMObject {
public:
    // A post finished; read `postStatus`, `ranking` and `scoreDidUpdate` on the client.
    virtual void scorePostOk(LLScoreServerPost&) {}
    virtual void scorePostFail(LLScoreServerPost&) {}

    // A request finished; read the result with `parseScores` or `parseRank` on the client.
    virtual void scoreRequestOk(LLScoreServerRequest&) {}
    virtual void scoreRequestRankOk(LLScoreServerRequest&) {}
    virtual void scoreRequestFail(LLScoreServerRequest&) {}
};
