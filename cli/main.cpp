#include "cli/Command.h"

int main(int argc, char** argv) {
    httpsms::cli::RunSettings settings;
#ifdef HTTPSMS_TEST_PAUSE_MS
    // Only the test build of the program: its runs cannot wait 3 s a line.
    settings.pauseLength = std::chrono::milliseconds(HTTPSMS_TEST_PAUSE_MS);
#endif
    return httpsms::cli::RunCommand(argc, argv, settings);
}
