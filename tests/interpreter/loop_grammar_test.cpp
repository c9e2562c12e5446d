// What the control-flow grammar builds from source lines: the statements a
// constant condition chooses while compiling, the program dump of the loop
// kinds, and the compile errors of malformed blocks.
#include <sstream>

#include "statement_test_support.hpp"

namespace {
using namespace statement_test;

// A fresh context in which the global "v" is an ordinary boolean, so that a
// condition naming it is left for run time.
class ControlFlowGrammar : public ::testing::Test {
protected:
    ControlFlowGrammar() { context->instance->storage.add_var("v", any(true)); }
    ~ControlFlowGrammar() override { tn::collect_garbage(context); }

    std::shared_ptr<tn::context_type> context = tn::create_context({});
};

// Compiles the source into the context's instance as file "f" (its lines
// replace any recorded before) and returns the dump of the statements it
// made, or the compile error.
std::string compiled(tn::context_type& context, std::string const& source) {
    context.file_path = std::string("f");  // g++ 12 warns falsely on assigning the bare literal
    context.file_buff.clear();
    context.instance->statements.clear();
    std::istringstream stream(source);
    std::string const error = thrown_text([&] { context.instance->compile(stream); });
    if (error != "no error") return error;
    std::ostringstream out;
    for (tn::statement_base const* statement : context.instance->statements) statement->dump(out);
    return out.str();
}

// The dump reduced to the first word of each line: "BeginIf Expression EndIf".
std::string outline(tn::context_type& context, std::string const& source) {
    std::istringstream dump(compiled(context, source));
    std::string line, result;
    while (std::getline(dump, line)) {
        if (line.rfind("< ", 0) != 0) return line;
        std::size_t const end = line.find_first_of(": >", 2);
        if (!result.empty()) result += ' ';
        result += line.substr(2, end - 2);
    }
    return result;
}

// The error text at line `line` of the source.
std::string at_line(std::string const& source, std::size_t line, std::string const& message) {
    std::istringstream lines(source);
    std::string text;
    for (std::size_t i = 0; i < line; ++i) std::getline(lines, text);
    return tn::exception(line, "f", text, message).what();
}

TEST_F(ControlFlowGrammar, ConstantConditionsAreDecidedWhileCompiling) {
    struct Case {
        char const* source;
        char const* built;
    };
    Case const cases[] = {
        {"if v\nf()\nelse\ng()\nend\n", "BeginIfElse Expression Else Expression EndIfElse"},
        {"if 1 < 2\nf()\nelse\ng()\nend\n", "BeginBlock Expression EndBlock"},
        {"if 2 < 1\nf()\nelse\ng()\nh()\nend\n", "BeginBlock Expression Expression EndBlock"},
        {"if true\nf()\nend\n", "BeginBlock Expression EndBlock"},
        {"if false\nf()\nend\n", ""},
        {"if v\nelse\nf()\nend\n", "BeginIfElse Else Expression EndIfElse"},
        {"while v\nf()\nend\n", "BeginWhile Expression EndWhile"},
        {"while true\nf()\nend\n", "BeginLoop Expression EndLoop"},
        {"while false\nf()\nend\n", ""},
        {"loop\nf()\nend\n", "BeginLoop Expression EndLoop"},
        {"loop\nf()\nuntil v\n", "BeginLoop Expression Until EndLoop"},
        {"loop\nf()\nuntil true\n", "BeginBlock Expression EndBlock"},
        {"loop\nf()\nuntil false\n", "BeginLoop Expression EndLoop"},
        // the one-line forms build the same statements as the blocks
        {"for i = 0, i < 2, ++i\nf(i)\nend\n", "BeginFor Iterator Condition Increment Body Expression EndFor"},
        {"for i = 0, i < 2, ++i do f(i)\n", "BeginFor Iterator Condition Increment Body Expression EndFor"},
        {"foreach x in v\nf(x)\nend\n", "BeginForEach IteratorID Body Expression EndForEach"},
        {"foreach x in v do f(x)\n", "BeginForEach IteratorID Body Expression EndForEach"},
        {"while v\nbreak\ncontinue\nend\n", "BeginWhile Break Continue EndWhile"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(outline(*context, c.source), c.built);
    }
    // A constant condition of another type fails while compiling.
    for (char const* source : {"if 1\nf()\nend\n", "while \"yes\"\nf()\nend\n", "loop\nf()\nuntil 0\n"}) {
        SCOPED_TRACE(source);
        EXPECT_EQ(compiled(*context, source), at_line(source, 1, qel::error("E0006").what()));
    }
}

TEST_F(ControlFlowGrammar, LoopsDumpTheirHeaders) {
    EXPECT_EQ(compiled(*context, "loop\nf()\nuntil v\n"),
              "< BeginLoop >\n"
              "< Expression: < Tree Node = < Signal = \"[call]\" > Left Leaf = < Tree Node = < ID = \"f\" > > "
              "Right Leaf = < Tree Node = < ArgumentList = {} > > > >\n"
              "< Until: Condition = < Tree Node = < ID = \"v\" > > >\n"
              "< EndLoop >\n");
    EXPECT_EQ(compiled(*context, "for i = a, b, c\nend\n"),
              "< BeginFor >\n"
              "< Iterator = < Tree Node = < Signal = \"=\" > Left Leaf = < Tree Node = < ID = \"i\" > > "
              "Right Leaf = < Tree Node = < ID = \"a\" > > > >\n"
              "< Condition = < Tree Node = < ID = \"b\" > > >\n"
              "< Increment = < Tree Node = < ID = \"c\" > > >\n"
              "< Body >\n"
              "< EndFor >\n");
    EXPECT_EQ(compiled(*context, "foreach x in xs\nend\n"),
              "< BeginForEach >\n"
              "< IteratorID = \"x\", TargetValue = < Tree Node = < ID = \"xs\" > > >\n"
              "< Body >\n"
              "< EndForEach >\n");
    EXPECT_EQ(compiled(*context, "while w\nend\n"),
              "< BeginWhile: Condition = < Tree Node = < ID = \"w\" > > >\n"
              "< EndWhile >\n");
}

TEST_F(ControlFlowGrammar, MalformedBlocksFailToCompile) {
    struct Case {
        char const* source;
        std::size_t line;
        char const* error;
    };
    Case const cases[] = {
        {"if v\nelse\nelse\nend\n", 1, "Compile Error: Multi Else Grammar."},
        {"switch v\ncase 1\nend\ncase 1\nend\nend\n", 1, "Compile Error: Redefinition of case."},
        {"switch v\ndefault\nend\ndefault\nend\nend\n", 1, "Compile Error: Redefinition of default case."},
        {"switch v\ncase 1\nend\nf()\nend\n", 1, "Compile Error: Unexpected statement in switch definition."},
        // the tag error is located at the case line itself
        {"switch v\ncase 1\nend\ncase v\nend\nend\n", 4, "Case Tag must be a constant value."},
        {"while v\nf()\nuntil v\n", 1, "Compile Error: Use until in non-loop statement."},
        {"loop\nif v\nuntil v\nend\n", 2, "Compile Error: Use until in non-loop statement."},
        {"for i = 0, i < 2\nend\n",
         1, "Compile Error: Wrong grammar in for statement, expect <id> = <expression>, <condition>, <process>"},
        {"for i = 0, i < 2 do f()\n",
         1, "Compile Error: Wrong grammar in for statement, expect <id> = <expression>, <condition>, <process>"},
        {"for 1, v, v\nend\n", 1, "Runtime Error: Wrong grammar for variable definition(1)."},
        {"foreach x.y in v\nend\n", 1, "Compile Error: Wrong grammar in foreach statement, expect <id>"},
        {"foreach x.y in v do f()\n", 1, "Compile Error: Wrong grammar in foreach statement, expect <id>"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(compiled(*context, c.source), at_line(c.source, c.line, c.error));
    }
}

// A name the if branch declared is forgotten after else: the else branch may
// declare it again, and the folder no longer knows its constant value there.
TEST_F(ControlFlowGrammar, ElseStartsFromAnEmptyCompileTimeScope) {
    std::string const dump = compiled(*context, "if v\nconstant k = 1\nf(k)\nelse\nvar k = 2\nf(k)\nend\n");
    std::size_t const else_at = dump.find("< Else >");
    ASSERT_NE(else_at, std::string::npos) << dump;
    std::size_t const call_before = dump.find("[call]");
    EXPECT_LT(dump.find("< Value = 1>", call_before), else_at);
    EXPECT_EQ(dump.find("< Value = 1>", else_at), std::string::npos);
    EXPECT_NE(dump.find("< ID = \"k\" >", dump.find("[call]", else_at)), std::string::npos);
}
}  // namespace
