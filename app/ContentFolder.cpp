#include "app/ContentFolder.h"

#include <system_error>

#include "platform/engine/Resources.h"

namespace fs = std::filesystem;

namespace {
bool IsFolder(const fs::path& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

// The running executable, through /proc; empty where the system does not say.
fs::path ThisExecutable() {
  std::error_code error;
  fs::path exe = fs::read_symlink("/proc/self/exe", error);
  return error ? fs::path() : exe;
}
}  // namespace

fs::path FindContentFolder(const std::string& option, const fs::path& exe, const fs::path& built) {
  if (!option.empty()) {
    std::error_code error;
    const fs::path given = fs::absolute(option, error);
    if (!error && IsFolder(given)) return given;
    const bool exists = fs::exists(given, error);
    throw ContentFolderError("content folder " + option +
                             " cannot be used: " + (exists ? "it is not a folder" : "it does not exist"));
  }
  fs::path installed;
  if (!exe.empty()) {
    installed = (exe.parent_path() / ".." / "share" / "factory").lexically_normal();
    if (IsFolder(installed)) return installed;
  }
  if (IsFolder(built)) return built;
  const std::string builtText = built.string() + " (where the build was made)";
  throw ContentFolderError(installed.empty() ? "no content folder: " + builtText + " is not a folder"
                                             : "no content folder: neither " + installed.string() +
                                                   " (installed) nor " + builtText + " is a folder");
}

void UseContentFolder(const std::string& option) {
  engine::Resources::SetContentRoot(FindContentFolder(option, ThisExecutable(), FACTORY_CONTENT_DIR));
}
