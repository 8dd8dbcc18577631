// Run while the build is configured: reads an address from the file named by
// its one argument and, when the exchange would refuse to post to it, prints
// the exchange's own reason and fails.

#include "sending/http/Url.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    const std::string address{std::istreambuf_iterator<char>(file), {}};
    try {
        httpsms::ParseUrl(address);
    } catch (const httpsms::Failure& failure) {
        std::cout << failure.Message();
        return 1;
    }
    return 0;
}
