/*
 * Wraps streams, shared objects, times, errors and iterators in tn_impl::any and checks what its
 * common operations give: text, type name, integer, hash, extension and comparison. Small builders
 * make arrays and lists of script numbers, and error_text turns a thrown exception into its
 * message, so that a refusal can be compared like a result. The later tests cover array and list
 * iterators, which keep the container value they were made from and test their own position
 * against its present state on access. An array iterator is refused once the array's length
 * differs, a list iterator once the list has been marked as changed.
 */
#include "value/value.hpp"
#include "value/ext.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <ctime>
#include <ios>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

namespace {
using tn_impl::any;

// What type_info::name() returns depends on the compiler, so expected names of native types go
// through the demangler instead of being spelled out.
std::string demangled(std::type_info const& type) { return tn_impl::cxx_demangle(type.name()); }

// An action that returns normally yields "no error", so a test that expects a refusal fails on the
// comparison instead of passing unnoticed. Something thrown that does not derive from
// std::exception goes through to the test framework.
template <typename F>
std::string error_text(F&& action) {
    try {
        action();
    } catch (std::exception const& e) {
        return e.what();
    }
    return "no error";
}

// The expected text is taken from an exception built with the same code, so the tests depend on
// the code and not on the wording of its message.
std::string code_text(char const* code) { return qel::error(code).what(); }
std::string invalid_iterator_text() { return tn::runtime_error("Invalid iterator.").what(); }

// tm_year counts from 1900 and tm_mon from 0, so 2024 is stored as 124 and month 2 is March. The
// weekday is fixed at 2, Tuesday, and not worked out from the date; that is why the year 100000 is
// also expected to print as "Tue".
std::tm sample_time(int year) {
    std::tm time{};
    time.tm_year = year - 1900;
    time.tm_mon = 2;
    time.tm_mday = 5;
    time.tm_hour = 14;
    time.tm_min = 7;
    time.tm_sec = 9;
    time.tm_wday = 2;
    return time;
}

// Each element is wrapped as a tn::numeric, not as a native int. The tests read elements back with
// const_val<tn::numeric>(), which has to name the type that was stored.
any array_of(std::initializer_list<int> numbers) {
    tn_impl::array_type array;
    for (int n : numbers) array.push_back(any(tn::numeric(n)));
    return any(array);
}

any list_of(std::initializer_list<int> numbers) {
    tn_impl::list_type list;
    for (int n : numbers) list.push_back(any(tn::numeric(n)));
    return any(list);
}

// The argument must hold a list_type. The iterator receives the value as well as the raw position,
// which lets it outlive a temporary list and notice changes to it.
tn_impl::list_iterator list_begin(any const& list) {
    return tn_impl::list_iterator(list, list.const_val<tn_impl::list_type>().begin());
}

TEST(HandleKinds, HolderOperations) {
    // One row holds a value and the expected answer of each operation. An empty optional or a null
    // ext means that the operation must throw, not that it goes unchecked.
    struct Case {
        char const* label;
        any value;
        std::string text;
        std::string type_name;
        std::optional<long long> integer;      // none: no integer conversion
        std::optional<std::size_t> hash;       // none: not hashable
        tn_impl::ext_ptr const* ext;           // none: no member namespace
    };
    // The objects are named here because their addresses are needed twice: inside the value and
    // for the expected hash.
    auto space = std::make_shared<tn::name_space>();
    auto in = std::make_shared<std::istringstream>("in");
    auto out = std::make_shared<std::ostringstream>();
    auto buffer = std::make_shared<std::stringstream>("buffer text");
    any array = array_of({1, 2});
    any list = list_of({1});
    // Streams hash by address. The rows cast to istream or ostream before the pointer becomes void
    // const*, because a base subobject need not start at the address of the derived object, and
    // the handle holds the base pointer.
    auto ptr_hash = [](void const* p) { return std::hash<void const*>()(p); };
    // The context and fiber rows hold null pointers: type name, text and extension must still
    // work, and the hash is that of a null pointer. For native integers the hash is the value
    // converted to size_t, so -5 becomes 2^64 - 5. ULONG_MAX as a signed integer is -1. A seek
    // direction adds its value to a code derived from its type, while an open mode hashes as the
    // bare number.
    Case cases[] = {
        {"namespace", any(space), "[tn::namespace]", "tn::namespace", std::nullopt,
         std::hash<tn::name_space*>()(space.get()), nullptr},
        {"context", any(std::shared_ptr<tn::context_type>()), "[tn::context]", "tn::context", std::nullopt,
         std::hash<tn::context_type*>()(nullptr), &tn_impl::context_ext},
        {"fiber", any(std::shared_ptr<tn::fiber_type>()), "[tn::fiber]", "tn::fiber", std::nullopt,
         std::hash<tn::fiber_type*>()(nullptr), &tn_impl::fiber_ext},
        {"input stream", any(std::shared_ptr<std::istream>(in)), "[tn::istream]", "tn::istream", std::nullopt,
         ptr_hash(static_cast<std::istream*>(in.get())), &tn_impl::istream_ext},
        {"output stream", any(std::shared_ptr<std::ostream>(out)), "[tn::ostream]", "tn::ostream", std::nullopt,
         ptr_hash(static_cast<std::ostream*>(out.get())), &tn_impl::ostream_ext},
        {"text buffer", any(buffer), "buffer text", "tn::char_buff", std::nullopt, ptr_hash(buffer.get()),
         &tn_impl::charbuff_ext},
        {"array iterator", any(tn_impl::array_iterator(array, 1)), "[tn::array::iterator]", "tn::array::iterator",
         std::nullopt, std::nullopt, &tn_impl::array_iterator_ext},
        {"list iterator", any(list_begin(list)), "[tn::list::iterator]", "tn::list::iterator", std::nullopt,
         std::nullopt, &tn_impl::list_iterator_ext},
        {"time", any(sample_time(2024)), "Tue Mar  5 14:07:09 2024\n", "tn::time_type", std::nullopt,
         std::nullopt, &tn_impl::time_ext},
        {"exception", any(tn::lang_error("the message")), "[tn::exception]", "tn::exception", std::nullopt,
         std::nullopt, &tn_impl::except_ext},
        {"directory entry", any(tn_impl::path_tn_ext::path_info("entry", 4)), "[tn::system::path_info]",
         "tn::system::path_info", std::nullopt, std::nullopt, &tn_impl::path_info_ext},
        {"int", any(-5), "-5", demangled(typeid(int)), -5, static_cast<std::size_t>(-5LL), nullptr},
        {"unsigned long", any(ULONG_MAX), "18446744073709551615", demangled(typeid(unsigned long)), -1, ULONG_MAX,
         nullptr},
        {"seek direction", any(std::ios_base::end), std::to_string(static_cast<int>(std::ios_base::end)),
         "tn::iostream::seekdir", static_cast<int>(std::ios_base::end),
         tn_impl::hash_gen_base<std::ios_base::seekdir>::base_code + static_cast<int>(std::ios_base::end), nullptr},
        {"open mode", any(4000000000u), "4000000000", "tn::iostream::openmode", 4000000000LL, 4000000000u,
         nullptr},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.value.to_string(), c.text);
        EXPECT_EQ(c.value.get_type_name(), c.type_name);
        // Kinds without an integer form must refuse with E000M instead of returning some default
        // such as 0.
        if (c.integer)
            EXPECT_EQ(c.value.to_integer(), *c.integer);
        else
            EXPECT_EQ(error_text([&] { c.value.to_integer(); }), code_text("E000M"));
        // Kinds without a hash must refuse with E000F, which also keeps them from serving as hash
        // table keys.
        if (c.hash)
            EXPECT_EQ(c.value.hash(), *c.hash);
        else
            EXPECT_EQ(error_text([&] { c.value.hash(); }), code_text("E000F"));
        // Extensions are compared by address: the value must return the one shared object of its
        // kind, not an equal copy. The refusal names the type, so its text is built from the row.
        if (c.ext)
            EXPECT_EQ(&c.value.get_ext(), c.ext);
        else
            EXPECT_EQ(error_text([&] { c.value.get_ext(); }),
                      tn::runtime_error("Target type \"" + c.type_name + "\" doesn't have extension field.").what());
        // Comparing with a value of another kind must answer false and not throw, also for the
        // rows that hold native integers.
        EXPECT_FALSE(c.value.compare(any(tn::numeric(0))));
    }
    // The row for int takes its expected name from the demangler, so the literal is what pins the
    // actual spelling.
    EXPECT_EQ(any(-5).get_type_name(), "int");
}

