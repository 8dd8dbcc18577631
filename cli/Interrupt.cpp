/*
 * Pauses in slices measured against one fixed end, so the time spent in afterSlice counts towards
 * the pause and does not lengthen it. With 250 ms and slices of 100 ms, and a quick callback, the
 * waits are about 100, 100 and 50 ms. A length of zero or less neither waits nor calls back.
 */
#include "cli/Interrupt.h"

#include <algorithm>

namespace httpsms::cli {

void PauseUnlessInterrupted(std::chrono::milliseconds length, std::chrono::milliseconds slice,
                            const std::function<void()>& afterSlice) {
    const auto end = std::chrono::steady_clock::now() + length;
    for (auto left = length; left.count() > 0; left = std::chrono::ceil<std::chrono::milliseconds>(
                                                   end - std::chrono::steady_clock::now())) {
        if (WaitForInterrupt(std::min(left, slice))) {
            return;
        }
        afterSlice();
    }
}

} // namespace httpsms::cli
