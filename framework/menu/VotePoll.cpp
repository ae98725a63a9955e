#include "menu/VotePoll.h"

#include "Log.h"
#include "foundation/UserDefaults.h"

namespace {

void save(const std::string& key)
{
    if (!UserDefaults::standardUserDefaults()->synchronize())
        lmLog("VotePoll: could not save %s", key.c_str());
}

}  // namespace

VotePoll::Answer VotePoll::answer(int question) const
{
    switch (UserDefaults::standardUserDefaults()->integerForKey(answerKey(question))) {
    case 1:
        return Answer::No;
    case 2:
        return Answer::Yes;
    default:
        return Answer::None;
    }
}

void VotePoll::setAnswer(int question, Answer answer)
{
    if (question < 1 || question > kQuestionCount) {
        lmLog("VotePoll: no question %d", question);
        return;
    }
    const std::string key = answerKey(question);
    UserDefaults::standardUserDefaults()->setInteger(key, static_cast<int64_t>(answer));
    save(key);
}

bool VotePoll::isSent() const
{
    return UserDefaults::standardUserDefaults()->boolForKey(sentKey());
}

void VotePoll::markSent()
{
    UserDefaults::standardUserDefaults()->setBool(sentKey(), true);
    save(sentKey());
}

std::string VotePoll::answerKey(int question) const
{
    return app_ + "_voteItem" + std::to_string(question) + "Key";
}

std::string VotePoll::sentKey() const
{
    return app_ + "_submitButtonPressedKey";
}

std::string VotePoll::resultString(const Answers& answers)
{
    std::string result;
    for (Answer answer : answers)
        result += std::to_string(static_cast<int64_t>(answer)) + ",";
    return result;
}
