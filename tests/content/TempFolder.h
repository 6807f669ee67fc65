// A fresh temporary folder per test, removed afterwards.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

class TempFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id and both test names go into the folder name, so tests running at once in
        // separate processes do not share a folder.
        dir = std::filesystem::temp_directory_path() /
              ("oxu_content_" + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" + info->name());
        // Clears what an earlier run with the same process id may have left behind.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string Path(const std::string& name) const { return (dir / name).string(); }

    // Returns an empty vector when the file cannot be opened, so callers check the size before
    // reading fields.
    static std::vector<char> ReadAll(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), {});
    }

    std::filesystem::path dir;
};
