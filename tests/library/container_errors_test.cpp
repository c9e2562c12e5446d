// Container errors that end a script: each case runs a small script and
// checks the error it ends with; misused iterators end every one of theirs
// with "Invalid iterator." and never touch memory outside a container.
#include <gtest/gtest.h>

#include <string>

#include "../instance/instance_test_support.hpp"

namespace library_test {
namespace {
struct script_case {
    char const* source;
    char const* error;  // a part of the error text
};

void expect_errors(std::initializer_list<script_case> cases) {
    for (script_case const& c : cases) {
        instance_test::context_holder holder;
        auto const [out, error] = holder.run(c.source);
        EXPECT_NE(error.find(c.error), std::string::npos) << c.source << "\n=> " << error;
    }
}

TEST(ContainerErrors, EndTheScript) {
    expect_errors({
        {"var a = {1, 2}\na.at(2)", "deque"},
        {"var a = {1, 2}\na.at(-1)", "deque"},
        {"var a = {1, 2}\na.at(0.0 / 0)", "E000M"},
        {"var m = new hash_map\nm.at(\"k\")", "phmap at(): lookup non-existent key"},
        {"var m = new hash_map\nm.nothing", "Key \"nothing\" does not exist."},
        {"var s = new hash_set\ns.merge", "Cannot call regular function as member function."},
        {"var s = new hash_set\ns.insert({1})", "E000F"},
        {"constant c = {1}\nc.push_back(2)", "E000K"},
        {"constant c = {1}\nc.begin", "E000K"},
        {"constant m = {1 : 2}.to_hash_map()\nm.exist(1)", "E000K"},
        {"{2, 1}.sort([](a, b) -> a < b)", "E000K"},
        {"var a = {2, 1}\na.sort(1)", "Invoke non-callable object."},
        {"var a = {2, 1}\na.at(\"0\")", "Invalid Argument. At 2. Expected tn::numeric, provided tn::string"},
        {"var a = {1}\narray.insert(a, (new list).begin, 1)", "Invalid Argument. At 2."},
    });
}

TEST(ContainerErrors, MisusedIterators) {
    expect_errors({
        // stepping past either end, reading the end
        {"var a = {1}\nvar it = a.end\nit.next()", "Invalid iterator."},
        {"var a = {1}\nvar it = a.begin\nit.prev()", "Invalid iterator."},
        {"var a = {1}\nvar it = a.begin\nit.next_n(2)", "Invalid iterator."},
        {"var a = {1}\nvar it = a.begin\nit.prev_n(-9223372036854775807 - 1)", "Invalid iterator."},
        {"var a = {1}\na.end.data", "Invalid iterator."},
        {"var a = {1}\na.erase(a.end)", "Invalid iterator."},
        {"var l = new list\nvar it = l.end\nit.next()", "Invalid iterator."},
        {"var l = new list\nvar it = l.begin\nit.prev()", "Invalid iterator."},
        {"var l = new list\nl.end.data", "Invalid iterator."},
        {"var l = new list\nl.erase(l.end)", "Invalid iterator."},
        // using an iterator after its container changed
        {"var a = {1, 2}\nvar it = a.begin\na.push_back(3)\nit.data", "Invalid iterator."},
        {"var a = {1, 2}\nvar it = a.end\na.pop_back()\na.insert(it, 5)", "Invalid iterator."},
        {"var l = new list\nl.push_back(1)\nvar it = l.begin\nl.pop_front()\nit.data", "Invalid iterator."},
        {"var l = new list\nl.push_back(1)\nvar it = l.begin\nl.clear()\nl.push_back(2)\nit.data",
         "Invalid iterator."},
        {"var l = new list\nl.push_back(1)\nvar it = l.begin\nl.erase(l.begin)\nl.erase(it)", "Invalid iterator."},
        {"var l = new list\nl.push_back(1)\nvar it = l.begin\nl.remove(1)\nit.next()", "Invalid iterator."},
        // a container replaced under its iterator
        {"var a = {1}\nvar it = a.begin\na = {7, 8, 9}\nit.data", "Invalid iterator."},
        {"var l = new list\nl.push_back(1)\nvar it = l.begin\nvar o = new list\nswap(l, o)\nit.data",
         "Invalid iterator."},
        // an iterator given to another container
        {"var a = {1}, b = {1}\na.insert(b.begin, 2)", "Invalid iterator."},
        {"var a = {1}, b = {1}\na.erase(b.begin)", "Invalid iterator."},
        {"var l = new list, o = new list\nl.insert(o.end, 2)", "Invalid iterator."},
    });
}

// An iterator keeps its container alive after the container's variable has
// gone: it still reads the elements.
TEST(ContainerErrors, IteratorOutlivesItsVariable) {
    instance_test::context_holder holder;
    auto const [out, error] = holder.run(
        "function first_of_array()\n"
        "    var a = {4, 5}\n"
        "    return a.begin\n"
        "end\n"
        "function first_of_list()\n"
        "    var l = new list\n"
        "    l.push_back(6)\n"
        "    return l.begin\n"
        "end\n"
        "var i = first_of_array()\n"
        "i.next()\n"
        "system.out.println(i.data)\n"
        "system.out.println(first_of_list().data)\n");
    EXPECT_EQ(error, "no error");
    EXPECT_EQ(out, "5\n6\n");
}
}  // namespace
}  // namespace library_test
