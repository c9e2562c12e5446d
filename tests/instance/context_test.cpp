// Contexts and sub-contexts with their built-in globals, and eval.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "compiler/compiler.hpp"
#include "instance_test_support.hpp"
#include "library/library_ext.hpp"
#include "value/callable.hpp"
#include "value/ext.hpp"
#include "value/type.hpp"
#include "value/value.hpp"

namespace instance_test {
namespace {
using tn_impl::any;

// Creates contexts and compares the names in their global storage with three lists that together
// make up the built-ins. One helper checks a top-level context and a sub-context alike, so both
// have to declare the same set; the tests around it look at the values behind the names, at calls
// with the empty value and at eval. Most contexts come from context_holder, which collects them
// when it goes. A context that a test creates directly has to be released by that test.
std::vector<std::string> const type_names = {"char",   "number", "integer", "float", "boolean",  "pointer",
                                             "string", "list",   "array",   "pair",  "hash_set", "hash_map"};
// "context" has to stay first: the test of the callables starts at begin() + 1 to skip it, because
// its value is a pointer to a context and not a callable.
std::vector<std::string> const value_names = {"context", "range", "to_integer", "to_string", "type",
                                              "clone",   "move",  "swap",       "is_a"};
// The order is matched by index with the list of library namespaces in HoldsTheBuiltInGlobals, so
// a name added or moved here needs the same change there.
std::vector<std::string> const namespace_names = {"exception", "iostream", "system", "fiber", "runtime", "math"};

any global(tn::context_type& context, std::string const& name) {
    return context.instance->storage.global_domain().get_var(name);
}

// The lists hold 12, 9 and 6 names. A name that stood in two of them would collapse in the set and
// bring the total below the 27 that expect_builtin_names asserts.
std::set<std::string> all_builtin_names() {
    std::set<std::string> names(type_names.begin(), type_names.end());
    names.insert(value_names.begin(), value_names.end());
    names.insert(namespace_names.begin(), namespace_names.end());
    return names;
}

// The 27 names are declared in the global scope and kept out of the names a
// package exports.
void expect_builtin_names(tn::context_type& context) {
    tn::domain_manager const& storage = context.instance->storage;
    std::set<std::string> const expected = all_builtin_names();
    ASSERT_EQ(expected.size(), 27U);
    EXPECT_EQ(std::set<std::string>(storage.buildin_names().begin(), storage.buildin_names().end()), expected);
    // Fatal on purpose, since front() on an empty container is undefined. An ASSERT leaves only
    // this helper, so the calling test goes on after a failure here.
    ASSERT_EQ(storage.record_sets().size(), 1U);
    auto const& declared = storage.record_sets().front();
    EXPECT_EQ(std::set<std::string>(declared.begin(), declared.end()), expected);
    EXPECT_EQ(storage.get_namespace()->get_domain().size(), 0U);
}

TEST(Context, HoldsTheBuiltInGlobals) {
    context_holder holder;
    tn::context_type& context = *holder.context;
    expect_builtin_names(context);

    for (std::string const& name : type_names) {
        any const value = global(context, name);
        EXPECT_EQ(value.protect_level(), 1) << name;
        EXPECT_EQ(value.const_val<tn::type_t>().id.structure_id(), 0U) << name;
    }
    EXPECT_EQ(global(context, "number").const_val<tn::type_t>().extension, tn_impl::number_ext);
    EXPECT_EQ(global(context, "integer").const_val<tn::type_t>().extension, nullptr);

    any const self = global(context, "context");
    EXPECT_EQ(self.protect_level(), 2);
    // The context's own storage holds a shared pointer back to the context. This ownership cycle
    // is why dropping the last outside pointer frees nothing and the holder has to call
    // collect_garbage.
    EXPECT_EQ(self.const_val<std::shared_ptr<tn::context_type>>(), holder.context);
    for (std::string const& name : std::vector<std::string>(value_names.begin() + 1, value_names.end())) {
        any const value = global(context, name);
        EXPECT_EQ(value.protect_level(), 1) << name;
        auto const kind = value.const_val<tn::callable>().kind();
        // Of the eight callables only clone and move are of the normal kind; the other six, such
        // as range and type, ask to be folded.
        bool const never_folded = name == "clone" || name == "move";
        EXPECT_EQ(kind, never_folded ? tn::callable::types::normal : tn::callable::types::request_fold) << name;
    }

    std::vector<tn_impl::ext_ptr> const libraries = {tn_impl::except_ext,  tn_impl::iostream_ext,
                                                     tn_impl::system_ext,  tn_impl::fiber_ext,
                                                     tn_impl::runtime_ext, tn_impl::math_ext};
    for (std::size_t i = 0; i < namespace_names.size(); ++i) {
        any const value = global(context, namespace_names[i]);
        EXPECT_EQ(value.protect_level(), 1) << namespace_names[i];
        EXPECT_EQ(value.const_val<std::shared_ptr<tn::name_space>>(), libraries[i]) << namespace_names[i];
    }
}

TEST(Context, TheEmptyValueThroughTheBuiltInFunctions) {
    context_holder holder;
    // Each call gets a fresh vector with one default-constructed value, so nothing a built-in does
    // to its argument reaches the next call.
    auto call = [&](char const* name) {
        std::vector<any> arguments{any()};
        return global(*holder.context, name).const_val<tn::callable>().call(arguments);
    };
    EXPECT_EQ(call("to_integer").to_string(), "0");
    EXPECT_EQ(call("to_string").const_val<std::string>(), "Null");
    EXPECT_EQ(call("type").const_val<std::string>(), "void");
}

TEST(Context, ASubContextSharesTheCompilerAndArguments) {
    context_holder holder;
    auto const sub = tn::create_subcontext(holder.context);
    expect_builtin_names(*sub);
    EXPECT_EQ(sub->compiler, holder.context->compiler);
    // Compares what get_proxy gives and not the printed contents, so an equal copy of the
    // arguments is not meant to pass as sharing.
    EXPECT_EQ(sub->cmd_args.get_proxy(), holder.context->cmd_args.get_proxy());
    EXPECT_EQ(global(*sub, "context").const_val<std::shared_ptr<tn::context_type>>(), sub);
    EXPECT_NE(sub->instance, holder.context->instance);
    // This differs from a top-level context, where "number" carries number_ext: the sub-context
    // declares the name with no extension attached.
    EXPECT_EQ(global(*sub, "number").const_val<tn::type_t>().extension, nullptr);
    // The sub-context's storage follows the parent's fiber stack slot.
    EXPECT_EQ(sub->instance->current_stack, &holder.context->instance->fiber_stack);
    // Nothing collects a sub-context: break its cycle by hand.
    sub->instance->storage.clear_all_data();
    // The local `sub` keeps the context alive through both steps. The storage is cleared first,
    // while it is still reached through the instance, and then the instance lets go of its pointer
    // to the context.
    sub->instance->context.reset();
}

TEST(Context, CommandLineArgumentsAreAConstantArray) {
    std::deque<any> arguments{any(std::string("script.tn")), any(std::string("-x"))};
    // Made without a holder because the holder passes no arguments, hence the explicit
    // collect_garbage at the end of the test.
    auto context = tn::create_context(arguments);
    EXPECT_EQ(context->cmd_args.protect_level(), 2);
    EXPECT_EQ(context->cmd_args.to_string(), "{script.tn, -x}");
    tn::collect_garbage(context);
}

TEST(Context, EvalGivesTheValueOfOneExpression) {
    context_holder holder;
    // The commas form one expression whose value is its last operand, so 1 and 2 are dropped and 3
    // remains.
    EXPECT_EQ(tn::eval(holder.context, "1, 2, 3").to_string(), "3");
    // The variable has to exist before eval names it; the second eval then reads 40 from the same
    // context and gives 42.
    holder.run("var named = 40\n");
    EXPECT_EQ(tn::eval(holder.context, "named + 2").to_string(), "42");
}

TEST(Context, BuiltInNamesMayBeDeclaredAgainInsideABlock) {
    context_holder holder;
    EXPECT_EQ(holder.run("block\n  var range = 1\n  system.out.println(range)\nend\n"),
              std::make_pair(std::string("1\n"), std::string("no error")));
}

TEST(Context, ANewContextForgetsStructureInheritance) {
    // The map is static and outlives any context, so the entry is planted before the holder is
    // built. Creating the context is what has to empty it.
    tn::type_id::inherit_map[1].insert(2);
    context_holder holder;
    EXPECT_TRUE(tn::type_id::inherit_map.empty());
}
}  // namespace
}  // namespace instance_test
