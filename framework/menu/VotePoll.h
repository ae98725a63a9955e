#pragma once
// The side menu's three-question poll for one next app: each answer and whether the votes went
// out are kept in the user defaults under keys that begin with the app's short name, so every
// next app has a fresh poll. Main thread.

#include "QVExport.h"

#include <array>
#include <cstdint>
#include <string>

class QV_EXPORT VotePoll {
public:
    // The stored numbers: absent reads as None.
    enum class Answer : int64_t { None = 0, No = 1, Yes = 2 };
    static constexpr int kQuestionCount = 3;
    using Answers = std::array<Answer, kQuestionCount>;

    explicit VotePoll(std::string app) : app_(std::move(app)) {}

    // Question n is 1 to 3; anything stored other than 1 or 2 reads as None.
    Answer answer(int question) const;
    // Stored and written out at once; a question outside 1 to 3 is refused (logged).
    void setAnswer(int question, Answer answer);

    bool isSent() const;
    // Only after the vote page took the votes.
    void markSent();

    // "app_voteItem2Key" for question 2, "app_submitButtonPressedKey".
    std::string answerKey(int question) const;
    std::string sentKey() const;

    // Each answer's number followed by a comma: yes, no, yes give "2,1,2,".
    static std::string resultString(const Answers& answers);

    static constexpr const char* kVoteFtueWasShownKey = "voteFtueWasShown";

private:
    std::string app_;
};
