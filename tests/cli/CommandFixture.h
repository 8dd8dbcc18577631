#pragma once
// A working directory of its own for each test, a scripted loopback gateway
// reached as the program's proxy, and the command run in it: inside the
// test, or as the shipped program.

#include "tests/cli/CommandInProcess.h"
#include "tests/cli/SendProcess.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TempDirectory.h"

#include <gtest/gtest.h>
#include <regex>
#include <string>
#include <vector>

namespace httpsms::cli {

// A made-up password with the bytes form encoding must escape.
inline const std::string kPassword = "pa&ss=w0rd";
inline const std::string kPasswordVariable = "HTTPSMS_PASSWORD=" + kPassword;

inline const Text kOkReply = "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n0:ok";
inline const Text kBadNumberReply = "HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\n-3:bad";
inline const Text kServerError = "HTTP/1.1 500 Broken\r\nContent-Length: 0\r\n\r\n";
// The only status that shows the gateway did not take the request.
inline const Text kClientError = "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n";

// "0=結果 OK", "-3=Bad number" in code page 950.
inline const Text kErrCode = "0=\xB5\xB2\xAA\x47 OK\r\n-3=Bad number\r\n";

// The body of a recorded request: what follows its head.
inline std::string BodyOf(const std::string& request) {
    const std::size_t end = request.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : request.substr(end + 4);
}

// "SMSLog.txt" with each time stamp cut off: every line from its first ";".
inline std::string WithoutStamps(const std::string& log) {
    std::string out;
    std::size_t start = 0;
    while (start < log.size()) {
        std::size_t end = log.find("\r\n", start);
        end = end == std::string::npos ? log.size() : end + 2;
        const std::string line = log.substr(start, end - start);
        const std::size_t semicolon = line.find(';');
        out += semicolon == std::string::npos ? line : line.substr(semicolon);
        start = end;
    }
    return out;
}

// A --report with each ISO 8601 time stamp as TIME; one without the shape
// stays and shows.
inline std::string WithoutReportTimes(const std::string& report) {
    return std::regex_replace(report, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d)"),
                              "TIME");
}

class CommandTest : public ::testing::Test {
  protected:
    // `arguments` may hold "PROXY", which becomes this test's gateway.
    ProcessSetup Setup(std::vector<std::string> arguments,
                       std::vector<std::string> environment = {kPasswordVariable},
                       std::string input = "") const {
        for (std::string& argument : arguments) {
            if (argument == "PROXY") {
                argument = "127.0.0.1:" + std::to_string(m_gateway.Port());
            }
        }
        return {std::move(arguments), std::move(environment), m_directory.Path(), std::move(input)};
    }

    // Inside the test, with the short pause.
    ProcessResult Run(std::vector<std::string> arguments,
                      std::vector<std::string> environment = {kPasswordVariable},
                      std::string input = "") const {
        return RunCommandInProcess(
            Setup(std::move(arguments), std::move(environment), std::move(input)), m_pause);
    }

    // The shipped program as a process of its own, with the real pause.
    ProcessResult RunProcess(std::vector<std::string> arguments,
                             std::vector<std::string> environment = {kPasswordVariable}) const {
        return RunSendProcess(Setup(std::move(arguments), std::move(environment)));
    }

    void Write(const std::string& name, const std::string& bytes) const {
        WriteFileBytes(m_directory.Path() / name, bytes);
    }
    std::string Read(const std::string& name) const {
        return ReadFileBytes(m_directory.Path() / name);
    }
    bool Exists(const std::string& name) const {
        return std::filesystem::exists(m_directory.Path() / name);
    }

    std::chrono::milliseconds m_pause{1};
    TempDirectory m_directory{"httpsms-cli"};
    LoopbackServer m_gateway;
};

} // namespace httpsms::cli
