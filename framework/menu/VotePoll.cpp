/*
 * Keeps the poll's state in the standard user defaults: each answer is an integer stored under a
 * key built from the app's short name and the question number, and the sent flag is a boolean
 * under a key of its own. Writers go through storeDefault with the "VotePoll" label, while readers
 * query the defaults directly.
 */
#include "menu/VotePoll.h"

#include "FrameworkDefaults.h"

#include "Log.h"
#include "foundation/UserDefaults.h"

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
    // Questions outside 1 to kQuestionCount write nothing. answer() has no such check and reads
    // whatever its key holds, which for an unwritten key is None.
    if (question < 1 || question > kQuestionCount) {
        lmLog("VotePoll: no question %d", question);
        return;
    }
    storeDefault("VotePoll", answerKey(question), static_cast<int64_t>(answer));
}

bool VotePoll::isSent() const
{
    return UserDefaults::standardUserDefaults()->boolForKey(sentKey());
}

void VotePoll::markSent()
{
    storeDefault("VotePoll", sentKey(), true);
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
