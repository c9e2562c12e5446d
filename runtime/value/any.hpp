#pragma once
// The script value: a handle to a shared, reference-counted proxy that owns
// one typed holder. Copying a handle shares the proxy; the value itself is
// copied only on request (clone, tn::copy).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "value/allocator.hpp"
#include "value/error.hpp"

namespace tn {
class name_space;
class numeric;
class callable;
}  // namespace tn

namespace tn_impl {
// The kinds that operators test all the time carry a fixed number in their
// holder: testing for one compares a byte instead of type_info objects
// (which compare names when the objects differ). 0: test by type_info.
template <typename T>
inline constexpr std::uint8_t kind_tag = 0;
template <>
inline constexpr std::uint8_t kind_tag<tn::numeric> = 1;
template <>
inline constexpr std::uint8_t kind_tag<std::string> = 2;
template <>
inline constexpr std::uint8_t kind_tag<bool> = 3;
template <>
inline constexpr std::uint8_t kind_tag<char> = 4;
template <>
inline constexpr std::uint8_t kind_tag<tn::callable> = 5;

// Per-kind behaviour of the holder operations; the primary template gives the
// defaults, value/kinds.hpp specialises it for every built-in kind.
template <typename T, typename = void>
struct kind_traits;

// The readable form of a mangled native type name; other names come back
// unchanged.
std::string cxx_demangle(char const* name);

class finalizer_release;

class any {
public:
    class baseHolder;
    template <typename T>
    class holder;

    struct proxy {
        std::uint8_t is_rvalue;
        // The kind tag of a proxy made in a cell (see in_cell), else 0.
        std::uint8_t cell;
        std::int16_t protect_level;
        std::uint64_t refcount;
        baseHolder* data;
    };

    // The proxy free list of this runtime copy: up to 512 blocks.
    static tn::allocator_type<proxy, 512> allocator;

    any() noexcept = default;
    any(any const& other) noexcept : mDat(other.mDat) {
        if (mDat != nullptr) ++mDat->refcount;
    }
    any(any&& other) noexcept : mDat(std::exchange(other.mDat, nullptr)) {}

    // A new ordinary value holding a copy of a native value.
    template <typename T, typename = std::enable_if_t<!std::is_same_v<std::decay_t<T>, any> &&
                                                      !std::is_convertible_v<T const&, char const*>>>
    any(T const& value) : mDat(make_proxy<T>(0, value)) {}
    // Character strings are held as std::string.
    any(char const* text) : mDat(make_proxy<std::string>(0, text)) {}

    ~any() { release(); }

    // An assignment stores the new value before it releases the old one, and
    // touches nothing after: a finalizer the release runs may free the slot
    // being assigned, the container that holds it, or the value assigned.
    any& operator=(any const& other) noexcept {
        proxy* const old = mDat;
        if (old == other.mDat) return *this;
        if (other.mDat != nullptr) ++other.mDat->refcount;
        mDat = other.mDat;
        drop(old);
        return *this;
    }
    any& operator=(any&& other) noexcept {
        if (this != &other) {
            proxy* const old = mDat;
            mDat = std::exchange(other.mDat, nullptr);
            drop(old);
        }
        return *this;
    }

    template <typename T, typename... Args>
    static any make(Args&&... args) {
        return any(make_proxy<T>(0, std::forward<Args>(args)...));
    }
    template <typename T, typename... Args>
    static any make_protect(Args&&... args) {
        return any(make_proxy<T>(1, std::forward<Args>(args)...));
    }
    template <typename T, typename... Args>
    static any make_constant(Args&&... args) {
        return any(make_proxy<T>(2, std::forward<Args>(args)...));
    }

    // Typed access. val() refuses constants; both refuse another type.
    template <typename T>
    T& val() const;
    template <typename T>
    T const& const_val() const;

    bool usable() const noexcept { return mDat != nullptr; }
    // Whether the value holds a T; false for an empty handle.
    template <typename T>
    bool holds() const noexcept;
    std::type_info const& type() const;
    std::string to_string() const;
    std::size_t hash() const;
    long long to_integer() const;
    bool compare(any const& other) const;
    bool operator==(any const& other) const { return compare(other); }
    bool operator!=(any const& other) const { return !compare(other); }
    std::shared_ptr<tn::name_space> const& get_ext() const;
    std::string get_type_name() const;

    void protect();
    void constant();
    void clone();
    void detach() const;
    void swap(any& other, bool raw = false);
    // The value's holder is replaced by a duplicate of the other value's:
    // every handle of this value sees a copy of that content. Both are
    // usable.
    void take_duplicate(any const& other);
    void swap(any&& other, bool raw = false) { swap(other, raw); }

