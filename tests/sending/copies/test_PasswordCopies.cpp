// No buffer the program frees holds a password, whichever way a send ends.
// This program replaces the global operator new and delete, so every heap
// block is looked at just before it is given back, while it is still ours:
// a copy of a password that was never wiped (a string temporary, a buffer
// left behind when a string grew, an exception path that skipped a wipe) is
// found there. Copies on the stack are not seen; the passwords are long
// enough that no string keeps them in a small buffer of its own.

#include "sending/ActivityLog.h"
#include "sending/GatewayExchange.h"
#include "sending/ResultCodes.h"
#include "sending/Secret.h"
#include "sending/SendRun.h"
#include "sending/http/Dialer.h"
#include "sending/http/FormEncoding.h"
#include "sending/http/RequestHead.h"
#include "tests/support/TempDirectory.h"

#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

// Fake passwords, letters and digits only, so that the form encoding keeps
// them as they are; and what Proxy-Authorization makes of the proxy's.
constexpr std::string_view kGatewayPassword = "GatewayPassword0123456789";
constexpr std::string_view kProxyPassword = "ProxyPassword9876543210";
constexpr std::string_view kProxyUser = "proxyuser";
constexpr std::string_view kProxyCredentials = "cHJveHl1c2VyOlByb3h5UGFzc3dvcmQ5ODc2NTQzMjEw";
constexpr std::array<std::string_view, 3> kNeedles = {kGatewayPassword, kProxyPassword,
                                                      kProxyCredentials};

std::atomic<bool> g_watching{false};
std::atomic<std::size_t> g_freedCopies{0};

constexpr std::size_t kHeader = alignof(std::max_align_t);

void* Allocate(std::size_t size) {
    auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
    if (block == nullptr) {
        return nullptr;
    }
    std::memcpy(block, &size, sizeof size);
    return block + kHeader;
}

void Release(void* bytes) noexcept {
    if (bytes == nullptr) {
        return;
    }
    unsigned char* block = static_cast<unsigned char*>(bytes) - kHeader;
    std::size_t size = 0;
    std::memcpy(&size, block, sizeof size);
    if (g_watching) {
        const std::string_view freed(static_cast<const char*>(bytes), size);
        for (const std::string_view needle : kNeedles) {
            if (freed.find(needle) != std::string_view::npos) {
                ++g_freedCopies;
            }
        }
    }
    std::free(block);
}

} // namespace

