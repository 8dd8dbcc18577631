#include "sending/ResultCodes.h"
#include "tests/support/TempDirectory.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

// Address-space limits are Linux's; a table that cannot take a file's text
// must say so on every platform all the same.
namespace httpsms {
namespace {

std::vector<Text> LinesOf(const ResultCodes& codes) {
    std::vector<Text> lines;
    for (std::size_t i = 0; i < codes.LineCount(); ++i) {
        lines.emplace_back(codes.Line(i));
    }
    return lines;
}

#if !defined(__SANITIZE_ADDRESS__)
// Loads with 1 GiB of address space to spare; 0 when the load failed as
// a table that cannot take the file's text must.
int LoadInLimitedMemory(const std::filesystem::path& directory) {
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    const auto limit = static_cast<rlim_t>(pages * ::sysconf(_SC_PAGESIZE)) + (rlim_t{1} << 30);
    const rlimit memory{limit, limit};
    ::setrlimit(RLIMIT_AS, &memory);
    ResultCodes codes;
    try {
        codes.LoadResultCodes(directory);
    } catch (const Failure& failure) {
        const std::vector<Text> lines = LinesOf(codes);
        const bool noEntry = std::none_of(lines.begin(), lines.end(), [](const Text& line) {
            return line.find('=') != Text::npos;
        });
        return failure.Message() == "Text exceeds memo capacity" && noEntry ? 0 : 1;
    }
    return 2;
}

// A sparse file far larger than the memory the child may take: the load
// cannot hold its text and must say so instead of ending the program.
TEST(ResultCodesLoadFailureTest, FileLargerThanMemoryLeavesNoEntry) {
    const TempDirectory directory;
    WriteFileBytes(directory.Path() / "ErrCode.txt", "");
    std::filesystem::resize_file(directory.Path() / "ErrCode.txt", std::uintmax_t{8} << 30);
    EXPECT_EXIT(std::_Exit(LoadInLimitedMemory(directory.Path())), testing::ExitedWithCode(0), "");
}
#endif

} // namespace
} // namespace httpsms