    bool is_protect() const noexcept { return mDat != nullptr && mDat->protect_level > 0; }
    bool is_constant() const noexcept { return mDat != nullptr && mDat->protect_level > 1; }
    bool is_rvalue() const noexcept { return mDat != nullptr && mDat->is_rvalue != 0; }
    void mark_as_rvalue(bool mark) const noexcept {
        if (mDat != nullptr) mDat->is_rvalue = mark ? 1 : 0;
    }
    // Lowers the value to an ordinary movable temporary (tn::try_move).
    void make_movable() const noexcept {
        if (mDat != nullptr) {
            mDat->protect_level = 0;
            mDat->is_rvalue = 1;
        }
    }
    int protect_level() const noexcept { return mDat != nullptr ? mDat->protect_level : 0; }
    std::uint64_t refcount() const noexcept { return mDat != nullptr ? mDat->refcount : 0; }
    // The proxy's identity: two handles of one value share it.
    proxy const* get_proxy() const noexcept { return mDat; }
    baseHolder* get_holder() const noexcept { return mDat != nullptr ? mDat->data : nullptr; }

private:
    explicit any(proxy* p) noexcept : mDat(p) {}

    template <typename T, typename... Args>
    static proxy* make_proxy(std::int16_t level, Args&&... args);
    static proxy* new_proxy(baseHolder* data, std::int16_t level) {
        auto* p = static_cast<proxy*>(allocator.alloc());
        p->is_rvalue = 0;
        p->cell = 0;
        p->protect_level = level;
        p->refcount = 1;
        p->data = data;
        return p;
    }
    // Drops this handle's reference; the last one frees the value (see
    // value/release.hpp for the order).
    void release() noexcept {
        proxy* const p = mDat;
        mDat = nullptr;
        drop(p);
    }
    static void drop(proxy* p) noexcept {
        if (p != nullptr && --p->refcount == 0) destroy(p);
    }
    static void destroy(proxy* p) noexcept;
    // Destroys each value of a waiting list (see value/release.hpp).
    static void release_waiting(proxy* first) noexcept;
    friend class finalizer_release;

    // Numbers and booleans are made in cells: one block that holds the proxy
    // and, right after it, the holder the value was made with, so that making
    // one takes one block and reading one stays within it. A holder in a cell
    // never moves to another proxy: an exchange of holders gives the value a
    // copy elsewhere, and the cell's place stays unused until the proxy goes.
    template <typename T>
    static constexpr bool made_in_cell = kind_tag<T> == kind_tag<tn::numeric> || kind_tag<T> == kind_tag<bool>;
    static constexpr std::size_t cell_offset = sizeof(proxy);
    // Whether the proxy's holder is the one in its own cell.
    static bool in_cell(proxy const* p) noexcept {
        return p->cell != 0 &&
               p->data == reinterpret_cast<baseHolder const*>(reinterpret_cast<char const*>(p) + cell_offset);
    }
    // Frees the proxy's holder and the proxy.
    static void free_value(proxy* p) noexcept;
    // Destroys a holder that no proxy holds any more, or holds it back while
    // native code may still read it (see value/callout.hpp).
    static void dispose(baseHolder* data) noexcept;
    // Gives a value whose holder is in its cell a copy of it elsewhere.
    static void leave_cell(proxy* p);

    [[noreturn]] static void throw_type_error();
    [[noreturn]] static void throw_constant_error();

    proxy* mDat = nullptr;
};

// The count of callouts the host has begun (value/held_back.hpp); a holder
// is stamped with it when it is made. An extension module's runtime copy
// counts with the host's, which it is given at load.
extern std::atomic<std::uint64_t>* callout_count;

class any::baseHolder {
public:
    explicit baseHolder(std::uint8_t tag = 0) noexcept : mTag(tag) {}
    baseHolder(baseHolder const&) = delete;
    baseHolder& operator=(baseHolder const&) = delete;
    virtual ~baseHolder() = default;
    virtual std::type_info const& type() const = 0;
    virtual baseHolder* duplicate() = 0;
    virtual bool compare(baseHolder const* other) const = 0;
    virtual long long to_integer() const = 0;
    virtual std::string to_string() const = 0;
    virtual std::size_t hash() const = 0;
    virtual void detach() = 0;
    virtual void kill() = 0;
    virtual std::shared_ptr<tn::name_space> const& get_ext() const = 0;
    virtual char const* get_type_name() const = 0;

    // The tagged kinds before the callable hold no other value.
    bool is_scalar() const noexcept { return mTag != 0 && mTag < kind_tag<tn::callable>; }

