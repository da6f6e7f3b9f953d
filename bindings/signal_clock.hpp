#pragma once

// When to look for Ctrl-C between evaluations of f, which may take a
// nanosecond or a second. Counting evaluations alone leaves a slow f deaf
// for seconds, and reading the clock at every evaluation costs as much as a
// fast one; so the clock is read every `interval` evaluations, and the
// interval adapts to keep checks about `period` apart: every evaluation for
// an f of a few milliseconds, up to `longest` for a fast one.

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace orvane::bindings {

class SignalClock {
public:
    explicit SignalClock(std::uint32_t longest) : longest_(longest) {}

    // Called before each evaluation: true when signals should be checked now.
    bool due() {
        if (++count_ < interval_) {
            return false;
        }
        const auto now = std::chrono::steady_clock::now();
        const auto elapsed = now - last_;
        last_ = now;
        count_ = 0;
        if (elapsed < period / 2) {
            interval_ = std::min(interval_ * 2, longest_);
        } else if (elapsed > period) {
            // f became slower: straight to the interval that fits the period.
            const auto scaled = static_cast<double>(interval_) * static_cast<double>(period.count()) /
                                static_cast<double>(elapsed.count());
            interval_ = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(scaled));
        }
        return true;
    }

private:
    // Well inside the tenth of a second in which Ctrl-C should be heard.
    static constexpr std::chrono::steady_clock::duration period = std::chrono::milliseconds(10);

    std::uint32_t longest_;
    std::uint32_t interval_ = 1;
    std::uint32_t count_ = 0;
    std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

}  // namespace orvane::bindings
