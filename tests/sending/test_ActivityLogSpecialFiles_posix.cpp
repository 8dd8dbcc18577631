// Things in the log's place that only a POSIX file system keeps in a
// folder: a FIFO, with or without a reader, and a socket.

#include "sending/ActivityLog.h"
#include "sending/Failure.h"
#include "tests/sending/ActivityLogFixture.h"
#include "tests/support/TempDirectory.h"

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace httpsms {
namespace {

namespace fs = std::filesystem;

// What lies in the file's place is no file: the save fails at once, as for a
// directory, and writes nowhere. A regression would block in open(), so the
// save runs aside and a reader releases it.
TEST_F(ActivityLogTest, NoRegularFileIsRefusedWithoutBlocking) {
    struct Row {
        const char* name;
        std::function<void(const fs::path& file)> make;
        bool reader; // a reader holds the FIFO open, so open() succeeds
    };
    const Row rows[] = {
        {"FIFO", [](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }, false},
        {"FIFO with a reader",
         [](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }, true},
        {"socket",
         [](const fs::path& file) {
             const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             ASSERT_LT(file.native().size(), sizeof address.sun_path);
             file.native().copy(address.sun_path, file.native().size());
             ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
             ::close(listener);
         },
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const TempDirectory directory;
        const fs::path file = directory.Path() / "SMSLog.txt";
        row.make(file);
        const int reader = row.reader ? ::open(file.c_str(), O_RDONLY | O_NONBLOCK) : -1;
        ActivityLog log;
        log.Append("kept");
        auto save = std::async(std::launch::async, [&] {
            try {
                log.Save(directory.Path());
            } catch (const Failure& failure) {
                return failure.Message();
            }
            return Text();
        });
        if (save.wait_for(std::chrono::seconds{10}) != std::future_status::ready) {
            const int release = ::open(file.c_str(), O_RDONLY | O_NONBLOCK);
            save.wait();
            ::close(release);
            ADD_FAILURE() << "the save blocked";
        }
        EXPECT_EQ(save.get(), "Cannot create file SMSLog.txt");
        if (reader >= 0) {
            char byte = 0;
            EXPECT_LE(::read(reader, &byte, 1), 0) << "the save wrote into the FIFO";
            ::close(reader);
        }

        fs::remove(file);
        log.Save(directory.Path());
        EXPECT_EQ(ReadFileBytes(file), "kept\r\n");
    }
}

} // namespace
} // namespace httpsms
