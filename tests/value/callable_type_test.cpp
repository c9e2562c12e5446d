/*
 * Checks what the value wrapper any does when it holds callables, bound methods, scope tags, type
 * values or type identities. One table runs the operations common to these kinds, and the later
 * tests take up comparison, copying, protection levels and release order. Two notions of equality
 * run through them: callables, methods and type values are equal only when they share a holder,
 * while tags and identities compare by content. The last part covers inheritance between
 * structures, which is read from a static map, so its fixture has to clear that map around each
 * test.
 */
#include "value/value.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

namespace {
using tn_impl::any;

// Stands for the native type of script structures.
struct test_structure {};

std::string demangled(std::type_info const& type) { return tn_impl::cxx_demangle(type.name()); }

// Returns the exception's text, or "no error" when the action finishes, so that a missing
// exception fails as a text mismatch.
template <typename F>
std::string error_text(F&& action) {
    try {
        action();
    } catch (std::exception const& e) {
        return e.what();
    }
    return "no error";
}

// Builds the expected text from the error code itself, which keeps the wording of the messages out
// of the tests.
std::string code_text(char const* code) { return qel::error(code).what(); }

std::string no_extension_text(std::string const& type_name) {
    return tn::runtime_error("Target type \"" + type_name + "\" doesn't have extension field.").what();
}

// Has the signature a callable needs and returns an empty value; it serves where a test needs a
// callable but not its result.
any null_function(std::vector<any>&) { return any(); }

// All structures share one native type and differ by number alone, so structure_id(3) and
// structure_id(4) have the same type_index but are different types.
tn::type_id structure_id(std::size_t id) { return tn::type_id(std::type_index(typeid(test_structure)), id); }
tn::type_id native_id(std::type_info const& type) { return tn::type_id(std::type_index(type)); }

TEST(CallableTypeKinds, HolderOperations) {
    struct Case {
        char const* label;
        any value;
        std::string text;
        std::string type_name;
        std::optional<std::size_t> hash;  // none: not hashable
    };
    std::string method_name = demangled(typeid(tn::object_method));
    std::string tag_name = demangled(typeid(tn::constant_values));
    std::string id_name = demangled(typeid(tn::type_id));
    any function = any::make_protect<tn::callable>(null_function);
    // Kinds without a text of their own print their type name in brackets. Identities print the
    // type they stand for, and a structure adds its number, hence the ending "_3". The tag's hash
    // is the base code plus its value, which is 1 for global. A native identity can be hashed, but
    // a structure identity cannot.
    Case cases[] = {
        {"callable", function, "[tn::function]", "tn::function", std::nullopt},
        {"bound method", any::make<tn::object_method>(any(tn::numeric(1)), function), "[" + method_name + "]",
         method_name, std::nullopt},
        {"scope tag", any::make_constant<tn::constant_values>(tn::constant_values::global), "[" + tag_name + "]",
         tag_name, tn_impl::hash_gen_base<tn::constant_values>::base_code + 1},
        {"type", any::make_protect<tn::type_t>(std::function<any()>(), std::type_index(typeid(tn::numeric))),
         "[tn::type]", "tn::type", std::nullopt},
        {"native identity", any(native_id(typeid(tn::numeric))), demangled(typeid(tn::numeric)), id_name,
         std::type_index(typeid(tn::numeric)).hash_code()},
        {"structure identity", any(structure_id(3)), demangled(typeid(test_structure)) + "_3", id_name,
         std::nullopt},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.value.to_string(), c.text);
        EXPECT_EQ(c.value.get_type_name(), c.type_name);
        EXPECT_EQ(error_text([&] { c.value.to_integer(); }), code_text("E000M"));
        // A row without a hash must fail with the not-hashable error, so an unexpected success is
        // caught as well.
        if (c.hash)
            EXPECT_EQ(c.value.hash(), *c.hash);
        else
            EXPECT_EQ(error_text([&] { c.value.hash(); }), code_text("E000F"));
        EXPECT_EQ(error_text([&] { c.value.get_ext(); }), no_extension_text(c.type_name));
        // Comparing with a value of another kind has to answer false and must not throw.
        EXPECT_FALSE(c.value.compare(any(tn::numeric(0))));
    }
}

TEST(CallableTypeKinds, CallablesAndMethodsCompareByIdentity) {
    any first = any::make_protect<tn::callable>(null_function);
    any second = any::make_protect<tn::callable>(null_function);
    EXPECT_FALSE(first.compare(second));
    // A plain copy shares the holder and so stays equal to the original; clone() gives the copy a
    // holder of its own, and equality ends although the function inside is the same.
    any shared = first;
    EXPECT_TRUE(first.compare(shared));
    any cloned = first;
    cloned.clone();
    EXPECT_FALSE(first.compare(cloned));

    // Both methods bind equal numbers to the very same callable, yet they are unequal because each
    // make call creates a new holder. A copy of one method is equal to it.
    any method = any::make<tn::object_method>(any(tn::numeric(1)), first);
    any same_parts = any::make<tn::object_method>(any(tn::numeric(1)), first);
    EXPECT_FALSE(method.compare(same_parts));
    EXPECT_TRUE(method.compare(any(method)));
}

