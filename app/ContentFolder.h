// Where a run reads the game's content: the folder --content names, else the installed content
// beside the executable (<exe dir>/../share/factory, as cmake --install and the package lay it
// out), else the source tree's content folder the build was made from, so that an executable runs
// in place in its build folder and installed anywhere.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

// No content folder can be used; the message is one line naming the folder or folders tried.
class ContentFolderError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The content folder for the --content option (empty: not given), an executable at exe (empty:
// unknown) and the build's own content folder; throws ContentFolderError when none is a folder.
// A folder --content names is the only one tried.
std::filesystem::path FindContentFolder(const std::string& option, const std::filesystem::path& exe,
                                        const std::filesystem::path& built);
// Finds this process's content folder and makes it the content root of engine::Resources.
void UseContentFolder(const std::string& option);
