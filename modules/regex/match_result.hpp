#pragma once
// A match result over a text of characters Ch. It shares a copy of the text it
// was matched against and keeps offsets into it, so copying the result, or
// changing or dropping the script's string, never leaves it reading memory
// that changed or went away.
#include <cstddef>
#include <memory>
#include <regex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "checked_iterator.hpp"
#include "value/numeric.hpp"

namespace tn_regex {
template <typename Ch>
class basic_match {
public:
    using string_type = std::basic_string<Ch>;
    using text_ptr = std::shared_ptr<string_type const>;
    using matches_type = std::match_results<checked_iterator<Ch>>;

    struct span {
        std::size_t begin = 0;
        std::size_t end = 0;
        bool matched = false;
    };

    basic_match() = default;

    // The outcome of a search over `text`; `matches` holds iterators into it.
    basic_match(text_ptr text, matches_type const& matches, bool found) : mText(std::move(text)), mReady(true) {
        std::size_t const size = mText->size();
        if (!found) {
            mSuffix = {size, size, false};
            return;
        }
        Ch const* const start = mText->data();
        mSubs.reserve(matches.size());
        for (auto const& sub : matches) {
            // The library leaves a group that took no part at the end of the text.
            mSubs.push_back({static_cast<std::size_t>(sub.first.base() - start),
                             static_cast<std::size_t>(sub.second.base() - start), sub.matched});
        }
        mPrefix = {0, mSubs[0].begin, mSubs[0].begin != 0};
        mSuffix = {mSubs[0].end, size, mSubs[0].end != size};
    }

    bool ready() const noexcept { return mReady; }
    bool empty() const noexcept { return mSubs.empty(); }
    std::size_t size() const noexcept { return mSubs.size(); }

    // The sub-match an index selects: beyond the size, and every negative
    // index, select the unmatched sub-match at the end of the text.
    span at(tn::numeric const& index) const noexcept {
        auto const i = static_cast<unsigned long long>(tn::saturating_integer(index));
        if (i < mSubs.size()) return mSubs[i];
        std::size_t const end = mText != nullptr ? mText->size() : 0;
        return {end, end, false};
    }

    // The characters of a sub-match; none when it did not match.
    string_type text_of(span const& s) const { return string_type(view_of(s)); }
    span const& prefix() const noexcept { return mPrefix; }
    span const& suffix() const noexcept { return mSuffix; }

    // Equal when both are not ready, or both are ready with equal texts in
    // every sub-match, the prefix and the suffix.
    friend bool operator==(basic_match const& a, basic_match const& b) {
        if (a.mReady != b.mReady) return false;
        if (!a.mReady) return true;
        if (a.mSubs.size() != b.mSubs.size()) return false;
        for (std::size_t i = 0; i < a.mSubs.size(); ++i)
            if (!a.same_text(a.mSubs[i], b, b.mSubs[i])) return false;
        return a.same_text(a.mPrefix, b, b.mPrefix) && a.same_text(a.mSuffix, b, b.mSuffix);
    }

private:
    std::basic_string_view<Ch> view_of(span const& s) const noexcept {
        if (!s.matched) return {};
        return std::basic_string_view<Ch>(*mText).substr(s.begin, s.end - s.begin);
    }
    bool same_text(span const& mine, basic_match const& other, span const& theirs) const noexcept {
        return view_of(mine) == other.view_of(theirs);
    }

    text_ptr mText;
    std::vector<span> mSubs;
    span mPrefix;
    span mSuffix;
    bool mReady = false;
};
}  // namespace tn_regex
