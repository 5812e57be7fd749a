// The built game's log: factory.log's lines carry a time and a level, debug lines are written
// only when asked for, stderr shows what went wrong and everything only with --verbose, and the
// log goes to the state folder, apart from the save, unless --data names one folder for both.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"

namespace {
namespace fs = std::filesystem;
using testing_support::ChildRun;
using testing_support::Exec;
using testing_support::RunInChild;

// Blank lines are kept, so one inside a log reaches LogLines and fails there; the newline that
// ends the text adds no extra entry.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A file that cannot be opened gives an empty string, so a missing log shows up in the tests as
// missing lines.
std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A logged line: its level, and the text after it.
struct LogLine {
  std::string level, text;
};

// The log lines of text; a line without a time and a level fails the test.
std::vector<LogLine> LogLines(const std::string& text) {
  // The groups are the time, the level and the message. regex_match must cover the whole line, so
  // text before the time also counts as a malformed line.
  static const std::regex line(R"((\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z) (debug|info|warn|error) (.*))");
  std::vector<LogLine> lines;
  for (const std::string& l : Lines(text)) {
    std::smatch m;
    if (std::regex_match(l, m, line))
      lines.push_back({m[2], m[3]});
    else
      ADD_FAILURE() << "a line without a time and a level: " << l;
  }
  return lines;
}

// A set drops order and repeats, so comparing it with an expected set asks for each level at least
// once and no other level at all.
std::set<std::string> Levels(const std::vector<LogLine>& lines) {
  std::set<std::string> levels;
  for (const LogLine& l : lines) levels.insert(l.level);
  return levels;
}

// The pattern has to match the whole message: "Vib: [0-9]+" counts "Vib: 12" but not "Vib: 12 ms".
size_t CountOf(const std::vector<LogLine>& lines, const std::string& level, const std::regex& text) {
  size_t n = 0;
  for (const LogLine& l : lines)
    if (l.level == level && std::regex_match(l.text, text)) ++n;
  return n;
}

struct GameLog : ::testing::Test {
  // googletest builds a new fixture for each test, so each one draws its own random folder name
  // and finds neither a log nor a save from another.
  fs::path root = fs::temp_directory_path() / ("factory-log-" + std::to_string(std::random_device{}()));
  void SetUp() override { fs::create_directories(root / "cwd"); }
  void TearDown() override { fs::remove_all(root); }

