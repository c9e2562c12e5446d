# The module's json functions, without the module's entry points.
set(fuzz_sources modules/codec/json_bindings.cpp modules/codec/json_convert.cpp modules/codec/json_writer.cpp)
find_package(PkgConfig REQUIRED)
pkg_check_modules(FUZZ_JSONCPP REQUIRED IMPORTED_TARGET jsoncpp)
set(fuzz_libraries PkgConfig::FUZZ_JSONCPP)
