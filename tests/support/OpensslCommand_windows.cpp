#include "tests/support/LoopbackServer.h"
#include "tests/support/OpensslCommand.h"

namespace httpsms {

void RunOpenssl(const std::filesystem::path&, std::vector<std::string>) {
    throw PeerUnavailable("the test certificates are made with Linux's openssl command, which a "
                          "Windows test program has not at hand");
}

} // namespace httpsms
