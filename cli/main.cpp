#include "cli/Command.h"
#include "sending/net/TlsModule.h"

int main(int argc, char** argv) {
    httpsms::cli::RunSettings settings;
    // TLS taken up at the first https connection: a plain http gateway's run
    // never loads it.
    settings.dialer = httpsms::MakeNetworkDialerLoadingTls;
    return httpsms::cli::RunCommand(argc, argv, settings);
}
