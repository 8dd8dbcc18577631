#include "tests/support/OpensslCommand.h"
#include "tests/support/TempDirectory.h"

#include <fcntl.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace httpsms {
namespace {

namespace fs = std::filesystem;

fs::path OpensslProgram() {
    for (const char* folder : {"/usr/bin", "/usr/local/bin", "/bin"}) {
        const fs::path candidate = fs::path(folder) / "openssl";
        if (::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    throw std::runtime_error("openssl is not installed (scripts/install-deps installs it); "
                             "the TLS tests make their certificates with it");
}

} // namespace

// No shell; the output goes to a file that a failure quotes.
void RunOpenssl(const fs::path& directory, std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), OpensslProgram().string());
    std::vector<char*> pointers;
    for (std::string& argument : arguments) {
        pointers.push_back(argument.data());
    }
    pointers.push_back(nullptr);
    const fs::path output = directory / "openssl-output.txt";
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int in = ::open("/dev/null", O_RDONLY);
        const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || ::chdir(directory.c_str()) != 0) {
            ::_exit(126);
        }
        ::dup2(in, STDIN_FILENO);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(out, STDERR_FILENO);
        ::execv(pointers[0], pointers.data());
        ::_exit(127);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        std::string command;
        for (std::size_t i = 1; i + 1 < pointers.size(); ++i) {
            command += std::string(" ") + pointers[i];
        }
        throw std::runtime_error("openssl" + command + " failed:\n" + ReadFileBytes(output));
    }
}

} // namespace httpsms
