// The regex module. Unlike the other modules it has no root namespace: its
// entry point fills the importing namespace itself, with new callables at
// every import, and refills the two member namespaces.
#include "regex_kinds.hpp"
// regex_kinds.hpp first: the value types must be known before they are made.
#include <string>

#include "binding/register.hpp"
#include "instance/process_context.hpp"
#include "regex_ops.hpp"
#include "value/api.hpp"
#include "value/callable.hpp"
#include "value/domain.hpp"

namespace tn_regex {
std::shared_ptr<tn::name_space> const regex_ext = std::make_shared<tn::name_space>();
std::shared_ptr<tn::name_space> const regex_result_ext = std::make_shared<tn::name_space>();
}  // namespace tn_regex

class regex_tn_ext {
public:
    using ops = tn_regex::regex_ops<char>;

    static void init(tn::name_space* ns) {
        tn::domain_type& root = ns->get_domain();
        root.add_var("result", tn::make_namespace(tn_regex::regex_result_ext));
        add(root, "build", &ops::build);
        add(root, "build_optimize", &ops::build_optimize);
        add_matching(root);

        add_matching(tn_regex::regex_ext->get_domain());

        tn::domain_type& result = tn_regex::regex_result_ext->get_domain();
        add(result, "ready", &ops::ready);
        add(result, "empty", &ops::empty);
        add(result, "size", &ops::size);
        add(result, "length", &ops::length);
        add(result, "position", &ops::position);
        add(result, "str", &ops::str);
        add(result, "prefix", &ops::prefix);
        add(result, "suffix", &ops::suffix);
    }

private:
    template <typename F>
    static void add(tn::domain_type& target, char const* name, F function) {
        target.add_var(name, tn_impl::make_native(function, tn::callable::types::normal));
    }

    static void add_matching(tn::domain_type& target) {
        add(target, "match", &ops::search);
        add(target, "search", &ops::search);
        add(target, "replace", &ops::replace);
    }
};

extern "C" TN_API int __TN_ABI_COMPATIBLE__() { return tni_namespace_impl::abi_version; }

extern "C" TN_API void __TN_EXTENSION_MAIN__(tn::name_space* ns, tn::process_context* process) {
    tni_namespace_impl::enter_host(process);
    regex_tn_ext::init(ns);
}

TN_API void tn_extension_main(tn::name_space* ns) { regex_tn_ext::init(ns); }
