# The whole module but its loading: charsets, wide functions and the
# member namespaces of its value types.
set(fuzz_sources modules/unicode/charsets.cpp modules/unicode/wide_ctype.cpp
    modules/unicode/wide_functions.cpp modules/unicode/unicode_module.cpp)
set(fuzz_libraries tarnic_regex_core)
