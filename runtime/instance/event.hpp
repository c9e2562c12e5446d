#pragma once
// A process event: a singly linked list of handlers, newest first. Firing
// calls them in order with one untyped argument and stops at the first that
// returns true.
#include <functional>
#include <utility>

namespace tn {
class event_type {
public:
    using handler_type = std::function<bool(void*)>;

    event_type() noexcept = default;
    explicit event_type(handler_type handler) { add_listener(std::move(handler)); }
    event_type(event_type const&) = delete;
    event_type& operator=(event_type const&) = delete;
    ~event_type() {
        while (mHead != nullptr) delete std::exchange(mHead, mHead->next);
    }

    // The new handler runs before every handler added earlier.
    void add_listener(handler_type handler) { mHead = new node{mHead, std::move(handler)}; }

    // True when a handler returned true. An empty handler raises
    // std::bad_function_call.
    bool touch(void* argument) const {
        for (node const* at = mHead; at != nullptr; at = at->next)
            if (at->handler(argument)) return true;
        return false;
    }

private:
    struct node {
        node* next;
        handler_type handler;
    };

    node* mHead = nullptr;
};
}  // namespace tn
