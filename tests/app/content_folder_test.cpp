// Which content folder a run reads: --content, else the installed one beside the executable, else
// the build's own; and a folder that cannot be used ends both executables with one line and rc 1.
// (tests/packaging/install_test.py plays an installed game on its prefix's content.)
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/ContentFolder.h"
#include "tests/support/CommandRun.h"

namespace {
namespace fs = std::filesystem;

// A prefix with bin/ and, where asked, share/factory; and a build's content folder beside it.
struct Folders : ::testing::Test {
  fs::path root = fs::temp_directory_path() / ("content-folder-" + std::to_string(::getpid()));
  fs::path exe = root / "prefix" / "bin" / "factory";
  fs::path installed = root / "prefix" / "share" / "factory";
  fs::path built = root / "source" / "content";
  fs::path other = root / "other";
  void SetUp() override {
    fs::remove_all(root);
    for (const auto& dir : {exe.parent_path(), built, other}) fs::create_directories(dir);
    std::ofstream(root / "a-file") << "not a folder";
  }
  void TearDown() override { fs::remove_all(root); }
  void Install() { fs::create_directories(installed); }
};

TEST_F(Folders, TheOptionThenTheInstalledFolderThenTheBuildsOwn) {
  EXPECT_EQ(FindContentFolder("", exe, built), built) << "a build-tree run reads the source tree's content";
  Install();
  EXPECT_EQ(FindContentFolder("", exe, built), installed) << "an installed game reads the content beside it";
  EXPECT_EQ(FindContentFolder(other.string(), exe, built), other);
  EXPECT_EQ(FindContentFolder("", "", built), built) << "without a known executable only the build's is left";
}

TEST_F(Folders, AFolderThatCannotBeUsedIsOneLineNamingWhatWasTried) {
  Install();
  struct Case {
    std::string option;
    fs::path exe, built;
    std::string message;
  };
  const Case cases[] = {
      // A named folder is the only one tried, even when the installed one is there.
      {(root / "missing").string(), exe, built,
       "content folder " + (root / "missing").string() + " cannot be used: it does not exist"},
      {(root / "a-file").string(), exe, built, "it is not a folder"},
      {"", root / "elsewhere" / "factory", root / "gone",
       "no content folder: neither " + (root / "share" / "factory").string() + " (installed) nor " +
           (root / "gone").string() + " (where the build was made) is a folder"},
      {"", "", root / "gone",
       "no content folder: " + (root / "gone").string() + " (where the build was made) is not a folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option + " " + c.exe.string());
    try {
      FindContentFolder(c.option, c.exe, c.built);
      ADD_FAILURE() << "a folder was found";
    } catch (const ContentFolderError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find(c.message), std::string::npos) << what;
      EXPECT_EQ(what.find('\n'), std::string::npos) << what;
    }
  }
}

TEST(ContentOption, AMissingFolderEndsEitherExecutableWithOneLineAndRcOne) {
  for (const std::string line :
       {"factory --headless --seconds 1 --data /tmp/factory-content-test", "factory-sim --minutes 1"}) {
    SCOPED_TRACE(line);
    const std::string exe = line.substr(0, line.find(' '));
    const std::string command = testsupport::AppExe(exe) + line.substr(exe.size()) + " --content /nonexistent-content";
    const auto out = testsupport::RunCommand(command + " 2>/dev/null");
    EXPECT_EQ(out.status, 1);
    EXPECT_EQ(out.text, "") << "no summary or report";
    EXPECT_EQ(testsupport::RunCommand(command + " 2>&1 >/dev/null").text,
              exe + ": content folder /nonexistent-content cannot be used: it does not exist\n");
  }
}

}  // namespace
