#pragma once
// The reference-counted base of every engine, sound and framework object, and the owning
// pointer that holds it.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

// Base object with an intrusive count. A new object starts with a count of 1, owned by whoever
// called `new`; `LMRef<T>::adopt` takes over that first reference. Objects are built with a
// protected constructor that only sets defaults, then a virtual `init...` called by a static
// factory, so overrides run during initialisation.
class LMObject {
public:
    LMObject(const LMObject&) = delete;
    LMObject& operator=(const LMObject&) = delete;

    void retain() const { count_.fetch_add(1, std::memory_order_relaxed); }
    void release() const
    {
        if (count_.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }
    uint32_t retainCount() const { return count_.load(std::memory_order_relaxed); }

    // Class name and address, like "<LMNode = 0x...>"; subclasses add their fields.
    virtual std::string description() const;

protected:
    LMObject() = default;
    virtual ~LMObject() = default;

private:
    mutable std::atomic<uint32_t> count_{1};
};

// The readable name of a class, like "LMSprite".
std::string lmTypeName(const std::type_info& type);

// Owning pointer: holds one retain on its object for as long as it points to it.
template <class T>
class LMRef {
public:
    LMRef() = default;
    LMRef(std::nullptr_t) {}
    // Retains: for objects somebody else already owns.
    explicit LMRef(T* object) : object_(object) { if (object_) object_->retain(); }
    LMRef(const LMRef& other) : LMRef(other.object_) {}
    LMRef(LMRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    LMRef(const LMRef<U>& other) : LMRef(other.get()) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    LMRef(LMRef<U>&& other) noexcept : object_(other.leak()) {}
    ~LMRef() { if (object_) object_->release(); }

    // Takes over the reference that `new` created, without retaining again.
    static LMRef adopt(T* fresh) { LMRef ref; ref.object_ = fresh; return ref; }

    LMRef& operator=(LMRef other) noexcept { std::swap(object_, other.object_); return *this; }
    LMRef& operator=(std::nullptr_t) { LMRef().swap(*this); return *this; }
    void swap(LMRef& other) noexcept { std::swap(object_, other.object_); }

    T* get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }
    // Hands the reference to the caller, who must release it.
    [[nodiscard]] T* leak() { return std::exchange(object_, nullptr); }

    friend bool operator==(const LMRef& a, const LMRef& b) { return a.object_ == b.object_; }
    friend bool operator==(const LMRef& a, const T* b) { return a.object_ == b; }
    friend bool operator==(const LMRef& a, std::nullptr_t) { return a.object_ == nullptr; }

private:
    T* object_ = nullptr;
};

// The static-factory pattern: adopt a freshly allocated object and run its initialiser;
// a failed initialiser answers null (and frees the object).
//   return lmInit(new LMSprite, [&](LMSprite& s) { return s.initWithFile(file); });
template <class T, class Init>
LMRef<T> lmInit(T* fresh, Init&& init)
{
    LMRef<T> ref = LMRef<T>::adopt(fresh);
    if (!std::invoke(std::forward<Init>(init), *ref))
        return nullptr;
    return ref;
}

// Casts between owning pointers of related classes (null when the object is not a U).
template <class U, class T>
LMRef<U> lmDynamicCast(const LMRef<T>& ref)
{
    return LMRef<U>(dynamic_cast<U*>(ref.get()));
}
