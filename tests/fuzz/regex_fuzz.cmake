# The module itself, for its value types' member namespaces.
set(fuzz_sources modules/regex/regex_module.cpp)
set(fuzz_libraries tarnic_regex_core)
