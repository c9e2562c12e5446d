// Indexing of arrays, hash maps and strings; member access on scope tags,
// namespaces, types, structures and through member namespaces; calls.
#include <gtest/gtest.h>

#include "evaluator_support.hpp"
#include "interpreter/structure.hpp"
#include "value/ext.hpp"

namespace {
using namespace evaluator_test;
using tn::callable;

char const* const out_of_range = "Runtime Error: Out of range.";

TEST_F(evaluator, ArrayIndexing) {
    define("a", "{10, 20, 30}");
    // A negative index counts from the end: -1 + 3 is 2 and gives 30, -3 + 3 is 0 and gives 10, -4
    // + 3 is still negative and is refused. Fractions are cut towards zero, so 1.9 is 1 and -1.5
    // is -1. Infinity and NaN have no integer form and fail with their own error. The row with
    // -9223372036854775807 - 1 is the smallest 64-bit integer, which has no positive counterpart.
    for (case_row const& row : std::vector<case_row>{
             {"a[0]", "int 10"},
             {"a[-1]", "int 30"},
             {"a[-3]", "int 10"},
             {"a[-4]", out_of_range},
             {"a[1.9]", "int 20"},
             {"a[-1.5]", "int 30"},
             // Truncated first, then the sign is tested: -0.5 is index 0.
             {"a[-0.5]", "int 10"},
             {"a[1 / 0]", "Orvanta Error:E000M"},
             {"a[0 / 0]", "Orvanta Error:E000M"},
             {"a[-9223372036854775807 - 1]", out_of_range},
             {"a[\"1\"]", "Runtime Error: Index must be a numeric."},
             {"1[0]", "Runtime Error: Access non-array or string object."},
         })
        EXPECT_EQ(show(row.expression), row.expected) << row.expression;
    // An element is the array's own value.
    EXPECT_EQ(run({"a[1] = 21", "a"}), "{10, 21, 30}");
}

TEST_F(evaluator, ArrayExtensionSharesOneZero) {
    define("a", "{}");
    // Reading past the end of an array grows it: index 5 on an empty array leaves six elements.
    EXPECT_EQ(show("a[5]"), "int 0");
    EXPECT_EQ(show("a"), "{0, 0, 0, 0, 0, 0}");
    // All six positions refer to one value until one is relinked.
    EXPECT_EQ(run({"a[2] = 7", "a"}), "{7, 7, 7, 7, 7, 7}");
    // The operator := relinks position 3 to a new value and leaves the other five on the shared
    // one, whereas = above wrote into the shared value and showed up everywhere.
    EXPECT_EQ(run({"a[3] := 1", "a"}), "{7, 7, 7, 1, 7, 7}");
    // Extension through the assignable form too.
    define("b", "{}");
    // Index 1 on an empty array needs two elements, so position 0 is filled with a zero.
    EXPECT_EQ(run({"b[1] := 4", "b"}), "{0, 4}");
    // The array now has two elements and -3 + 2 is negative. Extension works towards higher
    // indexes and not below the start.
    EXPECT_EQ(show("b[-3] := 4"), out_of_range);
    // A constant array is not extended.
    define("c", "{1}");
    // This marks the variable itself, because eval hands back a handle to the stored value and not
    // to a copy.
    eval("c").constant();
    EXPECT_EQ(show("c[0]"), "int 1");
    // Even a plain read fails here, since it would have to extend the constant array. Index 0
    // above needs no extension and stays readable.
    EXPECT_EQ(show("c[1]"), "Orvanta Error:E000K");
    EXPECT_EQ(show("c[0] := 2"), "Orvanta Error:E000K");
    EXPECT_EQ(show("c"), "{1}");
}

TEST_F(evaluator, StringIndexing) {
    define("s", "\"abc\"");
    // Negative and fractional indexes follow the array rules: -1 + 3 is 2, and 2.7 is cut to 2.
    // Strings do not grow, however, so index 3 is an error where an array would be extended.
    for (case_row const& row : std::vector<case_row>{
             {"s[1]", "'b'"},
             {"s[-1]", "'c'"},
             {"s[2.7]", "'c'"},
             {"s[3]", out_of_range},
             {"s[-4]", out_of_range},
             {"\"\"[0]", out_of_range},
             {"s[\"0\"]", "Runtime Error: Index must be a numeric."},
             // A character read out is a constant.
             {"s[0] = 'x'", "Orvanta Error:E000J"},
         })
        EXPECT_EQ(show(row.expression), row.expected) << row.expression;
    // The refused assignment to s[0] has left the string as it was.
    EXPECT_EQ(show("s"), "\"abc\"");
}

TEST_F(evaluator, HashMapIndexingInsertsOnRead) {
    define_value("m", any::make<hash_map_type>());
    // Reading an absent key inserts it with the value 0; the size of 1 on the next line shows that
    // the entry stays.
    EXPECT_EQ(show("m[\"k\"]"), "int 0");
    EXPECT_EQ(eval("m").const_val<hash_map_type>().size(), 1U);
    EXPECT_EQ(run({"m[1] = \"one\"", "m[1]"}), "\"one\"");
    EXPECT_EQ(run({"m[\"k\"] := 5", "m[\"k\"]"}), "int 5");
    // An array cannot serve as a key.
    EXPECT_EQ(show("m[{1}]"), "Orvanta Error:E000F");
    // The inserted key is a copy: changing the source later changes nothing.
    define("key", "\"a\"");
    // Had the map kept the variable's own value as its key, the assignment of "b" would have
    // altered the stored key and the lookup of "a" would miss it.
    EXPECT_EQ(run({"m[key] = 1", "key = \"b\"", "m[\"a\"]"}), "int 1");
    define_value("frozen", any::make<hash_map_type>());
    eval("frozen").constant();
    // The read would have to insert the key, so a constant map refuses it, and the check below
    // confirms that it stays empty.
    EXPECT_EQ(show("frozen[\"k\"]"), "Orvanta Error:E000K");
    EXPECT_TRUE(eval("frozen").const_val<hash_map_type>().empty());
}

class member_access : public evaluator {
protected:
    // The members go into the domains of the shared type extensions, not into the fixture. The
    // constructor runs for every test of this class, so adding a name again must be harmless.
    member_access() {
        // Members of the array type for these tests; the names are unique to
        // them, so the library's own members are not touched.
        tn::domain_type& array_members = tn_impl::array_ext->get_domain();
        // As a property, this runs on access: a.test_count yields the size without parentheses.
        // The receiver arrives as the first argument.
        array_members.add_var("test_count", native([](std::vector<any>& args) {
            return any(numeric(args.at(0).const_val<array_type>().size()));
        }, callable::types::property));
        // Returns the receiver, so calls can be chained and the result is still the same array.
        array_members.add_var("test_push", native([](std::vector<any>& args) {
            args.at(0).val<array_type>().push_back(args.at(1));
            return args.at(0);
        }));
        array_members.add_var("test_pure", native([](std::vector<any>&) { return any(true); },
                                                  callable::types::request_fold));
        // Counts its arguments including the receiver, which lets the tests tell a bound call from
        // an unbound one.
        array_members.add_var("test_member", native([](std::vector<any>& args) { return any(numeric(args.size())); },
                                                    callable::types::member_fn));
        array_members.add_var("test_regular", native([](std::vector<any>&) { return any(); },
                                                     callable::types::force_regular));
        array_members.add_var("test_field", any(numeric(42)));
        // Reports how many handles refer to the receiver, so that two ways of calling can be
        // compared for hidden extra copies of the handle.
        array_members.add_var("test_refs", native([](std::vector<any>& args) {
            return any(numeric(static_cast<long long>(args.at(0).refcount())));
        }));
        // A property that throws, used to show that a hash map then falls back to its keys.
        tn_impl::hash_map_ext->get_domain().add_var(
            "test_failing", native([](std::vector<any>&) -> any { throw tn::runtime_error("broken property"); },
                                   callable::types::property));
    }
};

TEST_F(member_access, MemberNamespaceByKind) {
    define("a", "{1, 2}");
    EXPECT_EQ(show("a.test_count"), "int 2");
    EXPECT_EQ(show("a.test_field"), "int 42");
    EXPECT_EQ(show("a.test_regular"), "Runtime Error: Cannot call regular function as member function.");
    EXPECT_EQ(show("a.no_such_member"), "Runtime Error: Use of undefined variable \"no_such_member\".");
    EXPECT_EQ(show("true.test_count"), "Runtime Error: Target type \"tn::boolean\" doesn't have extension field.");
    // Kinds 0, 1 and 2 become protected bound methods; only kind 1 is constant.
    std::vector<std::pair<char const*, bool>> const methods = {
        {"a.test_push", false}, {"a.test_pure", true}, {"a.test_member", false}};
    for (auto const& [member, constant] : methods) {
        any const method = eval(member);
        // An assertion, not an expectation, because the lines below read the value as an
        // object_method and make no sense for another type.
        ASSERT_EQ(method.type(), typeid(tn::object_method)) << member;
        EXPECT_EQ(method.protect_level(), 1) << member;
        EXPECT_EQ(method.const_val<tn::object_method>().is_constant, constant) << member;
        // Equal proxies mean that the method is bound to the array itself and not to a copy of it.
        EXPECT_EQ(method.const_val<tn::object_method>().object.get_proxy(), eval("a").get_proxy()) << member;
    }
    // The receiver plus two arguments make 3.
    EXPECT_EQ(show("a.test_member(1, 2)"), "int 3");
    EXPECT_EQ(show("a.test_push := 1"), "Runtime Error: Can not visit member function as lvalue.");
}

TEST_F(member_access, BoundMethodKeepsItsObject) {
    define("a", "{1}");
    // The variable has to exist before the assignment in the script can store the bound method in
    // it.
    define("push", "null");
    EXPECT_EQ(run({"push = a.test_push", "push(2)", "a"}), "{1, 2}");
    // The object is shared, not copied: replacing a's content is seen too.
    EXPECT_EQ(run({"a = {}", "push(3)", "a"}), "{3}");
}

TEST_F(member_access, MemberCallsActAsCallsOfTheBoundMethod) {
    define("a", "{1}");
    define_value("count", native([](std::vector<any>& args) { return any(numeric(args.size())); }));
    define_value("m", any::make<hash_map_type>());
    eval("m[\"f\"] = count");
    // The receiver has as many handles as when a bound method value is called.
    EXPECT_EQ(show("a.test_refs()"), show("(a.test_refs)()"));
    // The receiver counts in a.test_member(7), giving 2, while m.f(1, 2) gives 2 from its own
    // arguments alone. The property is evaluated first in a.test_count(), so the call is applied
    // to a number and fails just as it does for the plain field.
    for (case_row const& row : std::vector<case_row>{
             {"a.test_member(7)", "int 2"},
             {"a.test_pure()", "true"},
             {"a.test_field()", "Runtime Error: Unsupported operator operations(Fcall)."},
             {"a.test_count()", "Runtime Error: Unsupported operator operations(Fcall)."},
             {"a.test_regular()", "Runtime Error: Cannot call regular function as member function."},
             // The member is looked up before the arguments are evaluated.
             {"a.no_such_member(undefined_name)", "Runtime Error: Use of undefined variable \"no_such_member\"."},
             {"true.test_count()", "Runtime Error: Target type \"tn::boolean\" doesn't have extension field."},
             // A hash map key that holds a function is called unbound.
             {"m.f(1, 2)", "int 2"},
         })
        EXPECT_EQ(show(row.expression), row.expected) << row.expression;
    // The inner call makes {1, 2} and returns the array, whose count of 2 is then appended by the
    // outer call.
    EXPECT_EQ(run({"a.test_push(a.test_push(2).test_count)", "a"}), "{1, 2, 2}");
}

TEST_F(member_access, HashMapMemberFallsBackToKeys) {
    define_value("m", any::make<hash_map_type>());
    eval("m[\"k\"] = 1");
    EXPECT_EQ(show("m.k"), "int 1");
    // The property's own "broken property" error does not surface; what is reported is the missing
    // key. Once the key exists, the next line gets its value.
    EXPECT_EQ(show("m.test_failing"), "Runtime Error: Key \"test_failing\" does not exist.");
    EXPECT_EQ(run({"m[\"test_failing\"] = 2", "m.test_failing"}), "int 2");
    EXPECT_EQ(show("m.absent"), "Runtime Error: Key \"absent\" does not exist.");
    // The entries are "k" and "test_failing". Looking up m.absent inserted nothing, in contrast to
    // the index form m["absent"].
    EXPECT_EQ(eval("m").const_val<hash_map_type>().size(), 2U);
    EXPECT_EQ(run({"m.k := 9", "m[\"k\"]"}), "int 9");
    // Member syntax relinks an existing key but does not create one, even on the left of :=.
    EXPECT_EQ(show("m.absent := 9"), "Runtime Error: Key \"absent\" does not exist.");
    EXPECT_EQ(eval("m").const_val<hash_map_type>().size(), 2U);
    eval("m").constant();
    EXPECT_EQ(show("m.k"), "int 9");
    // A constant map still lets an existing key be read, as above, but refuses the assignable
    // form.
    EXPECT_EQ(show("m.k := 1"), "Orvanta Error:E000K");
}

TEST_F(evaluator, ScopeTags) {
    define("x", "1");
    // Opens an inner scope, where x hides the outer x and y has no outer counterpart. That
    // separates the two tags below.
    runtime.storage.add_domain();
    define("x", "2");
    define("y", "3");
    EXPECT_EQ(show("local.x"), "int 2");
    EXPECT_EQ(show("global.x"), "int 1");
    EXPECT_EQ(show("global.y"), "Runtime Error: Use of undefined variable \"y\".");
    // The assignment reaches the outer x although an inner one hides it; the inner x is still 2
    // afterwards.
    EXPECT_EQ(run({"global.x := 5", "global.x"}), "int 5");
    EXPECT_EQ(show("x"), "int 2");
    // The new innermost scope is empty. The tag "local" looks there and does not go on to the
    // enclosing scope, where y lives.
    runtime.storage.add_domain();
    EXPECT_EQ(show("local.y"), "Runtime Error: Use of undefined variable \"y\".");
    // Two removals balance the two scopes added in this test.
    runtime.storage.remove_domain();
    runtime.storage.remove_domain();
}

TEST_F(evaluator, NamespacesAndTypes) {
    auto space = std::make_shared<tn::name_space>();
    space->get_domain().add_var("v", any(numeric(1)));
    define_value("ns", tn::make_namespace(space));
    define("b", "2");
    EXPECT_EQ(show("ns.v"), "int 1");
    // The operator := links v to the value of b itself, so the later assignment to b is seen
    // through the namespace.
    EXPECT_EQ(run({"ns.v := b", "b = 3", "ns.v"}), "int 3");
    EXPECT_EQ(show("ns.w"), "Runtime Error: Use of undefined variable \"w\".");
    // A second handle to the same namespace object. Once it is constant, even reading a member
    // through it is refused.
    define_value("frozen", tn::make_namespace(space));
    eval("frozen").constant();
    EXPECT_EQ(show("frozen.v"), "Orvanta Error:E000K");

    auto members = std::make_shared<tn::name_space>();
    members->get_domain().add_var("make", native([](std::vector<any>& args) { return any(numeric(args.size())); }));
    // T carries a member namespace and Bare does not, so the two cover both outcomes of a member
    // lookup on a type.
    define_value("T", any::make_protect<tn::type_t>([] { return any(numeric(7)); }, typeid(numeric), members));
    define_value("Bare", any::make_protect<tn::type_t>([] { return any(); }, typeid(void)));
    // A type's functions come out unbound.
    EXPECT_EQ(eval("T.make").type(), typeid(callable));
    // One argument is counted, so no receiver was put in front of it.
    EXPECT_EQ(show("T.make(1)"), "int 1");
    EXPECT_EQ(show("Bare.make"), "Runtime Error: Type doesn't have extension field.");
}

TEST_F(evaluator, StructureMembers) {
    tn::domain_type members;
    members.add_var("field", any(numeric(1)));
    // The two functions have the same body and differ in kind, so their counts show who receives
    // the instance: 1 for the member function, 0 for the plain one.
    members.add_var("method", native([](std::vector<any>& args) { return any(numeric(args.size())); },
                                     callable::types::member_fn));
    members.add_var("plain", native([](std::vector<any>& args) { return any(numeric(args.size())); }));
    // The number 1 identifies the structure type; it is read back through typeid in the last
    // check.
    tn::type_id const id(typeid(tn::structure), 1);
    define_value("s", any::make<tn::structure>(id, "S", members));
    EXPECT_EQ(show("s.field"), "int 1");
    // Member functions are bound to the instance; other callables are not.
    EXPECT_EQ(show("s.method()"), "int 1");
    EXPECT_EQ(show("s.plain()"), "int 0");
    EXPECT_EQ(show("s.other"), "Runtime Error: Struct \"S\" have no member called \"other\".");
    EXPECT_EQ(run({"s.field := 5", "s.field"}), "int 5");
    EXPECT_EQ(show("s.method := 1"), "Runtime Error: Can not visit member function as lvalue.");
    // The type belongs to the structure's stored id, so asking twice compares equal.
    EXPECT_EQ(show("typeid s == typeid s"), "true");
    EXPECT_EQ(eval("typeid s").const_val<tn::type_id>().structure_id(), 1U);
}

TEST_F(evaluator, Calls) {
    define_value("count", native([](std::vector<any>& args) { return any(numeric(args.size())); }));
    define_value("first_is_temporary", native([](std::vector<any>& args) { return any(args.at(0).is_rvalue()); }));
    // Compares identity, not value: true when both arguments are handles to one stored value.
    define_value("same", native([](std::vector<any>& args) { return any(args.at(0).get_proxy() == args.at(1).get_proxy()); }));
    define("a", "{1, 2, 3}");
    define("none", "{}");
    define("x", "1");
    // Their rows reassign f and g in the middle of a call, so each has a variable of its own.
    define("f", "count");
    define("g", "count");
    // An expanded array contributes its elements in place: 1 + 3 + 1 + 3 makes 8, and an empty one
    // adds nothing. In f(f = same, 1) the callee is already "same" when it is invoked, and two
    // different values give false; the old function would have answered 2. In g(g = 1) the callee
    // has become a number by then.
    for (case_row const& row : std::vector<case_row>{
             {"count()", "int 0"},
             {"count(1, x)", "int 2"},
             {"count(a...)", "int 3"},
             {"count(0, a..., 4, a...)", "int 8"},
             {"count(none...)", "int 0"},
             {"count(x...)", "Orvanta Error:E0006"},
             // Arguments are shared, never copied, and lose the temporary mark.
             {"same(x, x)", "true"},
             {"first_is_temporary(x + 1)", "false"},
             {"x(2)", "Runtime Error: Unsupported operator operations(Fcall)."},
             // The callee's value is looked at after the arguments.
             {"f(f = same, 1)", "false"},
             {"g(g = 1)", "Runtime Error: Invoke non-callable object."},
             {"x...", "Runtime Error: Wrong expanding position."},
         })
        EXPECT_EQ(show(row.expression), row.expected) << row.expression;
    // Swaps the contents of the first argument with 9, so the change shows wherever that value is
    // shared.
    define_value("set_first", native([](std::vector<any>& args) {
               args.at(0).swap(any(numeric(9)), true);
               return any();
           }));
    // Expansion passes the array's elements themselves and not copies, so the function's write
    // lands in the array.
    EXPECT_EQ(run({"set_first(a...)", "a"}), "{9, 2, 3}");
}
}  // namespace
