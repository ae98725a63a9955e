#pragma once
// A method of some target class, named and callable: what the scheduler, call-back actions,
// menus and timers hold as "target + selector" pairs.
//
// LM_SELECTOR(Class, method) makes a typed selector, `SelectorOf`: functions that take one
// together with a target or an object check at compile time that the classes are related and
// that the method takes what the call passes. Stored as a plain `Selector`, it still knows its
// class and what its method takes, and every call checks both.

#include "LMObject.h"

#include <concepts>
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <typeinfo>

// What a selector's method takes after its target.
enum class SelectorShape : uint8_t { None, Time, Object, ObjectWithData };

// A method may leave out trailing arguments of a call, as a message may; it never receives
// arguments of another kind (a time step where it expects an object, or the reverse).
constexpr bool lmSelectorFits(SelectorShape method, SelectorShape call)
{
    return method == SelectorShape::None || method == call ||
           (method == SelectorShape::Object && call == SelectorShape::ObjectWithData);
}

// A class, as a selector records it: whether an object is one costs one comparison for an
// object of exactly that class, and a dynamic_cast only for a subclass.
struct LMClassTag {
    const std::type_info* type;
    bool (*isKindOf)(const LMObject& object);

    bool holds(const LMObject& object) const { return &typeid(object) == type || isKindOf(object); }
};

template <class C>
bool lmIsKindOf(const LMObject& object)
{
    if constexpr (std::is_same_v<C, LMObject>)
        return true;
    else
        return dynamic_cast<const C*>(&object) != nullptr;
}

template <class C>
inline constexpr LMClassTag lmClassTag{&typeid(C), &lmIsKindOf<C>};

// What a method's type says about it as a selector: its shape and the class of its object
// parameter (void without one). Methods take (), (float dt), (T* object) or (T* object, void* data).
template <class Method>
struct lmSelectorMethod;
template <class R, class B>
struct lmSelectorMethod<R (B::*)()> {
    static constexpr SelectorShape shape = SelectorShape::None;
    using Argument = void;
};
template <class R, class B>
struct lmSelectorMethod<R (B::*)(float)> {
    static constexpr SelectorShape shape = SelectorShape::Time;
    using Argument = void;
};
template <class R, class B, class T>
struct lmSelectorMethod<R (B::*)(T*)> {
    static constexpr SelectorShape shape = SelectorShape::Object;
    using Argument = T;
};
template <class R, class B, class T>
struct lmSelectorMethod<R (B::*)(T*, void*)> {
    static constexpr SelectorShape shape = SelectorShape::ObjectWithData;
    using Argument = T;
};
template <class R, class B, class... A>
struct lmSelectorMethod<R (B::*)(A...) const> : lmSelectorMethod<R (B::*)(A...)> {};

// Two selectors are equal when they name the same method (interned name), whatever class
// they were made from, so that a call-back can be found again to remove it.
class Selector {
public:
    Selector() = default;

    const char* name() const { return name_ ? name_ : ""; }
    SelectorShape shape() const { return shape_; }
    explicit operator bool() const { return thunk_ != nullptr; }

    // Calls the method; a null target does nothing, as a message to nil. Asserts that the
    // selector is set, that its method takes what the call passes, that the target is of the
    // selector's class and a given object of the method's parameter class.
    void operator()(LMObject* target) const { call(target, SelectorShape::None, {}); }
    void operator()(LMObject* target, float dt) const { call(target, SelectorShape::Time, {dt, nullptr, nullptr}); }
    void operator()(LMObject* target, LMObject* object) const
    {
        call(target, SelectorShape::Object, {0, object, nullptr});
    }
    void operator()(LMObject* target, LMObject* object, void* data) const
    {
        call(target, SelectorShape::ObjectWithData, {0, object, data});
    }

    friend bool operator==(const Selector& a, const Selector& b) { return a.name_ == b.name_; }

protected:
    struct Args {
        float dt = 0;
        LMObject* object = nullptr;
        void* data = nullptr;
    };
    using Thunk = void (*)(LMObject* target, const Args& args);

    Selector(std::string_view name, Thunk thunk, SelectorShape shape, const LMClassTag* owner,
             const LMClassTag* argument)
        : name_(intern(name)), thunk_(thunk), owner_(owner), argument_(argument), shape_(shape)
    {
    }

private:
    static const char* intern(std::string_view name);