  // Runs the game from the folder root/cwd, in this environment changed by env.
  ChildRun Game(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) const {
    const fs::path cwd = root / "cwd";
    return RunInChild([&] {
      // Running the game in the wrong folder would make the check that root/cwd stays empty
      // worthless, so a failed chdir returns 126, which the tests' exit code checks refuse.
      if (::chdir(cwd.c_str()) != 0) return 126;
      return Exec(std::string(FACTORY_BUILD_DIR) + "/app/factory", args, env);
    });
  }
};

// ---- levels: what the file and stderr hold ----------------------------------------------------

struct LevelRow {
  const char* name;
  std::vector<std::string> args;
  // These are exact sets. DebugLevel adds debug lines to the file while stderr stays at warnings;
  // VerboseAtWarn shows that --verbose does not bring back levels that --log-level shuts out.
  std::set<std::string> inFile, onStderr;
};

// googletest finds this by overload and prints the row's name in messages instead of the bytes of
// the struct.
void PrintTo(const LevelRow& row, std::ostream* out) { *out << row.name; }

// Every run has its ads configuration missing: one warning, with the game going on.
const LevelRow kLevelRows[] = {
    {"Default", {}, {"info", "warn"}, {"warn"}},
    {"Verbose", {"--verbose"}, {"debug", "info", "warn"}, {"debug", "info", "warn"}},
    {"DebugLevel", {"--log-level", "debug"}, {"debug", "info", "warn"}, {"warn"}},
    {"WarnLevel", {"--log-level", "warn"}, {"warn"}, {"warn"}},
    {"VerboseAtWarn", {"--verbose", "--log-level", "warn"}, {"warn"}, {"warn"}},
};

class LogLevels : public GameLog, public ::testing::WithParamInterface<LevelRow> {};

TEST_P(LogLevels, TheFileAndStderrHoldTheLevelsTheOptionsAskFor) {
  const LevelRow& row = GetParam();
  const fs::path data = root / "data";
  // Nothing creates absent.json, which is what produces the warning each row expects. The row's
  // own options are appended after these shared ones.
  std::vector<std::string> args{"--headless", "--autoplay",  "--seconds", "30",
                                "--data",     data.string(), "--ads",     (root / "absent.json").string()};
  args.insert(args.end(), row.args.begin(), row.args.end());
  const ChildRun run = Game(args);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const auto file = LogLines(ReadAll(data / "factory.log"));
  const auto err = LogLines(run.err);
  // An unexpected error line fails here just as a missing level does.
  EXPECT_EQ(Levels(file), row.inFile);
  EXPECT_EQ(Levels(err), row.onStderr) << run.err;
  // The random folder name is covered by ".*", while the rest of the sentence has to match to its
  // end.
  const std::regex missingAds(
      "Ad network configuration .*absent.json could not be read; using the default configuration");
  EXPECT_EQ(CountOf(file, "warn", missingAds), 1u);
  EXPECT_EQ(CountOf(err, "warn", missingAds), 1u) << "a warning reaches stderr whatever the options";
  EXPECT_EQ(run.out.find("Ad network"), std::string::npos) << "stdout keeps the summary alone";
}

INSTANTIATE_TEST_SUITE_P(Options, LogLevels, ::testing::ValuesIn(kLevelRows),
                         [](const auto& info) { return std::string(info.param.name); });

// The game's own trace lines stay word for word, as debug lines, and only with --verbose.
TEST_F(GameLog, VerboseWritesTheGamesTraceLinesWordForWord) {
  const fs::path data = root / "data";
  // No --ads is given here, unlike in the level rows, so there is no missing file to warn about
  // and stderr can be required to be empty.
  const ChildRun plain = Game({"--headless", "--autoplay", "--seconds", "30", "--data", data.string()});
  ASSERT_EQ(plain.exitCode, 0) << plain.err;
  const std::string defaultLog = ReadAll(data / "factory.log");
  const auto defaultLines = LogLines(defaultLog);
  // Without this an empty log would pass the two checks for absent debug lines.
  EXPECT_FALSE(defaultLines.empty());
  EXPECT_EQ(Levels(defaultLines).count("debug"), 0u) << defaultLog;
  EXPECT_EQ(defaultLog.find("Vib: "), std::string::npos) << "the bot taps, but the default log keeps no trace of it";
  EXPECT_EQ(plain.err, "") << "an ordinary run says nothing on stderr";

  // The game appends to an existing factory.log, so the first run's lines would otherwise be
  // counted with the second's.
  fs::remove_all(data);
  const ChildRun verbose =
      Game({"--headless", "--bot", "tapper", "--seconds", "30", "--data", data.string(), "--verbose"});
  ASSERT_EQ(verbose.exitCode, 0) << verbose.err;
  // With --verbose the file and stderr both hold all levels, so the same counts must be true of
  // each.
  for (const std::string& text : {ReadAll(data / "factory.log"), verbose.err}) {
    const auto lines = LogLines(text);
    EXPECT_EQ(CountOf(lines, "debug", std::regex("FactoryValue; 0")), 1u) << text;
    EXPECT_GT(CountOf(lines, "debug", std::regex("Vib: [0-9]+")), 10u) << "the tapper taps: " << text;
    EXPECT_EQ(CountOf(lines, "info", std::regex("Waiting for remote config initialization")), 1u);
  }
}

// ---- where the log and the save go -------------------------------------------------------------

struct FolderRow {
  const char* name;
  // A bare name with no "=", such as XDG_DATA_HOME, stands for a variable the game is to run
  // without.
  std::vector<std::string> env;  // "{ROOT}" stands for the test's folder; HOME is root/home
  std::vector<std::string> args;
  const char* logFolder;   // under root
  const char* saveFolder;  // under root; the JSON-lines files are there too
};

void PrintTo(const FolderRow& row, std::ostream* out) { *out << row.name; }

// An absolute XDG folder gets "factory" appended: {ROOT}/state gives state/factory. A relative one
// counts as unset: "state" gives home/.local/state/factory. --data overrides both variables and is
// used as it is, with nothing appended.
const FolderRow kFolderRows[] = {
    {"StateHomeAbsolute",
     {"XDG_STATE_HOME={ROOT}/state", "XDG_DATA_HOME"},
     {},
     "state/factory",
     "home/.local/share/factory"},
    {"StateHomeRelative",
     {"XDG_STATE_HOME=state", "XDG_DATA_HOME"},
     {},
     "home/.local/state/factory",
     "home/.local/share/factory"},
    {"StateHomeUnset",
     {"XDG_STATE_HOME", "XDG_DATA_HOME"},
     {},
     "home/.local/state/factory",
     "home/.local/share/factory"},
    {"DataHomeAbsolute",
     {"XDG_STATE_HOME", "XDG_DATA_HOME={ROOT}/data"},
     {},
     "home/.local/state/factory",
     "data/factory"},
    {"DataHomeRelative",
     {"XDG_STATE_HOME", "XDG_DATA_HOME=data"},
     {},
     "home/.local/state/factory",
     "home/.local/share/factory"},
    {"DataGiven",
     {"XDG_STATE_HOME={ROOT}/state", "XDG_DATA_HOME={ROOT}/data"},
     {"--data", "{ROOT}/given"},
     "given",
     "given"},
};

class LogFolder : public GameLog, public ::testing::WithParamInterface<FolderRow> {
 protected:
  // Replaces the first placeholder, 6 characters long, and returns other text unchanged. In
  // "XDG_DATA_HOME={ROOT}/data" it is found at 14, and the value becomes the test folder's path
  // followed by "/data".
  std::string Rooted(std::string text) const {
    if (const auto at = text.find("{ROOT}"); at != std::string::npos) text.replace(at, 6, root.string());
    return text;
  }
};

TEST_P(LogFolder, TheLogGoesToTheStateFolderAndTheSaveToTheDataFolder) {
  const FolderRow& row = GetParam();
  // HOME points into the test folder, so the fallback paths never reach the real home of whoever
  // runs the tests.
  std::vector<std::string> env{"HOME=" + (root / "home").string()};
  for (const std::string& e : row.env) env.push_back(Rooted(e));
  std::vector<std::string> args{"--headless", "--autoplay", "--seconds", "5"};
  for (const std::string& a : row.args) args.push_back(Rooted(a));
  const ChildRun run = Game(args, env);
  ASSERT_EQ(run.exitCode, 0) << run.err;

  const fs::path log = root / row.logFolder, save = root / row.saveFolder;
  EXPECT_TRUE(fs::is_regular_file(log / "factory.log")) << log;
  EXPECT_TRUE(fs::is_regular_file(save / "prefs.db")) << save;
  EXPECT_TRUE(fs::is_regular_file(save / "telemetry.jsonl")) << "the records stay with the save";
  // In the DataGiven row both folders are the same, and these checks would contradict the ones
  // above.
  if (log != save) {
    EXPECT_FALSE(fs::exists(save / "factory.log"));
    EXPECT_FALSE(fs::exists(log / "prefs.db"));
    EXPECT_FALSE(fs::exists(log / "telemetry.jsonl"));
  }
  // The game ran from root/cwd, so a relative value taken literally, such as "state", would have
  // left a folder here.
  EXPECT_TRUE(fs::is_empty(root / "cwd")) << "a relative XDG path is ignored, not taken from the working folder";
}

INSTANTIATE_TEST_SUITE_P(Environments, LogFolder, ::testing::ValuesIn(kFolderRows),
                         [](const auto& info) { return std::string(info.param.name); });

// A log folder that cannot be made costs one error line; the game plays and saves on.
TEST_F(GameLog, ALogFolderThatCannotBeMadeIsOneErrorAndTheRunGoesOn) {
  // A regular file as the parent makes creating state/factory fail whatever rights the user has.
  std::ofstream(root / "state") << "a file where the state folder should be";
  const ChildRun run =
      Game({"--headless", "--autoplay", "--seconds", "5"},
           {"HOME=" + (root / "home").string(), "XDG_STATE_HOME=" + (root / "state").string(), "XDG_DATA_HOME"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const auto err = LogLines(run.err);
  // This has to stop the test, because err[0] is read next.
  ASSERT_EQ(err.size(), 1u) << run.err;
  EXPECT_EQ(err[0].level, "error");
  // rfind with position 0 is a starts-with check. It ends at the open parenthesis, leaving the
  // wording of the system's reason free.
  EXPECT_EQ(err[0].text.rfind("Log folder " + (root / "state" / "factory").string() + " cannot be made (", 0), 0u)
      << err[0].text;
  EXPECT_TRUE(fs::is_regular_file(root / "home/.local/share/factory/prefs.db"));
}

}  // namespace
