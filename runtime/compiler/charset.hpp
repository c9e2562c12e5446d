#pragma once
// Source character sets. The scanner converts each text it scans to wide
// characters, asks the set which characters may form identifiers, and
// converts identifier, literal and operator texts back to the set's bytes.
#include <deque>
#include <string>

namespace tn {
// The set numbers; any other number scans as ascii.
enum class charset : int { ascii = 0, utf8 = 1, gbk = 2 };

namespace codecvt {
class charset {
public:
    virtual ~charset() = default;
    virtual std::u32string local2wide(std::deque<char> const& bytes) const = 0;
    virtual std::string wide2local(std::u32string const& text) const = 0;
    // Whether the character may stand in an identifier (and start a string
    // literal's suffix).
    virtual bool is_identifier(char32_t c) const = 0;
};

// One byte per character; only ASCII letters, digits and "_" form identifiers.
class ascii final : public charset {
public:
    std::u32string local2wide(std::deque<char> const& bytes) const override;
    std::string wide2local(std::u32string const& text) const override;
    bool is_identifier(char32_t c) const override;
};

// Strict UTF-8: malformed input raises std::range_error
// "wstring_convert: from_bytes error"; a character that has no encoding
// (a surrogate or beyond U+10FFFF) raises "wstring_convert: to_bytes error".
// Identifiers may also use U+3007 and the unified ideographs U+4E00-U+9FEF.
class utf8 final : public charset {
public:
    std::u32string local2wide(std::deque<char> const& bytes) const override;
    std::string wide2local(std::u32string const& text) const override;
    bool is_identifier(char32_t c) const override;
};

// A byte of 0x80 or more leads a two-byte character (lead << 8 | trail);
// a text ending in a lone lead byte raises compile_error "Codecvt: Bad encoding.".
class gbk final : public charset {
public:
    std::u32string local2wide(std::deque<char> const& bytes) const override;
    std::string wide2local(std::u32string const& text) const override;
    bool is_identifier(char32_t c) const override;
};

// The converter for a set number: gbk, utf8, or ascii for any other number.
// Converters hold no state, so one shared instance of each serves every scan.
charset const& converter_for(tn::charset set) noexcept;
}  // namespace codecvt
}  // namespace tn