TEST(HandleKinds, HandlesCompareByObjectOthersByIdentity) {
    auto space = std::make_shared<tn::name_space>();
    // Two values wrapped separately around one shared pointer are equal and hash alike, because
    // the object's address decides. A second name_space is different although both are freshly
    // made.
    EXPECT_TRUE(any(space).compare(any(space)));
    EXPECT_EQ(any(space).hash(), any(space).hash());
    EXPECT_FALSE(any(space).compare(any(std::make_shared<tn::name_space>())));

    // For errors, directory entries and times, equal content is not enough: two values built from
    // the same data differ, and only a copy of the value itself compares equal.
    any error(tn::lang_error("same"));
    EXPECT_FALSE(error.compare(any(tn::lang_error("same"))));
    EXPECT_TRUE(error.compare(any(error)));
    any entry(tn_impl::path_tn_ext::path_info("same", 8));
    EXPECT_FALSE(entry.compare(any(tn_impl::path_tn_ext::path_info("same", 8))));
    any time(sample_time(2024));
    EXPECT_FALSE(time.compare(any(sample_time(2024))));
}

TEST(HandleKinds, ClonedStreamSharesTheStream) {
    auto target = std::make_shared<std::ostringstream>();
    // The pointer is converted to shared_ptr<std::ostream> first, since the stored type must be
    // the one val<> asks for below.
    any stream{std::shared_ptr<std::ostream>(target)};
    any copy = stream;
    // clone() gives the copy a proxy of its own, but what it duplicates is the shared pointer and
    // not the stream. Both values therefore write to target one after the other, giving "one two",
    // and remain equal with the same hash.
    copy.clone();
    EXPECT_NE(copy.get_proxy(), stream.get_proxy());
    *stream.val<std::shared_ptr<std::ostream>>() << "one ";
    *copy.val<std::shared_ptr<std::ostream>>() << "two";
    EXPECT_EQ(target->str(), "one two");
    EXPECT_TRUE(copy.compare(stream));
    EXPECT_EQ(copy.hash(), stream.hash());
}

