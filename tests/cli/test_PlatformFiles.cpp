// The command line's own files on either platform, inside the test: the
// retry files (one file however it is named, kept until written, replaced
// whole) and a password file's first line.

#include "cli/PasswordFile.h"
#include "cli/RetryFile.h"
#include "cli/TextEncoding.h"
#include "cli/UsageError.h"
#include "tests/cli/OtherSpellings.h"
#include "tests/support/SymbolicLink.h"
#include "tests/support/TempDirectory.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>

namespace httpsms::cli {
namespace {

class PlatformFilesTest : public ::testing::Test {
  protected:
    std::string Name(const std::string& relative) const {
        return (m_directory.Path() / relative).string();
    }
    void Write(const std::string& relative, const std::string& bytes) const {
        WriteFileBytes(m_directory.Path() / relative, bytes);
    }
    std::string Read(const std::string& relative) const {
        return ReadFileBytes(m_directory.Path() / relative);
    }

    TempDirectory m_directory{"httpsms-cli"};
};

// By the file's identity when both are there (a hard link is the same file
// under another name), by the resolved path before they are.
TEST_F(PlatformFilesTest, SameFileHoweverItIsNamed) {
    std::filesystem::create_directory(m_directory.Path() / "sub");
    Write("log.txt", "entry\r\n");
    Write("other.txt", "entry\r\n");
    std::filesystem::create_hard_link(m_directory.Path() / "log.txt",
                                      m_directory.Path() / "linked.txt");
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    for (const Case& c :
         {Case{"log.txt", "log.txt", true}, Case{"log.txt", "sub/../log.txt", true},
          Case{"log.txt", "linked.txt", true}, Case{"log.txt", "other.txt", false},
          Case{"missing.txt", "sub/../missing.txt", true}, Case{"missing.txt", "log.txt", false},
          Case{"missing.txt", "other-missing.txt", false}}) {
        EXPECT_EQ(SameFile(m_directory.Path() / c.a, m_directory.Path() / c.b), c.same)
            << c.a << " and " << c.b;
    }
}

// Opening keeps the lines the run may have read from the very file; the
// write replaces them whole, a shorter list leaving nothing of the longer.
TEST_F(PlatformFilesTest, RetryFileKeepsItsLinesUntilWrittenThenHoldsOnlyTheNewOnes) {
    Write("retry.txt", "0911111111\n0922222222\n0933333333\n");
    RetryFile retry(Name("retry.txt"));
    EXPECT_EQ(Read("retry.txt"), "0911111111\n0922222222\n0933333333\n");
    const TextEncoding encoding("utf-8");
    EXPECT_TRUE(retry.Write({"0922222222"}, encoding, stderr));
    EXPECT_EQ(Read("retry.txt"), "0922222222\n");
    EXPECT_TRUE(retry.Write({}, encoding, stderr));
    EXPECT_EQ(Read("retry.txt"), "");

    RetryFile made(Name("new.txt"));
    EXPECT_TRUE(std::filesystem::exists(m_directory.Path() / "new.txt"));
}

// What a retry file cannot be, found by the check without making anything
// and refused by the open alike.
TEST_F(PlatformFilesTest, RetryFileProblemsAndRefusals) {
    std::filesystem::create_directory(m_directory.Path() / "folder");
    Write("there.txt", "0911\n");
    struct Case {
        const char* name;
        std::optional<std::string> problemHas; // nullopt: none
    };
    for (const Case& c :
         {Case{"there.txt", std::nullopt}, Case{"new.txt", std::nullopt},
          Case{"folder", ": not a regular file"}, Case{"no/such/retry.txt", ": "}}) {
        SCOPED_TRACE(c.name);
        const std::optional<std::string> problem = RetryFileProblem(Name(c.name));
        EXPECT_FALSE(std::filesystem::exists(m_directory.Path() / "new.txt"));
        if (!c.problemHas) {
            EXPECT_EQ(problem, std::nullopt);
            continue;
        }
        ASSERT_TRUE(problem.has_value());
        EXPECT_EQ(problem->rfind("cannot write " + Name(c.name) + *c.problemHas, 0), 0u)
            << *problem;
        EXPECT_THROW(RetryFile{Name(c.name)}, RetryFileError);
    }
}

// What a row of the overlap table names: the -C folder and the two lists,
// or why this system cannot spell them so.
struct Overlap {
    std::string directory;
    std::optional<std::string> failedTo;
    std::optional<std::string> unsureTo;
    std::string whyNone;
};

struct OverlapCase {
    const char* name;
    // Makes what the row needs under `top`, where the -C folder "A long
    // folder name" is, its log not yet made.
    std::function<Overlap(const std::filesystem::path& top)> prepare;
    const char* refusal;
};

void PrintTo(const OverlapCase& c, std::ostream* out) {
    *out << c.name;
}

class RetryFileOverlap : public testing::TestWithParam<OverlapCase> {};

std::string Inside(const std::filesystem::path& top, const char* name) {
    return (top / "A long folder name" / name).string();
}

Overlap FromSpelling(const std::filesystem::path& top, const Spelling& spelling) {
    if (!spelling.path) {
        return {"", std::nullopt, std::nullopt, spelling.whyNone};
    }
    return {(top / "A long folder name").string(), spelling.path->string(), std::nullopt, ""};
}

// Each spelling leads to the log of -C or to the other list although the
// names differ and the log is not there yet, so only the files themselves
// can tell. The names alone refuse them before anything is made, and so do
// the lists once open (made through the link or the other name, nothing
// emptied), before the log is made.
TEST_P(RetryFileOverlap, IsRefusedByItsNameAndOnceOpen) {
    const TempDirectory top("httpsms-cli");
    std::filesystem::create_directory(top.Path() / "A long folder name");
    const Overlap overlap = GetParam().prepare(top.Path());
    if (!overlap.whyNone.empty()) {
        GTEST_SKIP() << overlap.whyNone;
    }
    SendOptions options;
    options.directory = overlap.directory;
    options.failedTo = overlap.failedTo;
    options.unsureTo = overlap.unsureTo;
    const auto expectRefusal = [&](const std::function<void()>& check) {
        try {
            check();
            ADD_FAILURE() << "not refused";
        } catch (const UsageError& error) {
            EXPECT_NE(std::string(error.what()).find(GetParam().refusal), std::string::npos)
                << error.what();
        }
    };
    {
        SCOPED_TRACE("the names, before anything is made");
        expectRefusal([&] { RefuseRetryFilesOverOtherFiles(options); });
        EXPECT_FALSE(std::filesystem::exists(top.Path() / "A long folder name" / "SMSLog.txt"));
    }
    SCOPED_TRACE("the open files");
    std::optional<RetryFile> failed;
    std::optional<RetryFile> unsure;
    if (options.failedTo) {
        failed.emplace(*options.failedTo);
    }
    if (options.unsureTo) {
        unsure.emplace(*options.unsureTo);
    }
    expectRefusal([&] {
        RefuseOpenedRetryFilesOverOtherFiles(options, failed ? &*failed : nullptr,
                                             unsure ? &*unsure : nullptr);
    });
}

const char* const kIsTheLogOfC = "is SMSLog.txt of -C: the list of lines to send again would "
                                 "replace it";
const char* const kOneFile = "--failed-to and --unsure-to name the same file";

INSTANTIATE_TEST_SUITE_P(
    Spellings, RetryFileOverlap,
    testing::Values(
        OverlapCase{"DanglingLinkToTheLogOfC",
                    [](const std::filesystem::path& top) {
                        const auto whyNot =
                            MakeSymbolicLink(Inside(top, "SMSLog.txt"), top / "retry.txt");
                        return Overlap{(top / "A long folder name").string(),
                                       (top / "retry.txt").string(), std::nullopt,
                                       whyNot.value_or("")};
                    },
                    kIsTheLogOfC},
        OverlapCase{"DanglingLinkFromOneListToTheOther",
                    [](const std::filesystem::path& top) {
                        const auto whyNot =
                            MakeSymbolicLink(top / "unsure.txt", top / "failed.txt");
                        return Overlap{(top / "A long folder name").string(),
                                       (top / "failed.txt").string(), (top / "unsure.txt").string(),
                                       whyNot.value_or("")};
                    },
                    kOneFile},
        OverlapCase{"ShortNameOfTheFolderOfC",
                    [](const std::filesystem::path& top) {
                        return FromSpelling(
                            top, InShortNamedFolder(top / "A long folder name", "SMSLog.txt"));
                    },
                    kIsTheLogOfC},
        OverlapCase{"FolderOfCOnAnotherDrive",
                    [](const std::filesystem::path& top) {
                        return FromSpelling(
                            top, OnAnotherDrive(top / "A long folder name", "SMSLog.txt"));
                    },
                    kIsTheLogOfC},
        OverlapCase{"LongPathPrefix",
                    [](const std::filesystem::path& top) {
                        return FromSpelling(top, WithPathPrefix(Inside(top, "SMSLog.txt"), false));
                    },
                    kIsTheLogOfC},
        OverlapCase{"DevicePathPrefix",
                    [](const std::filesystem::path& top) {
                        return FromSpelling(top, WithPathPrefix(Inside(top, "SMSLog.txt"), true));
                    },
                    kIsTheLogOfC},
        OverlapCase{"UnsureListOnAnotherDriveThanTheFailedOne",
                    [](const std::filesystem::path& top) {
                        const Spelling other = OnAnotherDrive(top, "failed.txt");
                        if (!other.path) {
                            return Overlap{"", std::nullopt, std::nullopt, other.whyNone};
                        }
                        return Overlap{(top / "A long folder name").string(),
                                       (top / "failed.txt").string(), other.path->string(), ""};
                    },
                    kOneFile}),
    [](const testing::TestParamInfo<OverlapCase>& row) { return std::string(row.param.name); });

// The first line and nothing after it; its end is CR, LF or the file's. A
// byte order mark stays in front for the decoding; after a UTF-16 one the
// line ends at a UTF-16 CR or LF, not at a byte 0x0A or 0x0D of another
// character (U+4E0A, U+0D00).
TEST_F(PlatformFilesTest, PasswordFileGivesItsFirstLineUpToTheLimit) {
    struct Case {
        const char* name;
        std::string bytes;
        std::optional<std::string> password; // nullopt: refused
    };
    const std::string longest(kMaxPasswordLine, 'p');
    for (const Case& c :
         {Case{"CR LF", "pa&ss w0rd\r\nnot this\r\n", "pa&ss w0rd"},
          Case{"LF", "secret\nnot this\n", "secret"}, Case{"no line break", "secret", "secret"},
          Case{"empty", "", ""}, Case{"the longest line", longest + "\n", longest},
          Case{"one byte too long", longest + "p\n", std::nullopt},
          Case{"bytes as they are", "\xB1\x4B\xBD\x58\n", "\xB1\x4B\xBD\x58"},
          Case{"UTF-8 with a mark", "\xEF\xBB\xBFpw\r\nnot this", "\xEF\xBB\xBFpw"},
          Case{"UTF-16 LE", std::string("\xFF\xFE\x0A\x4E\x00\x0D\r\0\n\0x\0", 12),
               std::string("\xFF\xFE\x0A\x4E\x00\x0D", 6)},
          Case{"UTF-16 BE", std::string("\xFE\xFF\x4E\x0Ap\0\0\nx", 9),
               std::string("\xFE\xFF\x4E\x0Ap\0", 6)},
          Case{"UTF-16 at the longest line", "\xFF\xFE" + longest + std::string("\r\0", 2),
               "\xFF\xFE" + longest},
          Case{"UTF-16 a unit too long", "\xFF\xFE" + longest + std::string("p\0", 2),
               std::nullopt},
          Case{"what is no mark, with its break", "\xEF\n", "\xEF"}}) {
        SCOPED_TRACE(c.name);
        Write("password.txt", c.bytes);
        std::filesystem::permissions(m_directory.Path() / "password.txt",
                                     std::filesystem::perms::owner_read |
                                         std::filesystem::perms::owner_write);
        if (c.password) {
            EXPECT_EQ(ReadPasswordLine(Name("password.txt")), *c.password);
        } else {
            EXPECT_THROW(ReadPasswordLine(Name("password.txt")), UsageError);
        }
    }
    try {
        ReadPasswordLine(Name("missing.txt"));
        ADD_FAILURE() << "a missing password file was read";
    } catch (const UsageError& error) {
        EXPECT_EQ(std::string(error.what()).rfind("cannot read " + Name("missing.txt") + ": ", 0),
                  0u)
            << error.what();
    }
}

} // namespace
} // namespace httpsms::cli
