// The program dump of function, return and structure definitions.
#include <gtest/gtest.h>

#include <string>

#include "../instance/instance_test_support.hpp"

namespace {
// The source is only compiled, never run, so the dump shows the definitions as the compiler built
// them. Together they cover a plain function, a variadic override, a structure with a member
// function and a structure with a parent.
TEST(FunctionDump, FunctionsReturnsAndStructures) {
    instance_test::context_holder holder;
    holder.compile(
        "function f(a, b)\n    return a\nend\n"
        "function g(...rest) override\n    return\nend\n"
        "struct S\n    var x = 1\n    function m(y)\n    end\nend\n"
        "struct T extends S\nend\n");
    std::string const dump = holder.dump();
    // Drops everything up to and including the marker line, whose length is 16 with its newline,
    // so the comparison does not depend on the metadata.
    std::string const body = dump.substr(dump.find("< EndMetaData >\n") + 16);
    // A member function lists its parameters as written, without "this".
    EXPECT_EQ(body,
              "< BeginFunction: ID = \"f\", Override = False >\n"
              "< FunctionArgs = {< ID = \"a\" >< ID = \"b\" >} >\n"
              "< Body >\n"
              "< Return: < Tree Node = < ID = \"a\" > > >\n"
              "< EndFunction >\n"
              "< BeginFunction: ID = \"g\", Override = True >\n"
              "< FunctionArgs = {< ID = \"rest\" >} >\n"
              "< Body >\n"
              "< Return: < Tree Node = < Value = null> > >\n"
              "< EndFunction >\n"
              "< BeginStruct: ID = \"S\" >\n"
              "< Var: < Tree Node = < Signal = \"=\" > Left Leaf = < Tree Node = < ID = \"x\" > > "
              "Right Leaf = < Tree Node = < Value = 1> > > >\n"
              "< BeginFunction: ID = \"m\", Override = False >\n"
              "< FunctionArgs = {< ID = \"y\" >} >\n"
              "< Body >\n"
              "< EndFunction >\n"
              "< EndStruct >\n"
              "< BeginStruct: ID = \"T\", Parent = < Tree Node = < ID = \"S\" > > >\n"
              "< EndStruct >\n");
}
}  // namespace
