// Something that is not a regular file at the save's name, or at its journal's or index's (a FIFO,
// a symlink to one, a socket, a device, a folder): the store refuses it without reading from it,
// says so in one log line and plays on in memory with saving unavailable, as for a folder it may
// not write; the saved values are shown where the save itself is a file. Each start runs in a child
// with an alarm, so that a start that hangs fails instead of stalling the tests.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "platform/engine.h"
#include "tests/platform/engine/prefs_fixture.h"
#include "tests/support/ChildProcess.h"

namespace {
namespace fs = prefstest::fs;

void MakeSocket(const fs::path& name) {
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, name.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << name;
  close(fd);  // the socket file stays
}

struct NotAFileCase {
  const char* name;
  const char* suffix;  // where it stands: "" (the save), "-wal" or "-shm"
  void (*make)(const fs::path& at);
  const char* kind;  // what the log line calls it
};

void PrintTo(const NotAFileCase& c, std::ostream* out) { *out << c.name; }

void Fifo(const fs::path& at) { ASSERT_EQ(mkfifo(at.c_str(), 0644), 0); }

const NotAFileCase kCases[] = {
    {"AFifoAtTheSave", "", Fifo, "a FIFO"},
    {"ASymlinkToAFifoAtTheSave", "",
     [](const fs::path& at) {
       Fifo(at.parent_path() / "elsewhere");
       fs::create_symlink(at.parent_path() / "elsewhere", at);
     },
     "a FIFO"},
    {"ASocketAtTheSave", "", MakeSocket, "a socket"},
    {"ASymlinkToADeviceAtTheSave", "", [](const fs::path& at) { fs::create_symlink("/dev/null", at); }, "a device"},
    {"AFolderAtTheSave", "", [](const fs::path& at) { fs::create_directory(at); }, "a folder"},
    {"AFifoAtTheJournal", "-wal", Fifo, "a FIFO"},
    {"AFolderAtTheJournal", "-wal", [](const fs::path& at) { fs::create_directory(at); }, "a folder"},
    {"AFifoAtTheIndex", "-shm", Fifo, "a FIFO"},
    {"ASymlinkToADeviceAtTheIndex", "-shm", [](const fs::path& at) { fs::create_symlink("/dev/zero", at); },
     "a device"},
};

class NotAFile : public prefstest::PrefsFolder, public ::testing::WithParamInterface<NotAFileCase> {};

}  // namespace

TEST_P(NotAFile, IsRefusedUnreadWithOneLineAndTheRunPlaysInMemory) {
  const NotAFileCase& c = GetParam();
  const bool atTheSave = *c.suffix == 0;
  if (!atTheSave) {  // a save closed cleanly: nothing is missing without the journal
    auto store = Open();
    store->SetInt("MainMoney", 5);
    ASSERT_TRUE(store->CommitFrame());
  }
  const fs::path at = file.string() + c.suffix;
  c.make(at);
  const auto typeBefore = fs::symlink_status(at).type();

  const auto run = testing_support::RunInChild([this] {
    alarm(20);  // a start that hangs dies of the alarm
    engine::Log::Capture log;
    auto store = Open();
    engine::Json seen;
    seen["lines"] = log.lines();
    seen["money"] = store->GetInt("MainMoney");
    seen["unavailable"] = store->savingUnavailable();
    store->SetInt("MainMoney", 9);
    seen["committed"] = store->CommitFrame();
    seen["moneyAfter"] = store->GetInt("MainMoney");
    std::printf("%s\n", seen.dump().c_str());
    return 0;
  });
  ASSERT_EQ(run.exitCode, 0) << "the start hung or crashed: " << run.err;
  const engine::Json seen = engine::Json::parse(run.out, nullptr, false);
  ASSERT_TRUE(seen.is_object()) << run.out << run.err;

  ASSERT_EQ(seen["lines"].size(), 1u) << seen["lines"];
  const std::string line = seen["lines"][0];
  const std::string name = fs::path(at).filename().string();
  EXPECT_NE(line.find(name + " is " + c.kind + ", not a regular file"), std::string::npos) << line;
  EXPECT_NE(line.find(atTheSave ? "preferences are kept in memory" : "progress is not being saved"), std::string::npos)
      << line;
  EXPECT_EQ(seen["money"], atTheSave ? 0 : 5) << "the saved values are shown where the save is a file";
  EXPECT_TRUE(seen["unavailable"]) << "the player is told progress is not being saved";
  EXPECT_FALSE(seen["committed"]);
  EXPECT_EQ(seen["moneyAfter"], 9);
  EXPECT_EQ(fs::symlink_status(at).type(), typeBefore) << "what stands there is left alone";
  if (!atTheSave) {
    EXPECT_EQ(Open()->GetInt("MainMoney"), 5) << "the save is as it was";
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, NotAFile, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });
