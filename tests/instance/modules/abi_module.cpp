// An extension module that reports a chosen ABI number (TN_TEST_ABI), for
// the loader's compatibility tests. Without TN_TEST_ABI it exports no ABI
// function; with TN_TEST_NO_MAIN it has no main entry. Its main entry adds
// nothing, so an accepted module gives an empty namespace.
#define TN_TEST_EXPORT extern "C" __attribute__((visibility("default")))

// The loader calls the entry through a pointer of exactly this type.
namespace tn {
class name_space;
class process_context;
}  // namespace tn

#ifdef TN_TEST_ABI
TN_TEST_EXPORT int __TN_ABI_COMPATIBLE__() { return TN_TEST_ABI; }
#endif

#ifndef TN_TEST_NO_MAIN
TN_TEST_EXPORT void __TN_EXTENSION_MAIN__(tn::name_space*, tn::process_context*) {}
#endif