void* operator new(std::size_t size) {
    if (void* bytes = Allocate(size)) {
        return bytes;
    }
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void operator delete(void* bytes) noexcept {
    Release(bytes);
}
void operator delete[](void* bytes) noexcept {
    Release(bytes);
}
void operator delete(void* bytes, std::size_t) noexcept {
    Release(bytes);
}
void operator delete[](void* bytes, std::size_t) noexcept {
    Release(bytes);
}
void operator delete(void* bytes, const std::nothrow_t&) noexcept {
    Release(bytes);
}
void operator delete[](void* bytes, const std::nothrow_t&) noexcept {
    Release(bytes);
}

namespace httpsms {
namespace {

// How many blocks freed while `work` ran held a password. Everything `work`
// makes must end inside it.
std::size_t FreedCopiesDuring(const std::function<void()>& work) {
    g_freedCopies = 0;
    g_watching = true;
    try {
        work();
    } catch (...) {
        g_watching = false;
        throw;
    }
    g_watching = false;
    return g_freedCopies;
}

// Keeps the compiler from leaving out a string nobody reads.
std::string* volatile g_kept = nullptr;

TEST(PasswordCopiesTest, AStringCopyLeftUnwipedIsFound) {
    const auto copyAndFree = [] {
        g_kept = new std::string(kGatewayPassword);
        delete g_kept;
    };
    EXPECT_GE(FreedCopiesDuring(copyAndFree), 1u)
        << "the watch sees nothing, so the other rows prove nothing";
}

TEST(PasswordCopiesTest, SecretsAndWhatIsBuiltFromThemLeaveNoCopy) {
    const auto build = [] {
        Secret grown;
        for (const char byte : kProxyPassword) {
            grown.Append(std::string_view(&byte, 1));
        }
        Secret moved(std::move(grown));
        moved = Secret(std::string(kGatewayPassword));
        const Url gateway = ParseUrl("https://sms.example/api/send");
        EXPECT_FALSE(BuildConnectHead(gateway, Text(kProxyUser), kProxyPassword).Empty());
        RequestHeadFields fields;
        fields.gateway = ParseUrl("http://sms.example/api/send");
        fields.throughProxy = true;
        fields.proxyUserName = kProxyUser;
        fields.proxyPassword = kProxyPassword;
        EXPECT_FALSE(BuildRequestHead(fields).Empty());
        EXPECT_FALSE(BuildRequestBody("user", kGatewayPassword, "0911", "hi").Empty());
    };
    EXPECT_EQ(FreedCopiesDuring(build), 0u);
}

enum class Ending { Answered, FailureOnWrite, OtherExceptionOnWrite };

// One connection whose peer answers "0:ok", or whose write throws. It keeps
// nothing of what is written: a record of it would be a copy of its own.
class EndingDialer : public Dialer {
  public:
    explicit EndingDialer(Ending ending) : m_link(ending) {}

    Transport& Dial(const Route&, const std::function<void()>&) override {
        m_link.open = true;
        return m_link;
    }
    Transport* Current() override { return m_link.open ? &m_link : nullptr; }
    void Cancel() override {}
    void Close() override { m_link.open = false; }

  private:
    struct Link : Transport {
        explicit Link(Ending how) : ending(how) {}
        void Write(std::string_view) override {
            if (ending == Ending::FailureOnWrite) {
                throw Failure::Socket(10054);
            }
            if (ending == Ending::OtherExceptionOnWrite) {
                throw std::length_error("not a Failure");
            }
        }
        bool ReadSome(std::string& into, std::size_t, std::chrono::milliseconds) override {
            if (replied) {
                return false;
            }
            replied = true;
            into += "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n0:ok";
            return true;
        }
        bool IsOpen() const override { return open; }
        bool LostBySocketError() const override { return false; }
        void Close() override { open = false; }

        Ending ending;
        bool open = false;
        bool replied = false;
    };
    Link m_link;
};

// Hands out a new string of each password at every read, as a window does.
class PasswordFields : public FieldSource {
  public:
    Text UserName() override { return "user"; }
    Text Password() override { return Text(kGatewayPassword); }
    Text RecipientsText() override { return "0911\r\n0922"; }
    std::size_t RecipientLineCount() override { return 2; }
    Text RecipientLine(std::size_t index) override { return index == 0 ? "0911" : "0922"; }
    Text MessageText() override { return "hi"; }
    Text ProxyHost() override { return "127.0.0.1"; }
    int ProxyPort() override { return 3128; }
    Text ProxyUserName() override { return Text(kProxyUser); }
    Text ProxyPassword() override { return Text(kProxyPassword); }
};

struct EndingRow {
    const char* name;
    Ending ending;
};

const EndingRow kEndings[] = {
    {"answered", Ending::Answered},
    {"a Failure while writing", Ending::FailureOnWrite},
    {"another exception while writing", Ending::OtherExceptionOnWrite},
};

std::unique_ptr<GatewayExchange> ExchangeEnding(Ending ending) {
    ExchangeSettings settings;
    settings.sendAddress = "http://sms.example/api/send";
    return std::make_unique<GatewayExchange>(settings, std::make_unique<EndingDialer>(ending));
}

TEST(PasswordCopiesTest, AnExchangeThroughAProxyLeavesNoCopyHoweverItEnds) {
    for (const EndingRow& row : kEndings) {
        SCOPED_TRACE(row.name);
        const auto post = [&] {
            const auto exchange = ExchangeEnding(row.ending);
            exchange->ApplyProxy("127.0.0.1", 3128, Text(kProxyUser), kProxyPassword);
            Text reply;
            try {
                exchange->PostRequest("user", kGatewayPassword, "0911", "hi", reply);
            } catch (const std::exception&) {
                EXPECT_NE(row.ending, Ending::Answered);
            }
        };
        EXPECT_EQ(FreedCopiesDuring(post), 0u);
    }
}

TEST(PasswordCopiesTest, ASendRunLeavesNoCopyOfWhatItReadHoweverItEnds) {
    const TempDirectory directory;
    for (const EndingRow& row : kEndings) {
        SCOPED_TRACE(row.name);
        const auto perform = [&] {
            const auto exchange = ExchangeEnding(row.ending);
            const ResultCodes codes;
            ActivityLog log;
            SendRunSeams seams;
            seams.pause = [](std::chrono::milliseconds) {};
            seams.workingDirectory = directory.Path();
            SendRun run(*exchange, codes, log, seams);
            PasswordFields fields;
            try {
                run.Perform(fields);
            } catch (const std::exception&) {
                EXPECT_EQ(row.ending, Ending::OtherExceptionOnWrite);
            }
        };
        EXPECT_EQ(FreedCopiesDuring(perform), 0u);
    }
}

} // namespace
} // namespace httpsms
