/*
 * Builds a per-test path in the system temporary folder from the suite name, test name and a
 * random number, clears any leftover at that path, creates it, and deletes the tree on
 * destruction.
 */
#pragma once
// A fresh folder for one test, removed afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

namespace tv::config {

struct TestFolder {
  std::filesystem::path path;
  TestFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    path = std::filesystem::temp_directory_path() /
           (std::string("talvoro-config-") + info->test_suite_name() + "-" + info->name() + "-" +
            std::to_string(std::random_device{}()));
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  ~TestFolder() { std::filesystem::remove_all(path); }
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;
};

}  // namespace tv::config
