#include "value/any.hpp"
#include "value/numeric.hpp"
#include "value/held_back.hpp"
#include "value/release.hpp"
#include "value/stack_guard.hpp"

#include <cxxabi.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <utility>

namespace tn {
std::atomic<std::int64_t> global_thread_counter{0};
}

namespace tn_impl {
tn::allocator_type<any::proxy, 512> any::allocator;

namespace {
// The proxy list is filled once the runtime copy starts; until then it is an
// empty list that start-up code may already use.
struct proxy_list_prefill {
    proxy_list_prefill() {
        any::allocator.prefill();
        cell_allocator<tn::numeric>.prefill();
        cell_allocator<bool>.prefill();
    }
} const prefill_proxies;
}  // namespace

void any::free_value(proxy* p) noexcept {
    baseHolder* const data = p->data;
    bool const own = data != nullptr && !in_cell(p);
    switch (p->cell) {
        case 0: allocator.free(p); break;
        case kind_tag<tn::numeric>: cell_allocator<tn::numeric>.free(p); break;
        default: cell_allocator<bool>.free(p); break;
    }
    // The proxy is gone first: a finalizer the holder runs finds no trace of it.
    if (own) {
        if (goes_at_once(data))
            data->kill();
        else
            dispose(data);
    }
}

void any::leave_cell(proxy* p) {
    if (in_cell(p)) p->data = p->data->duplicate();
}

std::string cxx_demangle(char const* name) {
    int status = 0;
    char* readable = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    if (status != 0 || readable == nullptr) return name;
    std::string result(readable);
    std::free(readable);
    return result;
}

void throw_no_integer() { throw qel::error("E000M"); }
void throw_not_hashable() { throw qel::error("E000F"); }
void throw_no_extension(char const* type_name) {
    throw tn::runtime_error("Target type \"" + cxx_demangle(type_name) + "\" doesn't have extension field.");
}
void any::throw_type_error() { throw qel::error("E0006"); }
void any::throw_constant_error() { throw qel::error("E000K"); }

namespace {
// The values of this thread whose last reference went while another value
// was being freed. They wait, linked through their proxies' reference count
// (zero and unused once a value is doomed), so that freeing a long chain (a
// linked list of structures, containers in containers) takes a bounded
// native stack. A value freed while no other is being freed frees them.
constinit thread_local flow_releases this_flow;

// The running flow's state, read afresh: a fiber suspended in a finalizer
// may go on on another thread, and a thread-local address the compiler kept
// from before the finalizer ran would be the former thread's.
[[gnu::noipa]] flow_releases& running_flow() noexcept { return this_flow; }

// The share of the native stack left at the outermost finalizer that the
// ones nested in it may take, 1 in this many: enough for some fifty shallow
// finalizers to see what they drop go on a fiber's stack (some five hundred
// on the main thread's), little enough to leave each of them nearly all the
// stack a plain call has there.
constexpr std::size_t nesting_share = 16;

any::proxy* next_waiting(any::proxy const* p) noexcept {
    return reinterpret_cast<any::proxy*>(static_cast<std::uintptr_t>(p->refcount));
}
void set_next_waiting(any::proxy* p, any::proxy* next) noexcept {
    p->refcount = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(next));
}
void append_waiting(any::proxy*& first, any::proxy*& last, any::proxy* p) noexcept {
    set_next_waiting(p, nullptr);
    if (last != nullptr)
        set_next_waiting(last, p);
    else
        first = p;
    last = p;
}
}  // namespace

// Freeing a value goes through the values it releases depth first, in the
// order it releases them, as plain recursion would: what a value held goes
// before the value released after it.
void any::destroy(proxy* p) noexcept {
    if (p->data == nullptr || p->data->is_scalar()) {
        free_value(p);
        return;
    }
    flow_releases& flow = this_flow;
    if (flow.queue.draining) {
        append_waiting(flow.queue.first, flow.queue.last, p);
        return;
    }
    // A finalizer nested into the nest's reserve of stack starts no other.
    finalizer_nest& nest = flow.finalizers;
    if (nest.depth > 0 && native_stack_left() <= nest.reserve) {
        append_waiting(nest.first, nest.last, p);
        return;
    }
    release_queue* queue = &flow.queue;
    queue->draining = true;
    proxy* rest = nullptr;  // the values still to free, next first
    for (;;) {
        queue->first = queue->last = nullptr;
        free_value(p);
        queue = &running_flow().queue;
        if (queue->first != nullptr) {
            set_next_waiting(queue->last, rest);
            rest = queue->first;
        }
        if (rest == nullptr) break;
        p = rest;
        rest = next_waiting(p);
    }
    queue->first = queue->last = nullptr;
    queue->draining = false;
}

void any::release_waiting(proxy* first) noexcept {
    while (first != nullptr) {
        proxy* const p = first;
        first = next_waiting(p);
        destroy(p);
    }
}

immediate_release::immediate_release() noexcept
    : mSaved(std::exchange(running_flow().queue, release_queue{})),
      mFinalizers(std::exchange(running_flow().finalizers.depth, 0)),
      mReserve(running_flow().finalizers.reserve) {}

immediate_release::~immediate_release() {
    flow_releases& flow = running_flow();
    flow.queue = mSaved;
    flow.finalizers.depth = mFinalizers;
    flow.finalizers.reserve = mReserve;
}

finalizer_release::finalizer_release() noexcept : mSaved(std::exchange(running_flow().queue, release_queue{})) {
    finalizer_nest& nest = running_flow().finalizers;
    if (nest.depth++ == 0) {
        std::size_t const left = native_stack_left();
        nest.reserve = left - left / nesting_share;
    }
}