    template <typename T>
    bool holds() const noexcept {
        if constexpr (kind_tag<T> != 0)
            return mTag == kind_tag<T>;
        else
            // A tagged holder holds one of the tagged kinds, never a T.
            return mTag == 0 && type() == typeid(T);
    }
    // The kind_tag of the held kind; 0 for the untagged ones.
    std::uint8_t tag() const noexcept { return mTag; }
    // How many callouts had begun when the holder was made: native code that
    // began one before may read it (value/held_back.hpp). never_held for the
    // kinds whose value natives copy out before they call out (numbers,
    // booleans, characters): those go at once.
    virtual std::uint64_t birth() const noexcept = 0;
    static constexpr std::uint64_t never_held = ~std::uint64_t{0};

private:
    std::uint8_t mTag;
};

// A holder's birth, 48 bits in the padding after its tag. Kinds of byte
// alignment (numbers, characters) put their value there instead and have none.
template <bool Stamped>
struct birth_stamp {
    birth_stamp() noexcept = default;
    static constexpr std::uint64_t value() noexcept { return any::baseHolder::never_held; }
};
template <>
struct [[gnu::packed]] birth_stamp<true> {
    birth_stamp() noexcept {
        std::uint64_t const now = callout_count->load(std::memory_order_relaxed);
        mLow = static_cast<std::uint32_t>(now);
        mHigh = static_cast<std::uint16_t>(now >> 32);
    }
    std::uint64_t value() const noexcept { return (std::uint64_t{mHigh} << 32) | mLow; }

private:
    std::uint16_t mHigh;
    std::uint32_t mLow;
};

// The holder of a native value of type T, with its own free list.
template <typename T>
class any::holder final : public any::baseHolder {
public:
    using traits = kind_traits<T>;

    inline static tn::allocator_type<holder, 64> allocator;

    template <typename... Args>
    static holder* create(Args&&... args) {
        (void)prefilled;
        void* block = allocator.alloc();
        try {
            return ::new (block) holder(std::forward<Args>(args)...);
        } catch (...) {
            allocator.free(block);
            throw;
        }
    }

    std::type_info const& type() const override { return typeid(T); }
    baseHolder* duplicate() override { return create(mDat); }
    bool compare(baseHolder const* other) const override {
        if (!other->holds<T>()) return false;
        return traits::equal(this, other, mDat, static_cast<holder const*>(other)->mDat);
    }
    long long to_integer() const override { return traits::to_integer(mDat); }
    std::string to_string() const override { return traits::to_string(mDat); }
    std::size_t hash() const override { return traits::hash(mDat); }
    void detach() override { traits::detach(mDat); }
    void kill() override {
        this->~holder();
        allocator.free(this);
    }
    std::shared_ptr<tn::name_space> const& get_ext() const override { return traits::ext(); }
    char const* get_type_name() const override { return traits::type_name(); }
    std::uint64_t birth() const noexcept override { return mBirth.value(); }

private:
    [[no_unique_address]] birth_stamp<(alignof(T) >= 4)> mBirth;

public:
    T mDat;

private:
    friend class any;
    template <typename... Args>
    explicit holder(Args&&... args) : baseHolder(kind_tag<T>), mDat(std::forward<Args>(args)...) {}

    // Half the list is filled once per runtime copy, at start-up.
    inline static bool const prefilled = (allocator.prefill(), true);
};

// A cell: a proxy, then the holder of the kind the cell was made for. Each
// kind has its own free list of cells.
template <typename T>
struct cell_block {
    any::proxy head;
    alignas(any::holder<T>) unsigned char body[sizeof(any::holder<T>)];
};
template <typename T>
inline tn::allocator_type<cell_block<T>, 512> cell_allocator;

template <typename T, typename... Args>
any::proxy* any::make_proxy(std::int16_t level, Args&&... args) {
    if constexpr (made_in_cell<T>) {
        static_assert(offsetof(cell_block<T>, body) == cell_offset, "the holder follows the proxy");
        void* const block = cell_allocator<T>.alloc();
        baseHolder* data;
        try {
            data = ::new (static_cast<cell_block<T>*>(block)->body) holder<T>(std::forward<Args>(args)...);
        } catch (...) {
            cell_allocator<T>.free(block);
            throw;
        }
        auto* p = static_cast<proxy*>(block);
        p->is_rvalue = 0;
        p->cell = kind_tag<T>;
        p->protect_level = level;
        p->refcount = 1;
        p->data = data;
        return p;
    }
    baseHolder* data = holder<T>::create(std::forward<Args>(args)...);
    try {
        return new_proxy(data, level);
    } catch (...) {
        data->kill();
        throw;
    }
}

template <typename T>
bool any::holds() const noexcept {
    return mDat != nullptr && mDat->data->holds<T>();
}

template <typename T>
T& any::val() const {
    if (!holds<T>()) throw_type_error();
    if (mDat->protect_level >= 2) throw_constant_error();
    return static_cast<holder<T>*>(mDat->data)->mDat;
}

template <typename T>
T const& any::const_val() const {
    if (!holds<T>()) throw_type_error();
    return static_cast<holder<T> const*>(mDat->data)->mDat;
}

std::ostream& operator<<(std::ostream& out, any const& value);
}  // namespace tn_impl

namespace tn {
// Value categories: a copy takes over a movable temporary and clones anything else.
tn_impl::any copy(tn_impl::any value);
void copy_no_return(tn_impl::any& value);
tn_impl::any lvalue(tn_impl::any const& value);
tn_impl::any rvalue(tn_impl::any const& value);
tn_impl::any try_move(tn_impl::any const& value);
}  // namespace tn

#include "value/kinds.hpp"
