#pragma once
// Passwords in memory: kept out of core dumps, and wiped by whoever owns a
// copy once it is no longer needed, so that a crash or a later reader of
// freed memory finds no password.

#include <cstddef>
#include <string>

namespace httpsms {

// Stops the process from leaving a core dump (a password would be in it).
// Called once at start-up, before any password is read.
void KeepSecretsOutOfCoreDumps();

// Overwrites `size` bytes at `bytes` in a way no compiler may drop.
void WipeBytes(void* bytes, std::size_t size);

// Overwrites every byte `secret` holds (a compiler may not drop the writes),
// then empties it.
void WipeSecret(std::string& secret);

// Wipes a buffer that holds a secret however its scope is left.
class WipedOnExit {
  public:
    explicit WipedOnExit(std::string& secret) : m_secret(secret) {}
    ~WipedOnExit() { WipeSecret(m_secret); }
    WipedOnExit(const WipedOnExit&) = delete;
    WipedOnExit& operator=(const WipedOnExit&) = delete;

  private:
    std::string& m_secret;
};

} // namespace httpsms
