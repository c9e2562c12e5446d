#pragma once
// The module's character sets: each widens local text (bytes) to wide text,
// narrows wide text back, and says which wide characters may stand in an
// identifier. Script values hold them by shared pointer.
#include <string>

namespace codecvt_impl {
class charset {
public:
    virtual ~charset() = default;
    virtual std::wstring local2wide(std::string const& text) const = 0;
    virtual std::string wide2local(std::wstring const& text) const = 0;
    virtual bool is_identifier(wchar_t c) const = 0;
};

// One character per byte, the byte read as a signed 8-bit number; narrowing
// keeps the low 8 bits of each code.
class ascii final : public charset {
public:
    std::wstring local2wide(std::string const& text) const override;
    std::string wide2local(std::wstring const& text) const override;
    bool is_identifier(wchar_t c) const override;
};

// Strict UTF-8, the decoder the compiler reads sources with.
class utf8 final : public charset {
public:
    std::wstring local2wide(std::string const& text) const override;
    std::string wide2local(std::wstring const& text) const override;
    bool is_identifier(wchar_t c) const override;
};

// A byte of 0x80 or more leads a pair, whose code is lead << 8 | trail.
class gbk final : public charset {
public:
    std::wstring local2wide(std::string const& text) const override;
    std::string wide2local(std::wstring const& text) const override;
    bool is_identifier(wchar_t c) const override;
};
}  // namespace codecvt_impl