finalizer_release::~finalizer_release() {
    flow_releases& flow = running_flow();
    flow.queue = mSaved;
    finalizer_nest& nest = flow.finalizers;
    if (--nest.depth > 0 || nest.first == nullptr) return;
    // Being freed, the outermost instance releases what waits: onto the list
    // when it is freed from it, else each value drains the list in turn.
    any::proxy* const waiting = std::exchange(nest.first, nullptr);
    nest.last = nullptr;
    any::release_waiting(waiting);
}

void exchange_flow_releases(flow_releases& other) noexcept { std::swap(running_flow(), other); }

void finalizer_release::release_abandoned(flow_releases& flow) noexcept {
    // What waited for the abandoned flow's own release to go on, then what
    // waited for its outermost finalizer.
    any::proxy* const queued = std::exchange(flow.queue, release_queue{}).first;
    any::proxy* const nested = std::exchange(flow.finalizers, finalizer_nest{}).first;
    any::release_waiting(queued);
    any::release_waiting(nested);
}

std::type_info const& any::type() const { return mDat != nullptr ? mDat->data->type() : typeid(void); }

std::string any::to_string() const { return mDat != nullptr ? mDat->data->to_string() : "Null"; }

std::size_t any::hash() const { return mDat != nullptr ? mDat->data->hash() : std::hash<void*>()(nullptr); }

long long any::to_integer() const { return mDat != nullptr ? mDat->data->to_integer() : 0; }

bool any::compare(any const& other) const {
    if (mDat == nullptr || other.mDat == nullptr) return mDat == other.mDat;
    return mDat->data->compare(other.mDat->data);
}

std::shared_ptr<tn::name_space> const& any::get_ext() const {
    if (mDat == nullptr) throw tn::runtime_error("Type doesn't have extension field.");
    return mDat->data->get_ext();
}

std::string any::get_type_name() const {
    return mDat != nullptr ? cxx_demangle(mDat->data->get_type_name()) : std::string("void");
}

void any::protect() {
    if (mDat == nullptr) return;
    if (mDat->protect_level >= 2) throw qel::error("E000G");
    mDat->protect_level = 1;
}

void any::constant() {
    if (mDat != nullptr) mDat->protect_level = 2;
}

void any::clone() {
    if (mDat == nullptr) return;
    baseHolder* copy = mDat->data->duplicate();
    proxy* fresh;
    try {
        fresh = new_proxy(copy, 0);
    } catch (...) {
        copy->kill();
        throw;
    }
    // The copy is stored before the original is released: a finalizer that
    // runs then may free whatever holds this handle.
    proxy* const old = std::exchange(mDat, fresh);
    if (--old->refcount == 0) destroy(old);
}

void any::detach() const {
    if (mDat != nullptr) mDat->data->detach();
}

void any::swap(any& other, bool raw) {
    if (raw && mDat != nullptr && other.mDat != nullptr) {
        if (mDat->is_rvalue != 0 || mDat->protect_level > 0 || other.mDat->protect_level > 0)
            throw qel::error("E000J");
        proxy* const a = mDat;
        proxy* const b = other.mDat;
        baseHolder* const x = a->data;
        baseHolder* const y = b->data;
        if ((a->cell != 0 || b->cell != 0) && x != nullptr && y != nullptr) {
            // Two numbers or two booleans exchange what they hold.
            if (x->tag() == y->tag() && x->tag() == kind_tag<tn::numeric>) {
                std::swap(static_cast<holder<tn::numeric>*>(x)->mDat, static_cast<holder<tn::numeric>*>(y)->mDat);
                return;
            }
            if (x->tag() == y->tag() && x->tag() == kind_tag<bool>) {
                std::swap(static_cast<holder<bool>*>(x)->mDat, static_cast<holder<bool>*>(y)->mDat);
                return;
            }
            // Otherwise a holder in a cell is copied out first; a failed
            // copy leaves both values as they were.
            baseHolder* const y_out = in_cell(b) ? y->duplicate() : nullptr;
            try {
                leave_cell(a);
            } catch (...) {
                if (y_out != nullptr) y_out->kill();
                throw;
            }
            if (y_out != nullptr) b->data = y_out;
        }
        std::swap(a->data, b->data);
        return;
    }
    std::swap(mDat, other.mDat);
}

void any::take_duplicate(any const& other) {
    baseHolder* const fresh = other.mDat->data->duplicate();
    bool const was_in_cell = in_cell(mDat);
    baseHolder* const old = std::exchange(mDat->data, fresh);
    if (!was_in_cell) dispose(old);
}

std::ostream& operator<<(std::ostream& out, any const& value) { return out << value.to_string(); }
}  // namespace tn_impl

namespace tn {
using tn_impl::any;

any copy(any value) {
    copy_no_return(value);
    return value;
}

void copy_no_return(any& value) {
    if (!value.usable()) return;
    if (value.is_rvalue()) {
        value.mark_as_rvalue(false);
        return;
    }
    // A number, the commonest copy, is made directly: nothing to detach.
    if (value.holds<tn::numeric>()) {
        value = any(value.const_val<tn::numeric>());
        return;
    }
    value.clone();
    value.detach();
}

any lvalue(any const& value) {
    value.mark_as_rvalue(false);
    return value;
}

any rvalue(any const& value) {
    value.mark_as_rvalue(true);
    return value;
}

any try_move(any const& value) {
    if (value.usable() && value.refcount() == 1) {
        // The only handle: the result may be taken over by the next copy.
        value.make_movable();
    }
    return value;
}
}  // namespace tn