    void call(LMObject* target, SelectorShape call, const Args& args) const
    {
        if (!target)
            return;
        if (!accepts(*target, call, args.object)) [[unlikely]]
            refuse(*target, call, args.object);
        thunk_(target, args);
    }
    bool accepts(const LMObject& target, SelectorShape call, const LMObject* object) const
    {
        return thunk_ && lmSelectorFits(shape_, call) && owner_->holds(target) &&
               (!object || !argument_ || argument_->holds(*object));
    }
    // The assertion failure that names what did not fit.
    [[noreturn]] void refuse(const LMObject& target, SelectorShape call, const LMObject* object) const;

    const char* name_ = nullptr;
    Thunk thunk_ = nullptr;
    const LMClassTag* owner_ = nullptr;
    // The class of the method's object parameter; null when it takes none.
    const LMClassTag* argument_ = nullptr;
    SelectorShape shape_ = SelectorShape::None;
};

template <class A, class B>
concept lmRelatedClasses = std::derived_from<A, B> || std::derived_from<B, A>;

// The selector of Method, which class C has or inherits. Made by LM_SELECTOR.
template <class C, auto Method>
class SelectorOf : public Selector {
    using Traits = lmSelectorMethod<decltype(Method)>;
    using Argument = typename Traits::Argument;

public:
    using Class = C;
    static constexpr SelectorShape kShape = Traits::shape;
    // The method's object parameter's class; LMObject when it takes none.
    using ObjectClass = std::conditional_t<std::is_void_v<Argument>, LMObject, std::remove_cv_t<Argument>>;

    explicit SelectorOf(std::string_view name) : Selector(name, &invoke, kShape, &lmClassTag<C>, argumentTag()) {}

    // Calls with a typed target and object are checked at compile time too.
    using Selector::operator();
    template <class T>
    void operator()(T* target) const;
    template <class T>
    void operator()(T* target, float dt) const;
    template <class T, class O>
    void operator()(T* target, O* object) const;
    template <class T, class O>
    void operator()(T* target, O* object, void* data) const;

private:
    static_assert(std::derived_from<C, LMObject>, "a selector's class is an LMObject");
    static_assert(std::derived_from<ObjectClass, LMObject>, "a selector's object parameter is an LMObject");

    static constexpr const LMClassTag* argumentTag()
    {
        return std::is_void_v<Argument> ? nullptr : &lmClassTag<ObjectClass>;
    }

    // The target and object were checked by the caller.
    static void invoke(LMObject* target, const Args& args)
    {
        C* self = static_cast<C*>(target);
        if constexpr (kShape == SelectorShape::None)
            (self->*Method)();
        else if constexpr (kShape == SelectorShape::Time)
            (self->*Method)(args.dt);
        else if constexpr (kShape == SelectorShape::Object)
            (self->*Method)(static_cast<Argument*>(args.object));
        else
            (self->*Method)(static_cast<Argument*>(args.object), args.data);
    }
};

// The compile-time half of the checks, for a function that takes a typed selector with a
// target of class Target for a call of shape Call that passes an object of class Object
// (LMObject when it is not known). Answers the selector for the function's run-time-checked
// form.
template <SelectorShape Call, class Target, class Object = LMObject, class C, auto Method>
const Selector& lmCheckedSelector(const SelectorOf<C, Method>& selector)
{
    using Typed = SelectorOf<C, Method>;
    static_assert(lmRelatedClasses<Target, C>, "selector used on a target of a class unrelated to its own");
    static_assert(lmSelectorFits(Typed::kShape, Call), "selector method takes other arguments than this call passes");
    static_assert(lmRelatedClasses<Object, typename Typed::ObjectClass>,
                  "selector method's object parameter is of a class unrelated to the object passed");
    return selector;
}

template <class C, auto Method>
template <class T>
void SelectorOf<C, Method>::operator()(T* target) const
{
    lmCheckedSelector<SelectorShape::None, T>(*this)(target);
}

template <class C, auto Method>
template <class T>
void SelectorOf<C, Method>::operator()(T* target, float dt) const
{
    lmCheckedSelector<SelectorShape::Time, T>(*this)(target, dt);
}

template <class C, auto Method>
template <class T, class O>
void SelectorOf<C, Method>::operator()(T* target, O* object) const
{
    lmCheckedSelector<SelectorShape::Object, T, O>(*this)(target, object);
}

template <class C, auto Method>
template <class T, class O>
void SelectorOf<C, Method>::operator()(T* target, O* object, void* data) const
{
    lmCheckedSelector<SelectorShape::ObjectWithData, T, O>(*this)(target, object, data);
}

#define LM_SELECTOR(Class, method) (::SelectorOf<Class, &Class::method>(#method))
