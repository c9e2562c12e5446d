/*
 * Keeps a list of type-erased handlers for each event name and calls them in the order they were
 * registered. Registration stores the identity of the argument list beside the erased function,
 * and emitting compares the two before casting back. Arguments travel by reference, so a handler
 * can change what the next one sees.
 */
#pragma once
// A small event emitter: handlers registered by event name, each accepting
// one list of argument types. Emitting with other argument types is an error.
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace orp {
namespace typelist {
// An empty tag that gives a whole argument list a single typeid.
template <typename... Ts>
struct list {};
}  // namespace typelist

[[noreturn]] void throw_mismatched_handler();
}  // namespace orp

namespace orp_impl::event_emitter_fast_impl {
class event_emitter {
public:
    struct handler_container {
        virtual ~handler_container() = default;
        std::type_index arguments;
        std::shared_ptr<void> handler;  // a std::function<void(Args&...)>
        explicit handler_container(std::type_index types, std::shared_ptr<void> function)
            : arguments(types), handler(std::move(function)) {}
    };

    virtual ~event_emitter() = default;

    template <typename... Args>
    void on(std::string const& name, std::function<void(Args&...)> handler) {
        mHandlers[name].emplace_back(typeid(orp::typelist::list<Args...>),
                                     std::make_shared<std::function<void(Args&...)>>(std::move(handler)));
    }

    // An event without handlers does nothing. Types must match exactly, const included: emitting
    // an `int const` looks for list<int const> and rejects a handler registered for int. The check
    // is made handler by handler, so earlier ones have already run when it throws.
    template <typename... Args>
    void emit(std::string const& name, Args&... arguments) {
        auto found = mHandlers.find(name);
        if (found == mHandlers.end()) return;
        for (auto const& container : found->second) {
            if (container.arguments != typeid(orp::typelist::list<Args...>)) orp::throw_mismatched_handler();
            (*static_cast<std::function<void(Args&...)>*>(container.handler.get()))(arguments...);
        }
    }

private:
    std::unordered_map<std::string, std::vector<handler_container>> mHandlers;
};
}  // namespace orp_impl::event_emitter_fast_impl
