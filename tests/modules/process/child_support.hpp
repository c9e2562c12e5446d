#pragma once
// Helpers for the process library's tests: starting a child, reading a
// stream to its end, and the checks for leaked descriptors and zombies.
#include <dirent.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "orp/process.hpp"
#include "orp/startup.hpp"

namespace orp_test {
inline std::unique_ptr<orp::process> start(orp_impl::process_startup const& startup) {
    orp_impl::process_info info;
    orp_impl::create_process(startup, info);
    return std::make_unique<orp::process>(info);
}

inline orp_impl::process_startup shell(std::string const& script) {
    orp_impl::process_startup startup;
    startup.command_line = {"sh", "-c", script};
    return startup;
}

inline std::string read_all(std::istream& in) {
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline int open_descriptors() {
    int count = 0;
    for ([[maybe_unused]] auto const& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

// Children of this process that have ended but were never reaped.
inline std::vector<int> zombie_children() {
    std::vector<int> zombies;
    for (auto const& entry : std::filesystem::directory_iterator("/proc")) {
        std::string const name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        // pid (comm) state ppid ...: the command may hold spaces and parentheses.
        std::istringstream rest(line.substr(line.rfind(')') + 1));
        char state = 0;
        int parent = 0;
        rest >> state >> parent;
        if (state == 'Z' && parent == getpid()) zombies.push_back(std::stoi(name));
    }
    return zombies;
}

// Every test checks that it left no descriptor open and no zombie behind.
class child_test : public ::testing::Test {
protected:
    void SetUp() override { mDescriptors = open_descriptors(); }
    void TearDown() override {
        EXPECT_EQ(open_descriptors(), mDescriptors);
        EXPECT_TRUE(zombie_children().empty());
    }

private:
    int mDescriptors = 0;
};

// A directory of its own for files a test makes; removed afterwards.
class scratch {
public:
    scratch() {
        char pattern[] = "/tmp/orp_test_XXXXXX";
        mPath = mkdtemp(pattern);
    }
    ~scratch() { std::filesystem::remove_all(mPath); }
    std::string const& path() const { return mPath; }
    void write(std::string const& name, std::string const& text, std::filesystem::perms perms) const {
        std::ofstream(mPath + "/" + name) << text;
        std::filesystem::permissions(mPath + "/" + name, perms);
    }

private:
    std::string mPath;
};
}  // namespace orp_test
