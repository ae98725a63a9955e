#pragma once
// A doubly linked list threaded through its elements (each has `prev` and `next`), so that
// linking and unlinking allocate nothing, and walks that survive any removal.

template <class T>
class lmIntrusiveList {
public:
    // Visits the elements in order, also those appended during the walk. Any element may be
    // unlinked meanwhile, the one just visited included: the walk continues after it.
    class Walk {
    public:
// The list points at the walk only while the walk lives: the destructor unhooks it.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif
        explicit Walk(lmIntrusiveList& list) : list_(list), outer_(list.walks_) { list.walks_ = this; }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
        ~Walk() { list_.walks_ = outer_; }
        Walk(const Walk&) = delete;
        Walk& operator=(const Walk&) = delete;

        // Null at the end; the walk is over then.
        T* next()
        {
            current_ = current_ ? current_->next : list_.head;
            return current_;
        }

    private:
        friend class lmIntrusiveList;
        lmIntrusiveList& list_;
        Walk* outer_;
        // The last element visited; null before the first or when everything before it left.
        T* current_ = nullptr;
    };

    lmIntrusiveList() = default;
    lmIntrusiveList(const lmIntrusiveList&) = delete;
    lmIntrusiveList& operator=(const lmIntrusiveList&) = delete;

    T* head = nullptr;
    T* tail = nullptr;

    void append(T* element) { insertBefore(element, nullptr); }

    // Null `before` appends.
    void insertBefore(T* element, T* before)
    {
        element->next = before;
        element->prev = before ? before->prev : tail;
        (element->prev ? element->prev->next : head) = element;
        (before ? before->prev : tail) = element;
    }

    void unlink(T* element)
    {
        for (Walk* walk = walks_; walk; walk = walk->outer_)
            if (walk->current_ == element)
                walk->current_ = element->prev;
        (element->prev ? element->prev->next : head) = element->next;
        (element->next ? element->next->prev : tail) = element->prev;
        element->prev = element->next = nullptr;
    }

private:
    Walk* walks_ = nullptr;
};
