#pragma once
// Command templates: every command line built from a user-configurable template (run, format,
// version probe, terminal, install, a command typed in the run panel) is expanded here, with
// each placeholder's value quoted for the shell of the environment that runs it.
#include <string>
#include <string_view>

#include "base/env_record.hpp"
#include "platform/host.hpp"

namespace tv::runner {

using platform::HostOs;

// Replaces "{file}", "{dir}", "{base}", "{name}" and "{distro}" in one left-to-right pass, each
// value quoted for the environment's shell (substituted text is never scanned again). An empty
// `folder` with a file given becomes the file's parent folder.
std::string Expand(std::string_view tmpl, const Env& env, std::string_view file,
                   std::string_view folder, HostOs host = platform::kHostOs);

// `text` as one argument of a Windows command line: unchanged when it holds only characters
// that need no quoting, otherwise in double quotes with inner quotes doubled.
std::string windowsArg(std::string_view text);

// A template expanded for a program that always starts as a host command line (an external
// terminal window), even for WSL: the folder's Linux path and the distribution name lose the
// bash quoting that Expand gave them and are quoted for Windows instead.
std::string windowsLine(std::string_view tmpl, const Env& env, std::string_view folder,
                        HostOs host = platform::kHostOs);

// The pieces Expand derives from a file path, for the tests and for callers that need them.
struct PathParts {
  std::string dir;   // the parent folder
  std::string base;  // the last element ("." for an empty path)
  std::string name;  // base without its extension
};
PathParts splitPath(std::string_view file, HostOs host = platform::kHostOs);

}  // namespace tv::runner