TEST(CallableTypeKinds, RegisteredCallableIsProtectedAndKeepsItsKind) {
    tn::callable::types kind = tn::callable::types::property;
    int calls = 0;
    // The lambda holds the counter by reference, so a call through a clone still reaches the same
    // counter. It returns the number of arguments, which makes two arguments give 2.
    any value = any::make_protect<tn::callable>(
        [&calls](std::vector<any>& args) {
            ++calls;
            return any(tn::numeric(static_cast<long long>(args.size())));
        },
        kind);
    EXPECT_EQ(value.protect_level(), 1);
    EXPECT_EQ(value.const_val<tn::callable>().kind(), tn::callable::types::property);

    // Cloning must carry over the function and its kind; a clone that fell back to the default
    // kind would report normal instead of property.
    any copy = value;
    copy.clone();
    std::vector<any> args{any(tn::numeric(1)), any(tn::numeric(2))};
    EXPECT_EQ(copy.const_val<tn::callable>().call(args).const_val<tn::numeric>(), tn::numeric(2));
    EXPECT_EQ(copy.const_val<tn::callable>().kind(), tn::callable::types::property);
    EXPECT_EQ(calls, 1);

    // Leaving out the kind gives normal.
    EXPECT_EQ(any::make_protect<tn::callable>(null_function).const_val<tn::callable>().kind(),
              tn::callable::types::normal);
}

TEST(CallableTypeKinds, BoundMethodLevelsFlagAndReleaseOrder) {
    std::vector<std::string> released;
    // Writes its name to the log on destruction, which turns the order of release into something a
    // test can compare.
    struct logger {
        std::vector<std::string>* log;
        char const* name;
        ~logger() { log->push_back(name); }
    };
    {
        auto object_log = std::make_shared<logger>(logger{&released, "object"});
        auto function_log = std::make_shared<logger>(logger{&released, "callable"});
        any object = any::make<std::shared_ptr<logger>>(std::move(object_log));
        any function = any::make_protect<tn::callable>([function_log](std::vector<any>&) { return any(); });
        // With the local pointer reset, the function held by the callable is the sole owner of its
        // logger, so the log shows exactly when that callable dies.
        function_log.reset();

        any plain = any::make<tn::object_method>(object, function);
        EXPECT_EQ(plain.protect_level(), 0);
        EXPECT_FALSE(plain.const_val<tn::object_method>().is_constant);

        // Two separate settings are on here: make_protect raises the protection level to 1, and
        // the third argument sets is_constant on the method. The plain method above has neither.
        any folded = any::make_protect<tn::object_method>(object, function, true);
        EXPECT_EQ(folded.protect_level(), 1);
        EXPECT_TRUE(folded.const_val<tn::object_method>().is_constant);
        // Equal proxies show that binding shares the object and the callable with their original
        // values and does not clone them.
        EXPECT_EQ(folded.const_val<tn::object_method>().object.get_proxy(), object.get_proxy());
        EXPECT_EQ(folded.const_val<tn::object_method>().callable.get_proxy(), function.get_proxy());
        // The temporaries that initialised the shared loggers have already logged their own
        // destruction, so the list must be emptied before the real releases are watched.
        released.clear();
        // After these three assignments the folded method is the last holder of both parts, and
        // nothing may be released yet.
        object = any();
        function = any();
        plain = any();
        EXPECT_TRUE(released.empty());
    }
    // Leaving the block destroys the folded method, which lets go of the callable before the
    // object it was bound to.
    EXPECT_EQ(released, (std::vector<std::string>{"callable", "object"}));
}

// Two tags made separately are equal and hash alike, unlike two separately made callables.
TEST(CallableTypeKinds, ScopeTagsCompareAndHashByValue) {
    any global = any::make_constant<tn::constant_values>(tn::constant_values::global);
    any other_global = any::make_constant<tn::constant_values>(tn::constant_values::global);
    any local = any::make_constant<tn::constant_values>(tn::constant_values::local);
    EXPECT_TRUE(global.compare(other_global));
    EXPECT_EQ(global.hash(), other_global.hash());
    EXPECT_FALSE(global.compare(local));
    EXPECT_FALSE(global.compare(any(1)));
    // Pins the numeric values, because a tag's hash is derived from them: reordering the
    // enumerators would change the hashes.
    EXPECT_EQ(static_cast<int>(local.const_val<tn::constant_values>()), 0);
    EXPECT_EQ(static_cast<int>(global.const_val<tn::constant_values>()), 1);
}

