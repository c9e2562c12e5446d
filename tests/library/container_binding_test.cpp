// The bound signatures of the container members: kind, argument count, the
// count message, the type message of a wrong first argument; then later
// argument positions and constant receivers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library_test_support.hpp"
#include "value/handles.hpp"
#include "value/value.hpp"

namespace library_test {
namespace {
using namespace tn_impl;

// Checks how the container members are bound to script callables and what calling them hands back.
// A table gives each listed member's kind, argument count and receiver type, and one loop provokes
// the count error and the type error from every row. Hand-written cases then cover errors at later
// positions, constant receivers, and whether results share storage with their container. Calls go
// through the same helper with a vector of values whose first entry is the receiver, and failures
// are compared as complete message texts. The type names defined here are shared by the table and
// the cases.
std::string const array = demangled(typeid(array_type));
std::string const array_it = demangled(typeid(array_iterator));
std::string const list = demangled(typeid(list_type));
std::string const list_it = demangled(typeid(list_iterator));
std::string const set = demangled(typeid(hash_set_type));
std::string const map = demangled(typeid(hash_map_type));
std::string const pair = demangled(typeid(pair_type));

// One expected binding. The references bind to objects that live elsewhere, so those objects must
// outlive the table.
struct row {
    ext_ptr const& ns;
    char const* name;
    // Decides how a script may reach the member. The three set operations are force_regular:
    // writing s.merge on a set ends with "Cannot call regular function as member function."
    kind member_kind;
    // Includes the receiver, so a property such as "front" has 1 and "at" with its index has 2.
    std::size_t count;
    // Type name that the error message must give as expected for argument 1, the receiver.
    std::string const& first_expected;
};

// The rows refer to the name strings above, which must stay defined before this table: objects in
// one file are initialised in order of definition. Copying a row into the vector copies the
// reference, which still leads to the same string.
std::vector<row> const rows = {
    {array_iterator_ext, "next", kind::request_fold, 1, array_it},
    {array_iterator_ext, "next_n", kind::request_fold, 2, array_it},
    {array_iterator_ext, "prev", kind::request_fold, 1, array_it},
    {array_iterator_ext, "prev_n", kind::request_fold, 2, array_it},
    {array_iterator_ext, "data", kind::property, 1, array_it},
    {array_ext, "at", kind::request_fold, 2, array},
    {array_ext, "front", kind::property, 1, array},
    {array_ext, "back", kind::property, 1, array},
    {array_ext, "begin", kind::property, 1, array},
    {array_ext, "end", kind::property, 1, array},
    {array_ext, "empty", kind::request_fold, 1, array},
    {array_ext, "size", kind::property, 1, array},
    {array_ext, "clear", kind::request_fold, 1, array},
    {array_ext, "insert", kind::request_fold, 3, array},
    {array_ext, "erase", kind::request_fold, 2, array},
    {array_ext, "push_front", kind::request_fold, 2, array},
    {array_ext, "pop_front", kind::request_fold, 1, array},
    {array_ext, "push_back", kind::request_fold, 2, array},
    {array_ext, "pop_back", kind::request_fold, 1, array},
    {array_ext, "sort", kind::request_fold, 2, array},
    {array_ext, "to_hash_set", kind::request_fold, 1, array},
    {array_ext, "to_hash_map", kind::request_fold, 1, array},
    {array_ext, "enumerate", kind::request_fold, 1, array},
    {array_ext, "to_list", kind::request_fold, 1, array},
    {array_ext, "join", kind::request_fold, 2, array},
    {list_iterator_ext, "next", kind::request_fold, 1, list_it},
    {list_iterator_ext, "prev", kind::request_fold, 1, list_it},
    {list_iterator_ext, "data", kind::property, 1, list_it},
    {list_ext, "front", kind::property, 1, list},
    {list_ext, "back", kind::property, 1, list},
    {list_ext, "begin", kind::property, 1, list},
    {list_ext, "end", kind::property, 1, list},
    {list_ext, "empty", kind::request_fold, 1, list},
    {list_ext, "size", kind::property, 1, list},
    {list_ext, "clear", kind::request_fold, 1, list},
    {list_ext, "insert", kind::request_fold, 3, list},
    {list_ext, "erase", kind::request_fold, 2, list},
    {list_ext, "push_front", kind::request_fold, 2, list},
    {list_ext, "pop_front", kind::request_fold, 1, list},
    {list_ext, "push_back", kind::request_fold, 2, list},
    {list_ext, "pop_back", kind::request_fold, 1, list},
    {list_ext, "remove", kind::request_fold, 2, list},
    {list_ext, "reverse", kind::request_fold, 1, list},
    {list_ext, "unique", kind::request_fold, 1, list},
    {list_ext, "sort", kind::request_fold, 2, list},
    {pair_ext, "first", kind::property, 1, pair},
    {pair_ext, "key", kind::property, 1, pair},
    {pair_ext, "second", kind::property, 1, pair},
    {pair_ext, "value", kind::property, 1, pair},
    {hash_set_ext, "empty", kind::request_fold, 1, set},
    {hash_set_ext, "size", kind::property, 1, set},
    {hash_set_ext, "clear", kind::request_fold, 1, set},
    {hash_set_ext, "insert", kind::request_fold, 2, set},
    {hash_set_ext, "erase", kind::request_fold, 2, set},
    {hash_set_ext, "exist", kind::request_fold, 2, set},
    {hash_set_ext, "intersect", kind::force_regular, 2, set},
    {hash_set_ext, "merge", kind::force_regular, 2, set},
    {hash_set_ext, "subtract", kind::force_regular, 2, set},
    {hash_map_ext, "empty", kind::request_fold, 1, map},
    {hash_map_ext, "size", kind::property, 1, map},
    {hash_map_ext, "clear", kind::request_fold, 1, map},
    {hash_map_ext, "insert", kind::request_fold, 3, map},
    {hash_map_ext, "erase", kind::request_fold, 2, map},
    {hash_map_ext, "at", kind::request_fold, 2, map},
    {hash_map_ext, "exist", kind::request_fold, 2, map},
    {hash_map_ext, "keys", kind::request_fold, 1, map},
    {hash_map_ext, "values", kind::request_fold, 1, map},
};

any num(long long n) { return any(tn::numeric(n)); }
// Wraps a std::string, which error messages call "tn::string" when it is the provided value.
any str(char const* s) { return any(std::string(s)); }

TEST(ContainerBinding, EveryRow) {
    for (row const& r : rows) {
        SCOPED_TRACE(r.name);
        any const& function = member(r.ns, r.name);
        // Asserted rather than expected, since the lines below read the value as a callable.
        ASSERT_EQ(function.type(), typeid(tn::callable));
        EXPECT_EQ(function.protect_level(), 1);
        tn::callable const& callable = function.const_val<tn::callable>();
        EXPECT_EQ(callable.kind(), r.member_kind);
        // target() gives null when the stored function is of another type, so the pointer is
        // checked before the argument count is read through it.
        tn_impl::tni const* native = callable.get_function().target<tn_impl::tni>();
        ASSERT_NE(native, nullptr);
        EXPECT_EQ(native->get_holder().argument_count(), r.count);

        // Passes one empty value too many; for "at" the message must report 2 expected and 3
        // given.
        EXPECT_EQ(error_text([&] { call(r.ns, r.name, std::vector<any>(r.count + 1)); }),
                  wrong_size(r.count, r.count + 1));
        // Every argument is a number, which no receiver in the table accepts. Later arguments may
        // be wrong as well, as in array "insert", whose second must be an iterator, yet the
        // message has to name position 1.
        std::vector<any> args(r.count, num(1));
        EXPECT_EQ(error_text([&] { call(r.ns, r.name, args); }), invalid_argument(1, r.first_expected, "tn::numeric"));
    }
}

TEST(ContainerBinding, LaterPositions) {
    any const a = any::make<array_type>(array_type{num(1)});
    any const l = any::make<list_type>(list_type{num(1)});
    // A genuine array iterator: the right receiver for "next_n", and the wrong kind of iterator
    // for a list's "insert".
    any const a_begin = call(array_ext, "begin", {a});
    struct Case {
        ext_ptr const& ns;
        char const* name;
        std::vector<any> args;
        std::string error;
    };
    // Most cases pass a correct receiver so that checking gets as far as position 2. Where both
    // arguments are wrong, as in "at" with a number and a string, the first one is reported. The
    // "join" case shows the two names of one type: the expected side uses the demangled
    // std::string, while a provided string appears as "tn::string".
    Case const cases[] = {
        {array_ext, "at", {a, str("0")}, invalid_argument(2, "tn::numeric", "tn::string")},
        {array_ext, "at", {num(0), str("0")}, invalid_argument(1, array, "tn::numeric")},
        {array_ext, "join", {a, num(0)}, invalid_argument(2, demangled(typeid(std::string)), "tn::numeric")},
        {array_ext, "insert", {a, l, num(0)}, invalid_argument(2, array_it, "tn::list")},
        {array_iterator_ext, "next_n", {a_begin, str("1")}, invalid_argument(2, "tn::numeric", "tn::string")},
        {list_ext, "erase", {l, num(0)}, invalid_argument(2, list_it, "tn::numeric")},
        {list_ext, "insert", {l, a_begin, num(0)}, invalid_argument(2, list_it, "tn::array::iterator")},
        {hash_set_ext, "merge", {num(0), num(0)}, invalid_argument(1, set, "tn::numeric")},
    };
    for (Case const& c : cases) EXPECT_EQ(error_text([&] { call(c.ns, c.name, c.args); }), c.error) << c.name;
}

// Members that read accept a constant container; members that take it
// writable refuse it with "E000K", even those that only read it.
TEST(ContainerBinding, ConstantReceivers) {
    // Works on its by-value parameter and returns it, so the marked values below can be declared
    // const.
    auto constant = [](any value) {
        value.constant();
        return value;
    };
    any const a = constant(any::make<array_type>(array_type{num(2), num(1)}));
    any const l = constant(any::make<list_type>(list_type{num(2), num(1)}));
    any const s = constant(any::make<hash_set_type>(hash_set_type{num(1)}));
    any const m = constant(any::make<hash_map_type>(hash_map_type{{num(1), num(2)}}));
    any const p = constant(any::make<pair_type>(num(1), num(2)));
    // Only the iterator is marked. The array beneath it has to be an ordinary one, because "begin"
    // itself refuses a constant array.
    any const it = constant(call(array_ext, "begin", {any::make<array_type>(array_type{num(1)})}));
    // The full text of the error, so a refusal must match exactly and another failure cannot pass
    // for it.
    std::string const refused = qel::error("E000K").what();
    struct Case {
        ext_ptr const& ns;
        char const* name;
        std::vector<any> args;
        // True expects the call to finish with "no error"; false expects the refusal text.
        bool accepted;
    };
    // Reading alone does not decide the outcome: "begin", "exist" and the map's "at" are refused,
    // while "keys" and the set operations are accepted, even with the same constant set as both
    // operands. The "sort" cases pass an empty value as comparator and still expect the refusal,
    // not a complaint about the comparator.
    Case const cases[] = {
        {array_ext, "at", {a, num(0)}, true},          {array_ext, "front", {a}, true},
        {array_ext, "back", {a}, true},                {array_ext, "empty", {a}, true},
        {array_ext, "size", {a}, true},                {array_ext, "join", {a, str(",")}, true},
        {array_ext, "to_list", {a}, true},             {array_ext, "to_hash_set", {a}, true},
        {array_ext, "enumerate", {a}, true},           {array_ext, "begin", {a}, false},
        {array_ext, "end", {a}, false},                {array_ext, "clear", {a}, false},
        {array_ext, "push_back", {a, num(3)}, false},  {array_ext, "push_front", {a, num(3)}, false},
        {array_ext, "pop_front", {a}, false},          {array_ext, "pop_back", {a}, false},
        {array_ext, "sort", {a, any()}, false},        {array_iterator_ext, "next", {it}, false},
        {array_iterator_ext, "data", {it}, false},     {list_ext, "size", {l}, true},
        {list_ext, "empty", {l}, true},                {list_ext, "front", {l}, true},
        {list_ext, "back", {l}, true},                 {list_ext, "begin", {l}, false},
        {list_ext, "end", {l}, false},                 {list_ext, "clear", {l}, false},
        {list_ext, "push_back", {l, num(3)}, false},   {list_ext, "pop_front", {l}, false},
        {list_ext, "remove", {l, num(1)}, false},      {list_ext, "reverse", {l}, false},
        {list_ext, "unique", {l}, false},              {list_ext, "sort", {l, any()}, false},
        {hash_set_ext, "size", {s}, true},             {hash_set_ext, "empty", {s}, true},
        {hash_set_ext, "merge", {s, s}, true},         {hash_set_ext, "intersect", {s, s}, true},
        {hash_set_ext, "subtract", {s, s}, true},      {hash_set_ext, "insert", {s, num(2)}, false},
        {hash_set_ext, "erase", {s, num(1)}, false},   {hash_set_ext, "exist", {s, num(1)}, false},
        {hash_set_ext, "clear", {s}, false},           {hash_map_ext, "size", {m}, true},
        {hash_map_ext, "empty", {m}, true},            {hash_map_ext, "keys", {m}, true},
        {hash_map_ext, "values", {m}, true},           {hash_map_ext, "at", {m, num(1)}, false},
        {hash_map_ext, "exist", {m, num(1)}, false},   {hash_map_ext, "insert", {m, num(1), num(3)}, false},
        {hash_map_ext, "erase", {m, num(1)}, false},   {hash_map_ext, "clear", {m}, false},
        {pair_ext, "first", {p}, true},                {pair_ext, "value", {p}, true},
    };
    for (Case const& c : cases)
        EXPECT_EQ(error_text([&] { call(c.ns, c.name, c.args); }), c.accepted ? "no error" : refused) << c.name;
    // Nothing refused changed anything.
    EXPECT_EQ(a.to_string(), "{2, 1}");
    // The starting order 2, 1 makes a slip visible: a sort or reverse that got through would print
    // {1, 2}.
    EXPECT_EQ(l.to_string(), "list => {2, 1}");
    // A stray insert of 2, erase of 1 or clear would each change this text.
    EXPECT_EQ(s.to_string(), "tn::hash_set => {1}");
    EXPECT_EQ(m.to_string(), "tn::hash_map => {1 : 2}");
}

// Elements handed out are the stored values themselves; the results of the
// set operations share their operands' elements; new containers are ordinary.
TEST(ContainerBinding, SharedAndNewValues) {
    any const a = any::make<array_type>(array_type{num(1), num(2)});
    // Equal proxies mean the same stored value, not merely an equal one. Index 1 is the second
    // element, as positions count from zero.
    EXPECT_EQ(call(array_ext, "at", {a, num(1)}).get_proxy(), a.const_val<array_type>()[1].get_proxy());
    EXPECT_EQ(call(array_ext, "front", {a}).get_proxy(), a.const_val<array_type>()[0].get_proxy());
    any const m = any::make<hash_map_type>(hash_map_type{{num(1), num(2)}});
    EXPECT_EQ(call(hash_map_ext, "at", {m, num(1)}).get_proxy(), m.const_val<hash_map_type>().at(num(1)).get_proxy());
    any const p = any::make<pair_type>(num(1), num(2));
    // "key" and "value" must lead to the pair's own first and second members.
    EXPECT_EQ(call(pair_ext, "key", {p}).get_proxy(), p.const_val<pair_type>().first.get_proxy());
    EXPECT_EQ(call(pair_ext, "value", {p}).get_proxy(), p.const_val<pair_type>().second.get_proxy());

    any const s = any::make<hash_set_type>(hash_set_type{num(1)});
    // Merging the set with itself leaves one element, so the first element of the result can be
    // compared directly with that of the operand.
    any const merged = call(hash_set_ext, "merge", {s, s});
    // Level 0 marks an ordinary value, in contrast to the level 1 of the bound member functions,
    // although the elements inside are shared.
    EXPECT_EQ(merged.protect_level(), 0);
    EXPECT_EQ(merged.const_val<hash_set_type>().begin()->get_proxy(), s.const_val<hash_set_type>().begin()->get_proxy());
    for (char const* name : {"to_hash_set", "to_list", "enumerate"})
        EXPECT_EQ(call(array_ext, name, {a}).protect_level(), 0) << name;
    // Stored keys and values are copies.
    any const keys = call(hash_map_ext, "keys", {m});
    // The map has a single entry, so index 0 and begin() refer to the same key. The differing
    // proxies show that the returned array holds its own copy of it.
    EXPECT_NE(keys.const_val<array_type>()[0].get_proxy(), m.const_val<hash_map_type>().begin()->first.get_proxy());
}
}  // namespace
}  // namespace library_test
