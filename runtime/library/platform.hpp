/*
 * Tells which system, processor and compiler the code was built for. The answers come from
 * predefined macros, so they are fixed at compile time and nothing is probed at run time.
 */
#pragma once
// Facts about the platform the runtime is built for.

namespace tn_impl::platform {
inline bool is_platform_win32() {
#if defined(_WIN32)
    return true;
#else
    return false;
#endif
}

inline bool is_platform_linux() {
#if defined(__linux__)
    return true;
#else
    return false;
#endif
}

inline bool is_platform_darwin() {
#if defined(__APPLE__)
    return true;
#else
    return false;
#endif
}

// Apple is named separately because its compilers do not define __unix__; macOS therefore counts
// as both darwin and unix.
inline bool is_platform_unix() {
#if defined(__unix__) || defined(__APPLE__)
    return true;
#else
    return false;
#endif
}

inline char const* os_name() {
#if defined(__APPLE__)
    return "macos";
#elif defined(__linux__)
    return "linux";
#elif defined(_WIN32)
    return "windows";
#else
    return "unknown";
#endif
}

inline char const* arch_name() {
#if defined(__x86_64__) || defined(_M_X64)
    return "amd64";
#elif defined(__aarch64__) || defined(_M_ARM64)
    return "arm64";
#else
    return "unknown";
#endif
}

// Clang also defines __GNUC__, so it must be tested first.
inline char const* compiler_name() {
#if defined(__clang__)
    return "clang";
#elif defined(__GNUC__)
    return "gcc";
#else
    return "unknown";
#endif
}
}  // namespace tn_impl::platform
