/*
 * TestTree owns a folder under the system temp directory, named from the running test and a random
 * number. It creates the folder on construction and removes it with all its contents on
 * destruction. Copying is deleted, so the folder is removed only once. put creates any missing
 * parent folders and writes the bytes in binary mode; read returns the whole file.
 */
#pragma once
// A fresh folder for one test, with helpers to put files in it; removed afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace tv::search {

struct TestTree {
  std::filesystem::path root;
  TestTree() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root = std::filesystem::temp_directory_path() / (std::string("talvoro-search-") + info->name() +
                                                     "-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(root);
  }
  ~TestTree() { std::filesystem::remove_all(root); }
  TestTree(const TestTree&) = delete;
  TestTree& operator=(const TestTree&) = delete;

  std::string put(const std::string& rel, const std::string& content) const {
    auto p = root / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
    return p.string();
  }
  std::string read(const std::string& rel) const {
    std::ifstream in(root / rel, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  std::string path() const { return root.string(); }
};

}  // namespace tv::search