TEST(HandleKinds, TextBufferPrintsWholeContentWithoutMovingPositions) {
    auto buffer = std::make_shared<std::stringstream>();
    *buffer << "abc";
    // Reading one character moves the read position to 1 while the write position stays at 3.
    // Printing must then give "abc" and not the unread "bc", and the next read must still return
    // 'b'.
    EXPECT_EQ(buffer->get(), 'a');
    any value(buffer);
    EXPECT_EQ(value.to_string(), "abc");
    EXPECT_EQ(buffer->tellg(), 1);
    EXPECT_EQ(buffer->tellp(), 3);
    EXPECT_EQ(buffer->get(), 'b');
    EXPECT_EQ(any(std::shared_ptr<std::stringstream>()).to_string(), "");
}

TEST(HandleKinds, TimeBeyondTheLibraryBufferStillPrints) {
    // The classic asctime buffer has 26 bytes: 25 characters for a four-digit year and the closing
    // zero. A six-digit year needs 28, so the text has to be formed without that buffer.
    EXPECT_EQ(any(sample_time(100000)).to_string(), "Tue Mar  5 14:07:09 100000\n");
    std::tm largest = sample_time(2024);
    // Adding 1900 to INT_MAX overflows an int. The expected year, 2147485547, is therefore summed
    // as long long, and the printing code must widen in the same way.
    largest.tm_year = INT_MAX;
    EXPECT_EQ(any(largest).to_string(), "Tue Mar  5 14:07:09 " + std::to_string(1900LL + INT_MAX) + "\n");
}

TEST(HandleKinds, DirectoryEntryTakesNameUpToItsZero) {
    // The name stops at the first zero byte, so "junk" must not appear. The 8 passed along is the
    // entry's type and not a length, although the name happens to have eight characters too.
    char name[16] = "file.txt\0junk";
    tn_impl::path_tn_ext::path_info entry(name, 8);
    EXPECT_EQ(entry.name, "file.txt");
    EXPECT_EQ(entry.type, 8);
    any copy(entry);
    copy.clone();
    EXPECT_EQ(copy.const_val<tn_impl::path_tn_ext::path_info>().name, "file.txt");
}

