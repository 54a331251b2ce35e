// A stand-in program for tests of running programs, in plain C++ so that it
// builds for every system. What it does depends on the name it is started
// under (without an extension):
//   where  prints its current directory in UTF-8
//   args   prints each argument followed by '|'
//   fails  prints "out" to standard output, "err" to standard error, ends with 3
//   waits  ends once a file "go" appears in its current directory (1, after 20 s)
//   asks   reads a line and prints it in brackets
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>

namespace {

int waitForGo() {
    for (int i = 0; i < 400; ++i) {
        if (std::filesystem::exists("go"))
            return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return 1;
}

} // namespace

int main(int argc, char *argv[]) {
    const std::string name = std::filesystem::path(argv[0]).stem().string();
    if (name == "where") {
        // UTF-8 on every system, whatever the folder's name holds.
        const std::u8string where = std::filesystem::current_path().u8string();
        std::cout.write(reinterpret_cast<const char *>(where.data()),
                        std::streamsize(where.size()));
        std::cout << '\n';
    } else if (name == "args") {
        for (int i = 1; i < argc; ++i)
            std::cout << argv[i] << '|';
    } else if (name == "fails") {
        std::cout << "out\n" << std::flush;
        std::cerr << "err\n" << std::flush;
        return 3;
    } else if (name == "waits") {
        return waitForGo();
    } else if (name == "asks") {
        std::string answer;
        std::getline(std::cin, answer);
        std::cout << '[' << answer << "]\n";
    } else {
        std::cerr << "probe: unknown name " << name << '\n';
        return 2;
    }
    return 0;
}
