// The memory status: the machine's figures from /proc/meminfo in bytes, and the figure a test
// sets in place of the available memory.
#include "win/memory_status.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

namespace {

// /proc/meminfo's figures in bytes, read line by line.
std::map<std::string, std::uint64_t> MemInfo() {
    std::map<std::string, std::uint64_t> figures;
    std::ifstream in("/proc/meminfo");
    std::string key;
    std::uint64_t kib = 0;
    std::string unit;
    while (std::getline(in, key, ':') && in >> kib) {
        figures[key] = kib * 1024;
        std::getline(in, unit);
    }
    return figures;
}

TEST(MemoryStatus, ReportsTheMachinesFiguresInBytes) {
    auto figures = MemInfo();
    ASSERT_GT(figures["MemTotal"], 0u);
    MEMORYSTATUS status;
    GlobalMemoryStatus(&status);
    EXPECT_EQ(status.dwTotalPhys, figures["MemTotal"]);
    EXPECT_EQ(status.dwTotalPageFile, figures["MemTotal"] + figures["SwapTotal"]);
    // Available memory moves between two reads; other programs run meanwhile.
    EXPECT_LE(status.dwAvailPhys, status.dwTotalPhys);
    EXPECT_NEAR(double(status.dwAvailPhys), double(figures["MemAvailable"]), 512.0 * (1 << 20));
    EXPECT_LE(status.dwMemoryLoad, 100u);
    // Every reading gives the figures, not only the first.
    MEMORYSTATUS again;
    GlobalMemoryStatus(&again);
    EXPECT_EQ(again.dwTotalPhys, figures["MemTotal"]);
    EXPECT_GT(again.dwAvailPhys, 0u);
}

TEST(MemoryStatus, ATestsFigureStandsForTheAvailableMemory) {
    win::testing::SetAvailablePhysicalMemory(39ull << 20);
    MEMORYSTATUS status;
    GlobalMemoryStatus(&status);
    win::testing::SetAvailablePhysicalMemory(std::nullopt);
    EXPECT_EQ(status.dwAvailPhys, 39ull << 20);
    EXPECT_GT(status.dwTotalPhys, status.dwAvailPhys);
}

}  // namespace
