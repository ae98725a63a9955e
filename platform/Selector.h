#pragma once
// A method of some target class, named and callable: what the scheduler, call-back actions,
// menus and timers hold as "target + selector" pairs.

#include "LMObject.h"

#include <string_view>
#include <type_traits>

// Two selectors are equal when they name the same method (interned name), whatever class
// they were made from, so that a call-back can be found again to remove it.
class Selector {
public:
    Selector() = default;

    // Use LM_SELECTOR(Class, method). The method may take (), (float dt), (T* object) or
    // (T* object, void* data) and returns void.
    template <class C, auto Method>
    static Selector make(std::string_view name)
    {
        Selector selector;
        selector.name_ = intern(name);
        selector.thunk_ = &invoke<C, Method>;
        return selector;
    }

    const char* name() const { return name_ ? name_ : ""; }
    explicit operator bool() const { return thunk_ != nullptr; }

    void operator()(LMObject* target) const { thunk_(target, {}); }
    void operator()(LMObject* target, float dt) const { thunk_(target, {dt, nullptr, nullptr}); }
    void operator()(LMObject* target, LMObject* object) const { thunk_(target, {0, object, nullptr}); }
    void operator()(LMObject* target, LMObject* object, void* data) const { thunk_(target, {0, object, data}); }

    friend bool operator==(const Selector& a, const Selector& b) { return a.name_ == b.name_; }

private:
    struct Args {
        float dt = 0;
        LMObject* object = nullptr;
        void* data = nullptr;
    };
    using Thunk = void (*)(LMObject* target, const Args& args);

    static const char* intern(std::string_view name);

    template <class T>
    static T* objectArg(LMObject* object)
    {
        if constexpr (std::is_same_v<std::remove_cv_t<T>, LMObject>)
            return object;
        else
            return dynamic_cast<T*>(object);
    }

    template <class C, auto Method>
    static void invoke(LMObject* target, const Args& args)
    {
        C* self = static_cast<C*>(target);
        using M = decltype(Method);
        if constexpr (std::is_invocable_v<M, C*>)
            (self->*Method)();
        else if constexpr (std::is_invocable_v<M, C*, float> && !std::is_invocable_v<M, C*, std::nullptr_t>)
            (self->*Method)(args.dt);
        else
            invokeWithObject<C>(self, Method, args);
    }

    template <class C, class R, class Base, class T>
    static void invokeWithObject(C* self, R (Base::*method)(T*), const Args& args)
    {
        (self->*method)(objectArg<T>(args.object));
    }
    template <class C, class R, class Base, class T>
    static void invokeWithObject(C* self, R (Base::*method)(T*, void*), const Args& args)
    {
        (self->*method)(objectArg<T>(args.object), args.data);
    }

    const char* name_ = nullptr;
    Thunk thunk_ = nullptr;
};

#define LM_SELECTOR(Class, method) (::Selector::make<Class, &Class::method>(#method))
