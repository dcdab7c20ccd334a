// The common item dialogs. Each call runs the dialog modally on the calling thread, in a
// single-threaded COM apartment of its own for the call.
#include <windows.h>

#include <shobjidl.h>

#include <cstdio>
#include <string>

#include "platform/file_dialog.hpp"
#include "platform/win_text.hpp"

namespace tv::platform {
namespace {

// Releases a COM interface pointer when it goes out of scope.
template <typename T>
struct ComPtr {
  // Null until put() hands its address to a creation call.
  T* p = nullptr;
  ~ComPtr() {
    if (p) p->Release();
  }
  // The pointer is overwritten without Release, so put() is for an empty ComPtr only.
  T** put() { return &p; }
  T* operator->() const { return p; }
};

struct Apartment {
  // Initialised as a member, so the apartment exists before any COM call in runDialog.
  HRESULT hr = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  ~Apartment() {
    // SUCCEEDED includes an apartment this thread had already joined in the same mode, which still
    // needs its own matching CoUninitialize.
    if (SUCCEEDED(hr)) ::CoUninitialize();
  }
};

// Formats the HRESULT as eight lowercase hex digits after "0x".
Error comError(const char* what, HRESULT hr) {
  return Error(std::string(what) + ": error 0x" + [&] {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08lx", static_cast<unsigned long>(hr));
    return std::string(buf);
  }());
}

enum class Kind { folder, open, save };

Result<std::string> runDialog(Kind kind, const std::string& initialFolder,
                              const std::string& suggestedName) {
  Apartment apartment;
  // A thread already in a multithreaded apartment goes on in it, and the destructor then skips
  // CoUninitialize.
  if (FAILED(apartment.hr) && apartment.hr != RPC_E_CHANGED_MODE)
    return fail(comError("dialog", apartment.hr));
  ComPtr<IFileDialog> dialog;
  // The folder picker is the open dialog with FOS_PICKFOLDERS set below.
  const CLSID clsid = kind == Kind::save ? CLSID_FileSaveDialog : CLSID_FileOpenDialog;
  const IID iid = kind == Kind::save ? IID_IFileSaveDialog : IID_IFileOpenDialog;
  HRESULT hr = ::CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid,
                                  reinterpret_cast<void**>(dialog.put()));
  if (FAILED(hr)) return fail(comError("dialog", hr));
  FILEOPENDIALOGOPTIONS options = 0;
  dialog->GetOptions(&options);
  // The default options are kept. FOS_FORCEFILESYSTEM limits the choice to items with a file
  // system path, which SIGDN_FILESYSPATH needs. FOS_NOCHANGEDIR keeps the process's working
  // folder.
  options |= FOS_FORCEFILESYSTEM | FOS_NOCHANGEDIR;
  if (kind == Kind::folder) options |= FOS_PICKFOLDERS;
  if (kind == Kind::open) options |= FOS_FILEMUSTEXIST | FOS_PATHMUSTEXIST;
  if (kind == Kind::save) options |= FOS_OVERWRITEPROMPT | FOS_PATHMUSTEXIST;
  dialog->SetOptions(options);
  if (!initialFolder.empty()) {
    ComPtr<IShellItem> folder;
    // An initial folder that cannot be parsed is ignored, and the dialog opens wherever it would
    // by default.
    if (SUCCEEDED(::SHCreateItemFromParsingName(widen(initialFolder).c_str(), nullptr,
                                                IID_IShellItem,
                                                reinterpret_cast<void**>(folder.put()))))
      dialog->SetFolder(folder.p);
  }
  if (kind == Kind::save && !suggestedName.empty())
    dialog->SetFileName(widen(suggestedName).c_str());

  hr = dialog->Show(nullptr);
  // Cancelling gives an empty path, not an error.
  if (hr == HRESULT_FROM_WIN32(ERROR_CANCELLED)) return std::string();
  if (FAILED(hr)) return fail(comError("dialog", hr));
  ComPtr<IShellItem> chosen;
  hr = dialog->GetResult(chosen.put());
  if (FAILED(hr)) return fail(comError("dialog result", hr));
  wchar_t* path = nullptr;
  hr = chosen->GetDisplayName(SIGDN_FILESYSPATH, &path);
  if (FAILED(hr)) return fail(comError("dialog result", hr));
  // narrow copies the text before CoTaskMemFree releases the buffer the shell allocated.
  std::string out = narrow(path);
  ::CoTaskMemFree(path);
  return out;
}

}  // namespace

// Only chooseSaveTarget passes a suggested name; the other two dialogs pass an empty one.
Result<std::string> chooseFolder(const std::string& initialFolder) {
  return runDialog(Kind::folder, initialFolder, "");
}

Result<std::string> chooseFileToOpen(const std::string& initialFolder) {
  return runDialog(Kind::open, initialFolder, "");
}

Result<std::string> chooseSaveTarget(const std::string& initialFolder,
                                     const std::string& suggestedName) {
  return runDialog(Kind::save, initialFolder, suggestedName);
}

}  // namespace tv::platform
