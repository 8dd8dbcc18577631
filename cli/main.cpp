/*
 * Runs the command and returns its result as exit status.
 */
#include "cli/Command.h"

int main(int argc, char** argv) {
    return httpsms::cli::RunCommand(argc, argv, {});
}
