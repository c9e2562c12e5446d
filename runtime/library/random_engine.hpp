#pragma once
// The process-wide random source of this runtime copy: the system's
// non-blocking random device, giving uniform 32-bit draws. Calls may come
// from worker threads at once, so every use takes the source's lock.
#include <cstdint>
#include <mutex>
#include <random>
#include <string>

namespace qel::random {
class engine {
public:
    explicit engine(std::string const& token) : mDevice(token) {}

    // Runs use(draw) under the lock, where draw() gives the next 32 bits; the
    // draws of one use are never interleaved with another's.
    template <typename Use>
    auto with_draws(Use&& use) {
        std::lock_guard<std::mutex> guard(mLock);
        return use([this]() -> std::uint32_t { return static_cast<std::uint32_t>(mDevice()); });
    }

private:
    std::mutex mLock;
    std::random_device mDevice;
};

extern engine random_engine;
}  // namespace qel::random