TEST(ArrayIterator, EqualityIsContainerAndPosition) {
    any array = array_of({1, 2, 3});
    any same_content = array_of({1, 2, 3});
    any first(tn_impl::array_iterator(array, 1));
    EXPECT_TRUE(first.compare(any(tn_impl::array_iterator(array, 1))));
    // Wrapping a copy of the array value still refers to the same container, so the iterators are
    // equal. An array built separately with the same numbers is another container.
    EXPECT_TRUE(first.compare(any(tn_impl::array_iterator(any(array), 1))));
    EXPECT_FALSE(first.compare(any(tn_impl::array_iterator(array, 2))));
    EXPECT_FALSE(first.compare(any(tn_impl::array_iterator(same_content, 1))));
    EXPECT_FALSE(first.compare(any(tn::numeric(1))));
}

TEST(ArrayIterator, KeepsItsArrayAliveAndChecksEveryStep) {
    // The temporary array value is gone after this statement; from here on only the iterator keeps
    // the elements alive.
    tn_impl::array_iterator it(array_of({10, 20}), 0);
    EXPECT_EQ(it.data().const_val<tn::numeric>(), tn::numeric(10));
    it.advance(1);
    EXPECT_EQ(it.data().const_val<tn::numeric>(), tn::numeric(20));
    // The index goes from 1 to 2, the array's length. That end position is valid to stand on but
    // not to read.
    it.advance(1);
    EXPECT_TRUE(it.at_end());

    struct Case {
        char const* label;
        std::function<void()> misuse;
    };
    // The iterator stands at index 2 of 2 for these rows. A step of -3 would give -1, and adding
    // LLONG_MAX to 2 would overflow, so the range has to be tested before the sum is formed. A
    // start at 2 is refused for one element, where 1 is already the end.
    Case cases[] = {
        {"dereferencing the end", [&] { it.data(); }},
        {"stepping past the end", [&] { it.advance(1); }},
        {"stepping before the first", [&] { it.advance(-3); }},
        {"the smallest step", [&] { it.advance(LLONG_MIN); }},
        {"the largest step", [&] { it.advance(LLONG_MAX); }},
        {"another array", [&] { it.position_in(array_of({10, 20}).const_val<tn_impl::array_type>()); }},
        {"starting past the end", [&] { tn_impl::array_iterator(array_of({1}), 2); }},
        {"a container that is no array", [&] { tn_impl::array_iterator(any(tn::numeric(1)), 0); }},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(error_text(c.misuse), invalid_iterator_text());
        // A refused step must leave the position as it was; each row relies on the index still
        // being 2.
        EXPECT_EQ(it.index(), 2u);
    }
    EXPECT_EQ(it.position_in(it.elements()), 2u);
    it.advance(-2);
    EXPECT_EQ(it.data().const_val<tn::numeric>(), tn::numeric(10));
}

TEST(ArrayIterator, ChangedLengthOrReplacedArrayInvalidates) {
    any array = array_of({1, 2, 3});
    // Both iterators are made at length 3, the length they are later checked against.
    tn_impl::array_iterator last(array, 2), first(array, 0);
    // A write to an element keeps the length: the iterators stay.
    array.val<tn_impl::array_type>()[1] = any(tn::numeric(5));
    EXPECT_EQ(last.data().const_val<tn::numeric>(), tn::numeric(3));
    // Growing and shrinking back restores length 3, so the iterator works again. It must reach its
    // element by index, since push_back may move the elements in memory.
    array.val<tn_impl::array_type>().push_back(any(tn::numeric(4)));
    array.val<tn_impl::array_type>().pop_back();
    EXPECT_EQ(first.data().const_val<tn::numeric>(), tn::numeric(1));
    // At length 2 even the iterator at index 0 is refused although its element still exists: the
    // changed length counts, not whether the position is in range.
    array.val<tn_impl::array_type>().pop_back();
    EXPECT_EQ(error_text([&] { last.data(); }), invalid_iterator_text());
    EXPECT_EQ(error_text([&] { first.data(); }), invalid_iterator_text());
    EXPECT_EQ(error_text([&] { first.advance(1); }), invalid_iterator_text());

    // A new iterator is made at the present length, so that the next refusal can come only from
    // the array being replaced by a number.
    tn_impl::array_iterator fresh(array, 0);
    any number(tn::numeric(5));
    array.swap(number, true);
    EXPECT_EQ(error_text([&] { fresh.data(); }), invalid_iterator_text());
}

