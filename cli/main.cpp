#include "cli/Command.h"
#include "sending/net/NetworkDialing.h"

int main(int argc, char** argv) {
    httpsms::cli::RunSettings settings;
    settings.dialer = httpsms::MakeNetworkDialer;
    return httpsms::cli::RunCommand(argc, argv, settings);
}
