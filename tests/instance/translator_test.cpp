// Matching finished lines to grammar rules, and how the translator treats
// the kinds of grammar methods.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler/compiler.hpp"
#include "compiler/method.hpp"
#include "instance_test_support.hpp"
#include "interpreter/statement_base.hpp"

namespace instance_test {
namespace {
using tn::action_types;
using tn::token_line;

// A finished line: keywords (actions), expressions (-1) and the end of line.
token_line line_of(std::vector<int> const& shape) {
    // Builds both the lines to be matched and the shapes of the rules added below, so the two
    // sides agree on the layout. The shape {E} becomes two tokens: the expression and the end of
    // line.
    token_line line;
    // A negative item stands for an expression; the others are cast back to their action. The cast
    // to the base pointer gives both branches of the conditional one common type.
    for (int item : shape)
        line.push_back(item < 0 ? static_cast<tn::token_base*>(new tn::token_expr())
                                : new tn::token_action(static_cast<action_types>(item)));
    line.push_back(new tn::token_endline(1));
    return line;
}

constexpr int E = -1;
constexpr int import_ = static_cast<int>(action_types::import_);
constexpr int as = static_cast<int>(action_types::as);
constexpr int end = static_cast<int>(action_types::end);
constexpr int block = static_cast<int>(action_types::block);
constexpr int var = static_cast<int>(action_types::var);

// Takes the expected text from the exception itself, so the tests do not depend on how
// compile_error decorates a message.
std::string compile_text(char const* message) { return tn::compile_error(message).what(); }

TEST(Translator, MatchFindsTheOneRuleOfTheLinesShape) {
    struct match_case {
        std::vector<int> shape;
        int target;  // the statement kind of the matched method, or 0 for the error
        std::string error;
    };
    std::vector<match_case> const cases = {
        {{E}, tn::statement_types::expression, "no error"},
        {{import_, E}, tn::statement_types::import_, "no error"},
        {{import_, E, as, E}, tn::statement_types::import_, "no error"},
        {{var, E}, tn::statement_types::var, "no error"},
        {{end}, tn::statement_types::end, "no error"},
        {{block}, tn::statement_types::block, "no error"},
        {{block, E}, 0, compile_text("Unknown grammar.")},
        {{import_, E, E}, 0, compile_text("Unknown grammar.")},
        {{E, import_}, 0, compile_text("Unknown grammar.")},
    };
    context_holder holder;
    // This translator comes from the holder's compiler with the language's rules already in it,
    // unlike the bare one built in the refusal test.
    tn::translator_type const& translator = holder.context->compiler->translator;
    for (match_case const& c : cases) {
        // Stays null when match throws, which the check below turns into the target 0 of the error
        // rows.
        tn::method_base* found = nullptr;
        EXPECT_EQ(thrown_text([&] { found = translator.match(line_of(c.shape)); }), c.error);
        EXPECT_EQ(found != nullptr ? found->get_target_type() : 0, c.target);
    }
    // A line with nothing but its end is reported as empty input, not as unknown grammar.
    EXPECT_EQ(thrown_text([&] { translator.match(token_line{new tn::token_endline(1)}); }),
              compile_text("Empty input when matching grammar."));
}

// A method of no kind, for the translator's refusal.
class null_method final : public tn::method_base {
public:
    // The kind that translate refuses. Matching does not look at it, so the rule is found first
    // and rejected afterwards.
    int get_type() const override { return tn::method_types::null; }
    int get_target_type() const override { return 0; }
    tn::statement_base* translate(std::shared_ptr<tn::context_type> const&, token_line const&) override {
        return nullptr;
    }
};

TEST(Translator, RefusesTwoRulesOfOneShapeAndMethodsOfNoKind) {
    context_holder holder;
    tn::translator_type translator;
    translator.add_method(line_of({E}), new null_method);
    std::deque<token_line> lines{line_of({E})};
    tn::statement_list output;
    // The token built by line_of carries line number 1, so the error quotes the first entry of
    // this buffer. No path was set, hence "<Unknown>" in the expected text.
    holder.context->file_buff = {"x"};
    EXPECT_EQ(thrown_text([&] { translator.translate(holder.context, lines, output, false); }),
              located("<Unknown>", 1, "x", compile_text("Null type of grammar.")));

    // Adding a second rule of the same shape raises nothing; the clash comes to light when a line
    // matches both.
    translator.add_method(line_of({E}), new null_method);
    EXPECT_EQ(thrown_text([&] { translator.match(line_of({E})); }), compile_text("Ambiguous grammar."));
}

TEST(Translator, APackageLineInsideABlockIsTranslatedAtOnce) {
    context_holder holder;
    holder.compile("block\n  package inside\nend\n");
    EXPECT_EQ(holder.context->package_name, "inside");
    std::string const dump = holder.dump();
    // The dump is cut at the block's start, and the end follows directly: the package line took
    // effect during compilation and left no statement in the body.
    EXPECT_EQ(dump.substr(dump.find("< BeginBlock >")), "< BeginBlock >\n< EndBlock >\n");
}

// Compile-time scopes open with every block header and close at its end line.
TEST(Translator, BlocksOpenAndCloseCompileTimeScopes) {
    context_holder holder;
    tn::domain_manager const& storage = holder.instance().storage;
    holder.compile("block\n  block\n    constant inner = 1\n  end\nend\nconstant outer = 2\n");
    // One record set and one scope remain, so the two nested blocks have closed what they opened.
    // A scope left open would also swallow "outer", which must land in the bottom one.
    EXPECT_EQ(storage.record_sets().size(), 1U);
    EXPECT_EQ(storage.main_stack().size(), 1U);
    EXPECT_TRUE(storage.main_stack()[0].exist("outer"));
    EXPECT_FALSE(storage.main_stack()[0].exist("inner"));
}
}  // namespace
}  // namespace instance_test
