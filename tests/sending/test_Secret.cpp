#include "sending/Secret.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>

namespace httpsms {
namespace {

// Long enough that no string keeps it in a small buffer of its own.
const std::string kFake = "fake-secret-0123456789-abcdefghij";

TEST(SecretTest, AMoveHandsOverTheBufferAndLeavesTheSourceEmpty) {
    Secret source(kFake);
    const char* bytes = source.View().data();
    Secret moved(std::move(source));
    // The same buffer: the bytes were not copied, so no second copy exists.
    EXPECT_EQ(moved.View().data(), bytes);
    EXPECT_TRUE(moved == kFake);
    EXPECT_TRUE(source.Empty()); // NOLINT(bugprone-use-after-move): what is tested

    Secret target(std::string_view("an earlier value, long enough for the heap"));
    target = std::move(moved);
    EXPECT_EQ(target.View().data(), bytes);
    EXPECT_TRUE(moved.Empty()); // NOLINT(bugprone-use-after-move)
}

TEST(SecretTest, TakingAStringWipesTheString) {
    std::string given = kFake;
    const Secret taken(std::move(given));
    EXPECT_TRUE(taken == kFake);
    EXPECT_TRUE(given.empty()); // NOLINT(bugprone-use-after-move): what is tested
    // What the string still owns (a wiped string keeps its buffer) is zero.
    for (std::size_t i = 0; i < kFake.size(); ++i) {
        EXPECT_EQ(given.data()[i], '\0') << i;
    }
}

TEST(SecretTest, GrowsAndShrinksKeepingItsBytes) {
    Secret secret;
    for (const char byte : kFake) {
        secret.Append(std::string_view(&byte, 1));
    }
    EXPECT_TRUE(secret == kFake);
    secret.Resize(4);
    EXPECT_TRUE(secret == "fake");
    const Secret copy = secret.Copy();
    EXPECT_TRUE(copy == "fake");
    EXPECT_NE(copy.View().data(), secret.View().data());
    secret.Wipe();
    EXPECT_TRUE(secret.Empty());
    EXPECT_TRUE(copy == "fake");
}

} // namespace
} // namespace httpsms
