/*
 * Loads modules with dlopen from the folder of the executable, found through /proc/self/exe, and
 * looks up symbols with dlsym. Each dl call is preceded by clearing dlerror, so the message read
 * after a failure belongs to that call.
 */
#include <dlfcn.h>

#include <filesystem>
#include <system_error>
#include <utility>

#include "base/text.hpp"
#include "platform/shared_library.hpp"

namespace tv::platform {

Result<std::string> programFolder() {
  std::error_code ec;
  // On Linux /proc/self/exe links to the running executable, so the folder is found without the
  // argument list.
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return fail("cannot find the program's folder: " + ec.message());
  return exe.parent_path().string();
}

Result<SharedLibrary> SharedLibrary::openBesideProgram(std::string_view fileName) {
  std::string path = TV_TRY(programFolder()) + "/" + std::string(fileName);
  dlerror();
  // RTLD_NOW binds every symbol at load; RTLD_NODELETE keeps the code mapped even after dlclose in
  // the destructor or move assignment.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (handle == nullptr) {
    const char* why = dlerror();
    return fail("cannot load " + quote(path) + ": " + (why ? why : "unknown error"),
                Errc::not_found);
  }
  return SharedLibrary(handle, std::move(path));
}

SharedLibrary::SharedLibrary(SharedLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), path_(std::move(other.path_)) {}

SharedLibrary& SharedLibrary::operator=(SharedLibrary&& other) noexcept {
  if (this != &other) {
    if (handle_) dlclose(handle_);
    handle_ = std::exchange(other.handle_, nullptr);
    path_ = std::move(other.path_);
  }
  return *this;
}

SharedLibrary::~SharedLibrary() {
  if (handle_) dlclose(handle_);
}

Result<void*> SharedLibrary::symbol(const char* name) const {
  dlerror();
  void* address = dlsym(handle_, name);
  if (address == nullptr) {
    const char* why = dlerror();
    return fail(quote(path_) + " has no " + quote(name) + (why ? std::string(": ") + why : ""));
  }
  return address;
}

}  // namespace tv::platform
