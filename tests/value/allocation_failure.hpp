#pragma once
// Makes one allocation of this test program fail, to test what a failed
// allocation leaves behind.
#include <cstddef>

namespace allocation_failure {
// While it lives, the nth allocation from now (1 is the next) throws
// std::bad_alloc; the others, before and after it, succeed.
class fail_nth {
public:
    explicit fail_nth(std::size_t nth) noexcept;
    ~fail_nth();
    fail_nth(fail_nth const&) = delete;
    fail_nth& operator=(fail_nth const&) = delete;
};
}  // namespace allocation_failure
