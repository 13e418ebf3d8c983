#include "qt/HeapTrim.h"

#include "QtTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

long residentKb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::atol(line.c_str() + 6);
        }
    }
    return 0;
}

// A heap left fragmented (every 64th small block still held, so the arena cannot shrink from its top) is
// handed back once, after the last of a burst of calls.
TEST(HeapTrimTest, aBurstOfCallsTrimsOnceAndHandsBackTheFreedPagesOfAFragmentedHeap) {
    constexpr std::size_t kBlocks = 160000;
    std::vector<char*> blocks(kBlocks);
    for (auto& block : blocks) {
        block = static_cast<char*>(std::malloc(1000));
        block[0] = 1;
        block[999] = 1;
    }
    std::vector<char*> kept;
    for (std::size_t i = 0; i < kBlocks; ++i) {
        if (i % 64 == 0) {
            kept.push_back(blocks[i]);
        } else {
            std::free(blocks[i]);
        }
    }
    const long fragmentedKb = residentKb();
    const int before = qtplatform::HeapTrim::trimsDone();
    for (int i = 0; i < 5; ++i) {
        qtplatform::HeapTrim::soon();
        qttest::spin(100);
    }
    EXPECT_EQ(qtplatform::HeapTrim::trimsDone(), before) << "trimmed before the burst was over";
    ASSERT_TRUE(qttest::waitUntil([&] { return qtplatform::HeapTrim::trimsDone() > before; },
                                  qtplatform::HeapTrim::kDelayMs + 2000));
    qttest::spin(qtplatform::HeapTrim::kDelayMs + 200);
    EXPECT_EQ(qtplatform::HeapTrim::trimsDone(), before + 1);
    // About 150 MB were freed between the kept blocks.
    EXPECT_LT(residentKb(), fragmentedKb - 100 * 1024) << "before " << fragmentedKb << " kB";
    for (char* block : kept) {
        std::free(block);
    }
}

} // namespace
