#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

// A file with the given bytes, removed when the test ends. Its name comes from
// the running test, so tests run in parallel never share one.
class TempFile {
public:
    explicit TempFile(const std::string& bytes)
    {
        static int n = 0;
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        std::string stem = std::string(info->test_suite_name()) + "." + info->name() + "." + std::to_string(++n);
        std::replace(stem.begin(), stem.end(), '/', '_');
        path_ = std::filesystem::path(testing::TempDir()) / stem;
        std::ofstream(path_, std::ios::binary) << bytes;
    }
    ~TempFile() { std::filesystem::remove(path_); }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    std::string name() const { return path_.string(); }

private:
    std::filesystem::path path_;
};
