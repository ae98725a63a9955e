/*
 * Interns selector names and builds the assertion failure that says why a call did not fit its
 * selector.
 */
#include "Selector.h"

#include "Log.h"
#include "LMMutex.h"

#include <string>
#include <unordered_set>

namespace {

const char* shapeText(SelectorShape shape)
{
    switch (shape) {
    case SelectorShape::None:
        return "()";
    case SelectorShape::Time:
        return "(float)";
    case SelectorShape::Object:
        return "(object)";
    case SelectorShape::ObjectWithData:
        return "(object, data)";
    }
    return "(?)";
}

} // namespace

const char* Selector::intern(std::string_view name)
{
    static LMMutex mutex;
    static std::unordered_set<std::string> names;
    LMLockGuard lock(mutex);
    // Each distinct name yields one stable pointer, because the set's nodes do not move when it
    // rehashes; selectors can therefore compare equal by pointer alone.
    return names.emplace(name).first->c_str();
}

void Selector::refuse(const LMObject& target, SelectorShape call, const LMObject* object) const
{
    // These assertions follow the same order as accepts, so the first one that fails names the
    // reason. The last is reached only when an object was passed that argument_ does not hold.
    LMAssert(thunk_ != nullptr, "Selector: an empty selector cannot be called");
    LMAssert(lmSelectorFits(shape_, call), "Selector %s takes %s and cannot be called with %s", name(),
             shapeText(shape_), shapeText(call));
    LMAssert(owner_->holds(target), "Selector %s of %s cannot be called on a %s", name(),
             lmTypeName(*owner_->type).c_str(), lmTypeName(typeid(target)).c_str());
    LMAssert(false, "Selector %s takes a %s and cannot be given a %s", name(), lmTypeName(*argument_->type).c_str(),
             lmTypeName(typeid(*object)).c_str());
}
