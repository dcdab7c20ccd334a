/*
 * Every dialog fails with kNoNativeDialog here, leaving the choice to the page's own picker.
 */
#include "platform/file_dialog.hpp"

namespace tv::platform {

Result<std::string> chooseFolder(const std::string&) {
  return fail(kNoNativeDialog);
}

Result<std::string> chooseFileToOpen(const std::string&) {
  return fail(kNoNativeDialog);
}

Result<std::string> chooseSaveTarget(const std::string&, const std::string&) {
  return fail(kNoNativeDialog);
}

}  // namespace tv::platform