TEST(CallableTypeKinds, TypeValuesHoldConstructorExtensionAndIdentity) {
    auto extension = std::make_shared<tn::name_space>();
    std::function<any()> constructor = [] { return any(tn::numeric(7)); };
    // The extension is optional: given here it is shared as the same pointer, and left out below
    // it is null.
    any with_extension =
        any::make_protect<tn::type_t>(constructor, std::type_index(typeid(tn::numeric)), extension);
    any without_extension = any::make_protect<tn::type_t>(constructor, std::type_index(typeid(std::string)));
    EXPECT_EQ(with_extension.protect_level(), 1);

    auto const& type = with_extension.const_val<tn::type_t>();
    EXPECT_EQ(type.extension, extension);
    EXPECT_EQ(type.id.native_type(), std::type_index(typeid(tn::numeric)));
    // A type built from a bare type_index has structure number 0, which marks it as no particular
    // structure.
    EXPECT_EQ(type.id.structure_id(), 0u);
    EXPECT_EQ(type.constructor().const_val<tn::numeric>(), tn::numeric(7));
    EXPECT_EQ(without_extension.const_val<tn::type_t>().extension, nullptr);

    // The clone points to the same extension but has its own holder, so it is not equal to the
    // original even though their contents agree.
    any cloned = with_extension;
    cloned.clone();
    EXPECT_EQ(cloned.const_val<tn::type_t>().extension, extension);
    EXPECT_FALSE(cloned.compare(with_extension));
    EXPECT_TRUE(with_extension.compare(any(with_extension)));

    any structure = any::make_protect<tn::type_t>(constructor, structure_id(2));
    EXPECT_EQ(structure.const_val<tn::type_t>().id.structure_id(), 2u);
}

// Comparison is not symmetric. Structure 3 against its bare native type is false, because the left
// side's number 3 must be met; the bare type against structure 3 is true, because a left side
// without a number asks just for the native type. Swapping the operands can therefore change the
// answer.
TEST(TypeIdentity, ComparisonLooksAtThisSidesStructureId) {
    struct Case {
        char const* label;
        tn::type_id self;
        tn::type_id other;
        bool equal;
    };
    Case cases[] = {
        {"same native type", native_id(typeid(tn::numeric)), native_id(typeid(tn::numeric)), true},
        {"other native type", native_id(typeid(tn::numeric)), native_id(typeid(std::string)), false},
        {"same structure", structure_id(3), structure_id(3), true},
        {"other structure", structure_id(3), structure_id(4), false},
        {"structure against its bare native type", structure_id(3), native_id(typeid(test_structure)), false},
        {"bare native type against a structure", native_id(typeid(test_structure)), structure_id(3), true},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(any(c.self).compare(any(c.other)), c.equal);
    }
    // An identity and a type value are different kinds, so they are unequal even when both name
    // the same native type.
    any id(native_id(typeid(tn::numeric)));
    EXPECT_FALSE(id.compare(any::make_protect<tn::type_t>(std::function<any()>(), std::type_index(typeid(tn::numeric)))));
}

// The map is static and shared by the whole process, so it is emptied before filling and again
// afterwards; otherwise these entries would leak into other tests.
class TypeInheritance : public ::testing::Test {
protected:
    // A <- B <- C as the structure builder records it, and an unrelated D.
    void SetUp() override {
        tn::type_id::inherit_map.clear();
        // A key is an ancestor and its entry lists all descendants, the indirect ones too: 1 lists
        // both 2 and 3. Structures 3 and 4 have no entry.
        tn::type_id::inherit_map[1] = {2, 3};
        tn::type_id::inherit_map[2] = {3};
    }
    void TearDown() override { tn::type_id::inherit_map.clear(); }
};

TEST_F(TypeInheritance, IsAFollowsTheInheritMap) {
    tn::type_id a = structure_id(1), b = structure_id(2), c = structure_id(3), d = structure_id(4);
    struct Case {
        char const* label;
        tn::type_id const& self;
        tn::type_id const& other;
        bool expected;
    };
    // Equal identities are made as separate objects, so that a match cannot come from comparing
    // addresses.
    tn::type_id number = native_id(typeid(tn::numeric)), other_number = native_id(typeid(tn::numeric));
    tn::type_id text = native_id(typeid(std::string));
    tn::type_id second_a = structure_id(1);
    // Read a row as "self is a other". C is A holds since the entry of 1 contains 3, while A is
    // not B since the entry of 2 contains just 3. In the row without descendants, D is the
    // ancestor asked about and has no entry, which must mean false and not an error.
    Case cases[] = {
        {"C is A", c, a, true},
        {"C is B", c, b, true},
        {"B is A", b, a, true},
        {"A is not B", a, b, false},
        {"A is not C", a, c, false},
        {"the same identity", a, a, true},
        {"two identities of A", a, second_a, true},
        {"an unrelated structure", d, a, false},
        {"a structure without descendants", c, d, false},
        {"two numbers", number, other_number, true},
        {"a number and a string", number, text, false},
        {"a structure and a number", a, number, false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(tn::is_a(c.self, c.other), c.expected);
    }
}
}  // namespace
