#pragma once
// Code loaded at run time: parts of the program that pull in large libraries only some runs
// need (the desktop window's toolkit) live in modules beside the program.
#include <string>
#include <string_view>

#include "base/error.hpp"

namespace tv::platform {

class SharedLibrary {
 public:
  // Loads `fileName` from the folder that holds the running program, never through the
  // library search path, so no other file of that name can be picked up instead. Every
  // symbol is bound at load, so a missing one fails here and not halfway through a run.
  static Result<SharedLibrary> openBesideProgram(std::string_view fileName);

  SharedLibrary(SharedLibrary&& other) noexcept;
  SharedLibrary& operator=(SharedLibrary&& other) noexcept;
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;
  // The module's code stays mapped: toolkits leave threads and exit handlers behind.
  ~SharedLibrary();

  // The address of an exported symbol.
  Result<void*> symbol(const char* name) const;
  const std::string& path() const { return path_; }

 private:
  SharedLibrary(void* handle, std::string path) : handle_(handle), path_(std::move(path)) {}
  void* handle_ = nullptr;
  std::string path_;
};

// The folder that holds the running program's executable.
Result<std::string> programFolder();

}  // namespace tv::platform
