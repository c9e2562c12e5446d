#pragma once
// The script functions of regular expressions and match results over
// characters Ch, shared by the narrow (regex) and wide (unicode) modules.
// Compiling, searching and replacing run on the deep stack.
#include <iterator>
#include <optional>
#include <regex>
#include <string>

#include "bounded_counts.hpp"
#include "checked_iterator.hpp"
#include "deep_stack.hpp"
#include "match_result.hpp"
#include "value/any.hpp"
#include "value/numeric.hpp"

namespace tn_regex {
template <typename Ch>
struct regex_ops {
    using regex_type = std::basic_regex<Ch>;
    using string_type = std::basic_string<Ch>;
    using result_type = basic_match<Ch>;
    using iterator = checked_iterator<Ch>;

    static tn_impl::any build(string_type const& pattern) { return make(pattern, std::regex_constants::ECMAScript); }
    static tn_impl::any build_optimize(string_type const& pattern) {
        return make(pattern, std::regex_constants::ECMAScript | std::regex_constants::optimize);
    }

    // The first match anywhere in the text; `match` and `search` are this.
    static result_type search(regex_type& re, string_type const& text) {
        auto const shared = std::make_shared<string_type const>(text);
        result_type result;
        run_deep([&](stack_limit& limit) {
            typename result_type::matches_type matches;
            Ch const* const start = shared->data();
            bool const found =
                std::regex_search(iterator(start, &limit), iterator(start + shared->size(), &limit), matches, re);
            result = result_type(shared, matches, found);
        });
        return result;
    }

    // Every match replaced by the format, which is read up to its first NUL.
    static string_type replace(regex_type& re, string_type const& text, string_type const& format) {
        string_type out;
        run_deep([&](stack_limit& limit) {
            Ch const* const start = text.data();
            std::regex_replace(std::back_inserter(out), iterator(start, &limit),
                               iterator(start + text.size(), &limit), re, format.c_str());
        });
        return out;
    }

    static bool ready(result_type const& r) { return r.ready(); }
    static bool empty(result_type const& r) { return r.empty(); }
    static tn::numeric size(result_type const& r) { return count(r.size()); }
    static tn::numeric length(result_type const& r, tn::numeric const& index) {
        auto const s = r.at(index);
        return count(s.matched ? s.end - s.begin : 0);
    }
    static tn::numeric position(result_type const& r, tn::numeric const& index) { return count(r.at(index).begin); }
    static string_type str(result_type const& r, tn::numeric const& index) { return r.text_of(r.at(index)); }
    static string_type prefix(result_type const& r) { return r.text_of(r.prefix()); }
    static string_type suffix(result_type const& r) { return r.text_of(r.suffix()); }

private:
    static tn::numeric count(std::size_t n) noexcept { return tn::numeric(static_cast<long long>(n)); }

    static tn_impl::any make(string_type const& pattern, std::regex_constants::syntax_option_type flags) {
        std::optional<string_type> const bounded = bounded_counts(pattern);
        std::optional<regex_type> re;
        // The library's parser recurses per nested group and per term.
        run_deep([&](stack_limit&) { re.emplace(bounded ? *bounded : pattern, flags); });
        return tn_impl::any::make<regex_type>(std::move(*re));
    }
};
}  // namespace tn_regex