TEST(ListIterator, EqualityIsContainerAndNode) {
    any list = list_of({1, 2});
    any first(list_begin(list));
    EXPECT_TRUE(first.compare(any(list_begin(list))));
    tn_impl::list_iterator second = list_begin(list);
    // Moving one iterator to the second node leaves the list unchanged, so only the node tells the
    // two apart.
    second.next();
    EXPECT_FALSE(first.compare(any(second)));
    EXPECT_FALSE(first.compare(any(list_begin(list_of({1, 2})))));
    EXPECT_FALSE(first.compare(any(tn::numeric(1))));
}

TEST(ListIterator, StepsWithinItsListAndKeepsItAlive) {
    tn_impl::list_iterator it = list_begin(list_of({10, 20}));
    EXPECT_EQ(it.data().const_val<tn::numeric>(), tn::numeric(10));
    // The refused step back must not move the iterator: the next() that follows has to arrive at
    // 20.
    EXPECT_EQ(error_text([&] { it.prev(); }), invalid_iterator_text());
    it.next();
    EXPECT_EQ(it.data().const_val<tn::numeric>(), tn::numeric(20));
    // This reaches the end, where reading and stepping on are refused but prev() is still allowed
    // and returns to the last node.
    it.next();
    EXPECT_EQ(error_text([&] { it.data(); }), invalid_iterator_text());
    EXPECT_EQ(error_text([&] { it.next(); }), invalid_iterator_text());
    it.prev();
    EXPECT_EQ(it.data().const_val<tn::numeric>(), tn::numeric(20));
    EXPECT_EQ(error_text([&] { tn_impl::list_iterator(any(tn::numeric(1)), {}); }), invalid_iterator_text());
}

// The library marks every change of a list; an iterator made before it is
// refused without walking the list.
TEST(ListIterator, ChangedOrReplacedListIsRefused) {
    struct Case {
        char const* label;
        std::function<void(any&)> change;
    };
    // Editing through val<>() bypasses the library's own operations, so the helper makes the mark
    // itself, after the edit.
    auto changed = [](any& list, auto&& change) {
        change(list.val<tn_impl::list_type>());
        list.val<tn_impl::list_type>().changed();
    };
    // The iterator stands on the first node. Erasing the other node leaves its own intact, and it
    // is refused all the same. The last three rows call no changed(): assigning, moving from and
    // swapping must invalidate by themselves.
    Case cases[] = {
        {"its node erased", [&](any& list) { changed(list, [](auto& l) { l.pop_front(); }); }},
        {"another node erased", [&](any& list) { changed(list, [](auto& l) { l.pop_back(); }); }},
        {"the list cleared", [&](any& list) { changed(list, [](auto& l) { l.clear(); }); }},
        {"the list replaced", [](any& list) { list.val<tn_impl::list_type>() = tn_impl::list_type(1); }},
        {"the list moved away",
         [](any& list) { tn_impl::list_type taken(std::move(list.val<tn_impl::list_type>())); }},
        {"the value swapped",
         [](any& list) {
             any other = list_of({1});
             list.swap(other, true);
         }},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        any list = list_of({1, 2});
        tn_impl::list_iterator it = list_begin(list);
        c.change(list);
        // valid() reports the state without throwing, while data() and next() refuse with an
        // exception.
        EXPECT_FALSE(it.valid());
        EXPECT_EQ(error_text([&] { it.data(); }), invalid_iterator_text());
        EXPECT_EQ(error_text([&] { it.next(); }), invalid_iterator_text());
    }

    any list = list_of({1, 2});
    tn_impl::list_iterator it = list_begin(list);
    // Without a change position_in returns the raw list position, and it accepts only the list the
    // iterator belongs to.
    EXPECT_EQ(it.position_in(list.const_val<tn_impl::list_type>()), list.const_val<tn_impl::list_type>().begin());
    any other = list_of({1});
    EXPECT_EQ(error_text([&] { it.position_in(other.const_val<tn_impl::list_type>()); }), invalid_iterator_text());
    // A copy is a list of its own, never one an iterator saw.
    tn_impl::list_type const copy = list.const_val<tn_impl::list_type>();
    // The version has to differ in the copy, or an iterator of the original could be accepted for
    // the copy's nodes.
    EXPECT_NE(copy.version(), list.const_val<tn_impl::list_type>().version());
}
}  // namespace
