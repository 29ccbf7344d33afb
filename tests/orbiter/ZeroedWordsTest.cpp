// Computer memories that start at 0 without being filled.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>

#include "ZeroedWords.h"

namespace {

TEST(ZeroedWords, StorageReusedFromAFreedMemoryStillStartsAtZero) {
    // Small blocks come back from the allocator's free lists with the old contents; large ones
    // come from the system. Every size must read 0 after one of its size was written and freed.
    for (std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{1000},
                              std::size_t{65536}, std::size_t{0x40000}}) {
        for (int round = 0; round < 3; ++round) {
            auto used = std::make_unique<ZeroedWords<std::uint16_t>>(count);
            std::fill_n(used->data(), count, std::uint16_t{0xBEEF});
            used.reset();
            const ZeroedWords<std::uint16_t> fresh(count);
            ASSERT_EQ(fresh.size(), count);
            EXPECT_EQ(std::count(fresh.data(), fresh.data() + count, std::uint16_t{0}),
                      static_cast<std::ptrdiff_t>(count))
                << count << " words, round " << round;
        }
    }
}

}  // namespace
