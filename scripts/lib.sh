# Shared steps of scripts/test and scripts/tn_dbg: install what is missing,
# then configure and build the tree. Source it; do not run it.

TN_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
TN_BUILD="$TN_ROOT/build"

TN_PACKAGES=(
    cmake ninja-build g++ pkg-config
    libabsl-dev libjsoncpp-dev libcurl4-openssl-dev libssl-dev zlib1g-dev libgtest-dev
    # the curl tests' local HTTP and HTTPS server
    python3 openssl
)

# The sanitizer tree: clang, so that the fuzz targets can link against it.
TN_SANITIZE_PACKAGES=(clang libclang-rt-14-dev)

# Switches the following steps to an instrumented clang tree:
#   tn_use_clang_tree DIR CMAKE_OPTION
tn_use_clang_tree() {
    TN_BUILD="$TN_ROOT/$1"
    TN_USE_PROFILE=false
    TN_PACKAGES+=("${TN_SANITIZE_PACKAGES[@]}")
    # -O1 without debug information, and the runtime, modules and debugger
    # compiled a batch of units at a time, keep the instrumented build cheap.
    TN_CONFIGURE=("-D$2=ON" -DCMAKE_BUILD_TYPE=Release
        "-DCMAKE_CXX_FLAGS_RELEASE=-O1 -DNDEBUG"
        -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_UNITY_BUILD=ON)
}

# Switches the following steps to the sanitizer tree build-asan/.
tn_use_sanitizer_tree() {
    tn_use_clang_tree build-asan TARNIC_SANITIZE
    # The first report ends the program with a failure; leaks are reported.
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1:detect_stack_use_after_return=0:strict_init_order=1"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    export LSAN_OPTIONS="suppressions=$TN_ROOT/scripts/lsan.supp:print_suppressions=0"
}
TN_CONFIGURE=(-DCMAKE_BUILD_TYPE=Release)
# The normal tree is optimised with a profile of tn_dbg (tn_train_profile).
TN_PROFILE="$TN_ROOT/build-train/profile"
TN_USE_PROFILE=true

# Switches the following steps to the ThreadSanitizer tree build-tsan/, where
# only the fiber and asynchronous-call tests are built and run.
tn_use_thread_sanitizer_tree() {
    tn_use_clang_tree build-tsan TARNIC_SANITIZE_THREAD
    export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"
}
# The tests of the ThreadSanitizer tree, what they need, and a CTest pattern:
# besides the fiber and asynchronous-call tests, a module's walks on a worker.
TN_THREAD_TARGETS=(tests_library tn_test_host binding_test_module tn_dbg codec)
TN_THREAD_TESTS='^(Async\.|fixture\.(async|fibers)\.|fixture\.codec\.walk_drops)'

tn_as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    else
        sudo "$@"
    fi
}

tn_install_missing() {
    local missing=() pkg
    for pkg in "${TN_PACKAGES[@]}"; do
        if ! dpkg -s "$pkg" >/dev/null 2>&1; then
            missing+=("$pkg")
        fi
    done
    if [ "${#missing[@]}" -eq 0 ]; then
        return 0
    fi
    echo "Installing: ${missing[*]}" >&2
    export DEBIAN_FRONTEND=noninteractive
    tn_as_root apt-get update </dev/null
    tn_as_root apt-get install -y --no-install-recommends "${missing[@]}" </dev/null
}

# Configures the tree DIR with the options that follow, unless it was made
# with just these.
tn_configure() {
    local tree="$1"
    shift
    local stamp="$tree/tn-configure-options"
    if [ ! -f "$tree/CMakeCache.txt" ] || [ ! -f "$tree/build.ninja" ] ||
        [ "$(cat "$stamp" 2>/dev/null)" != "$*" ]; then
        # ccache, where the machine has it, makes rebuilds of unchanged units cheap.
        local launcher=()
        if command -v ccache >/dev/null 2>&1; then
            launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
        fi
        cmake -S "$TN_ROOT" -B "$tree" -G Ninja "$@" "${launcher[@]}"
        printf '%s' "$*" >"$stamp"
    fi
}

# Builds tn_dbg instrumented in build-train/ and, when it changed, runs the
# training scripts in bench/training with it: their profile is written to
# $TN_PROFILE. Running them takes seconds; a script that fails only leaves
# its part of the profile out.
tn_train_profile() {
    local tree="$TN_ROOT/build-train"
    tn_configure "$tree" -DCMAKE_BUILD_TYPE=Release "-DTARNIC_PROFILE_GENERATE=$TN_PROFILE"
    cmake --build "$tree" -j"$(nproc)" --target tn_dbg
    local done_stamp="$TN_PROFILE/trained"
    if [ -f "$done_stamp" ] && [ ! "$tree/debugger/tn_dbg" -nt "$done_stamp" ]; then
        return 0
    fi
    rm -rf "$TN_PROFILE"
    mkdir -p "$TN_PROFILE"
    local script
    for script in "$TN_ROOT"/bench/training/*.tn; do
        (cd "$(dirname "$script")" &&
            timeout 600 "$tree/debugger/tn_dbg" -s "$(basename "$script")" <<<run >/dev/null 2>&1) ||
            echo "training script $script failed" >&2
    done
    touch "$done_stamp"
}

tn_build() {
    local options=("${TN_CONFIGURE[@]}")
    # GCC only: the profile is in its format.
    if "$TN_USE_PROFILE" && "${CXX:-c++}" --version 2>/dev/null | grep -q "Free Software Foundation"; then
        tn_train_profile
        options+=("-DTARNIC_PROFILE_USE=$TN_PROFILE")
    fi
    tn_configure "$TN_BUILD" "${options[@]}"
    # Arguments name targets to build; none builds everything.
    local targets=()
    local target
    for target in "$@"; do targets+=(--target "$target"); done
    cmake --build "$TN_BUILD" -j"$(nproc)" "${targets[@]}"
}

# The extension modules that have sources: codec, unicode, process, regex, curl.
tn_module_targets() {
    local dir
    for dir in "$TN_ROOT"/modules/*/; do
        [ -f "$dir/CMakeLists.txt" ] && basename "$dir"
    done
}
