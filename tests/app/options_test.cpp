// The command lines of both executables: what each option accepts and refuses (the reason and
// the usage on stderr, rc 2 from the executable), --help on stdout with rc 0, output files tried
// before a long run, and the log limit keeping every file of a run's data folder bounded.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/Options.h"
#include "app/SimArgs.h"
#include "platform/services/ClientIdentity.h"
#include "tests/support/CommandRun.h"

namespace {
namespace fs = std::filesystem;

// Owns a folder for as long as the object lives, so it is removed even when an ASSERT leaves the
// test early. Pass it by reference: a copy would delete the same folder when it is destroyed.
struct TempDir {
  fs::path path = fs::temp_directory_path() / ("options-" + std::to_string(std::random_device{}()));
  TempDir() { fs::create_directories(path); }
  ~TempDir() { fs::remove_all(path); }
  // Writes or replaces the file and returns its full path; the temporary stream closes at the end
  // of the statement, so the text is on disk before the path is used.
  std::string File(const std::string& name, const std::string& text) const {
    std::ofstream(path / name) << text;
    return (path / name).string();
  }
};

// Splits on spaces; {DIR} stands for the test's folder.
std::vector<std::string> Words(const std::string& line, const TempDir& dir) {
  // The first word fills the place of argv[0]. The refusals are still expected to begin with
  // "factory: " or "factory-sim: ", so the printed program name does not come from here.
  std::vector<std::string> words{"program"};
  std::string word;
  // The index runs one past the end so that the last word is stored too; the size test comes first
  // and keeps line[i] within the text. "--seed  5" with two spaces gives "program", "--seed" and
  // "5", so a test line cannot hold an empty word or a value with a space.
  for (size_t i = 0; i <= line.size(); ++i) {
    if (i == line.size() || line[i] == ' ') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += line[i];
    }
  }
  // The folder is filled in after the split, so a temporary path that contains spaces remains one
  // word. One placeholder per word is replaced, and the "{}" that --compare takes is left as it
  // is.
  for (auto& w : words)
    if (const auto at = w.find("{DIR}"); at != std::string::npos) w.replace(at, 5, dir.path.string());
  return words;
}

// Runs a parser on the line and keeps what it printed on stderr.
template <typename Parsed>
struct ParseResult {
  // Empty when the parser refused the line.
  std::optional<Parsed> parsed;
  std::string err;
};

// Works for a type with a static Parse(argc, argv) that returns an optional of itself, which lets
// the game's and the simulator's tests share it.
template <typename Parsed>
ParseResult<Parsed> ParseLine(const std::string& line, const TempDir& dir) {
  auto words = Words(line, dir);
  // These pointers lead into the strings of words, which therefore must not change or go away
  // before Parse returns. The closing null mirrors the argv that main receives and is not counted
  // in argc.
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  // Capturing has to end with GetCapturedStderr before the next line is parsed, since googletest
  // allows one stderr capture at a time.
  testing::internal::CaptureStderr();
  ParseResult<Parsed> r;
  r.parsed = Parsed::Parse(static_cast<int>(words.size()), argv.data());
  r.err = testing::internal::GetCapturedStderr();
  return r;
}

// The folder the command lines point into, the same for both suites. What is left out matters as
// well: missing/ and absent.pem must not exist, because the refused lines depend on that.
struct Fixture : ::testing::Test {
  TempDir dir;
  void SetUp() override {
    // A header line with no certificate after it is accepted, so parsing does not look into the
    // content. The --merge cases use the same file simply as one that can be read.
    dir.File("ca.pem", "-----BEGIN CERTIFICATE-----\n");
    fs::create_directories(dir.path / "folder");
    // A folder with a picture's name passes the check on the ending, so the refusal has to come
    // from trying to write it.
    fs::create_directories(dir.path / "pictures.png");
    // A path such as blocker/shot.png can never be created, since its parent is a regular file.
    dir.File("blocker", "a file where a folder should be");
  }
};

using GameOptionsTest = Fixture;
using SimOptionsTest = Fixture;

TEST_F(GameOptionsTest, GoodCommandLinesGiveTheirValues) {
  struct Case {
    const char* line;
    // Checks that need the test folder's path capture this; the others look at plain values.
    std::function<void(const Options&)> check;
  };
  const Case cases[] = {
      {"",
       [](const Options& o) {
         EXPECT_FALSE(o.headless);
         EXPECT_FALSE(o.autoplay);
         // A negative length means that none was given. It cannot be mistaken for a request, since
         // --seconds refuses 0 and below.
         EXPECT_LT(o.seconds, 0);
         EXPECT_EQ(o.dataDir, DefaultDataDir());
         EXPECT_EQ(o.logDir, DefaultLogDir()) << "the log is kept apart from the save unless --data names a folder";
         EXPECT_FALSE(o.verbose);
         // Empty rather than "info", so a level that was asked for can be told from the default.
         EXPECT_EQ(o.logLevel, "");
         EXPECT_EQ(o.width, 1280);
         EXPECT_EQ(o.height, 720);
         EXPECT_EQ(o.seed, 1u);
         // The bot has a name even while autoplay is off; naming one with --bot is what also turns
         // autoplay on.
         EXPECT_EQ(o.bot, "greedy");
         // 1 << 20 is 1048576 bytes.
         EXPECT_EQ(o.logLimit, uintmax_t{1} << 20);
         EXPECT_TRUE(o.caFile.empty());
         EXPECT_FALSE(o.refetch);
         EXPECT_TRUE(o.contentDir.empty()) << "found beside the executable or in the source tree";
       }},
      {"--content {DIR}/folder", [this](const Options& o) { EXPECT_EQ(o.contentDir, (dir.path / "folder").string()); }},
      {"--headless --refetch", [](const Options& o) { EXPECT_TRUE(o.refetch); }},
      {"--headless --seconds 0.5 --size 640x480 --seed 4294967295 --scene AlterScene",
       [](const Options& o) {
         EXPECT_TRUE(o.headless);
         EXPECT_DOUBLE_EQ(o.seconds, 0.5);
         EXPECT_EQ(o.width, 640);
         EXPECT_EQ(o.height, 480);
         // The largest unsigned 32-bit number is still a valid seed; 4294967296 is among the
         // refused lines.
         EXPECT_EQ(o.seed, 4294967295u);
         EXPECT_EQ(o.scene, "AlterScene");
       }},
      {"--seconds 864000 --size 64x8192 --seed 0",
       [](const Options& o) {
         // Limits are inclusive: 864000 seconds is ten days, and 864000.5 is refused. The sides 64
         // and 8192 are likewise the smallest and largest accepted, and seed 0 is an ordinary
         // seed.
         EXPECT_DOUBLE_EQ(o.seconds, 864000);
         EXPECT_EQ(o.width, 64);
         EXPECT_EQ(o.height, 8192);
         EXPECT_EQ(o.seed, 0u);
       }},
      {"--size 720x1280 --safe-area 88,40",
       [](const Options& o) {
         EXPECT_EQ(o.width, 720);
         EXPECT_EQ(o.height, 1280);
         // The first number is the notch and the second the corner radius, so two different values
         // reveal a swap.
         EXPECT_EQ(o.notch, 88);
         EXPECT_EQ(o.cornerRadius, 40);
       }},
      {"--safe-area 0,1024",
       [](const Options& o) {
         EXPECT_EQ(o.notch, 0);
         EXPECT_EQ(o.cornerRadius, 1024);
       }},
      {"--seconds 1e3", [](const Options& o) { EXPECT_DOUBLE_EQ(o.seconds, 1000); }},
      {"--seconds=7", [](const Options& o) { EXPECT_DOUBLE_EQ(o.seconds, 7); }},
      {"--seconds 5 --seconds 9", [](const Options& o) { EXPECT_DOUBLE_EQ(o.seconds, 9); }},
      {"--bot idle",
       [](const Options& o) {
         // Autoplay was not on the line: --bot switches it on, even for the idle bot.
         EXPECT_EQ(o.bot, "idle");
         EXPECT_TRUE(o.autoplay);
       }},
      {"--autoplay --scene MainScene",
       [](const Options& o) {
         EXPECT_TRUE(o.autoplay);
         EXPECT_EQ(o.bot, "greedy");
         EXPECT_EQ(o.scene, "MainScene");
       }},
      {"--data {DIR}/data --remote-config https://127.0.0.1:8443/rc.json --ads {DIR}/ads.json",
       [this](const Options& o) {
         // Neither the data folder nor ads.json exists in the test folder, and the line is still
         // accepted. A missing ads file costs a warning when the game runs, not a refusal here.
         EXPECT_EQ(o.dataDir, (dir.path / "data").string());
         EXPECT_EQ(o.logDir, o.dataDir) << "a folder given keeps the log too";
         EXPECT_EQ(o.remoteConfig, "https://127.0.0.1:8443/rc.json");
         EXPECT_EQ(o.ads, (dir.path / "ads.json").string());
       }},
      {"--ca-file {DIR}/ca.pem --screenshot {DIR}/shot.png --log-limit 1024",
       [this](const Options& o) {
         // The certificate file has to exist already, while the picture may be new as long as its
         // folder exists. 1024 is the lowest log limit.
         EXPECT_EQ(o.caFile, (dir.path / "ca.pem").string());
         EXPECT_EQ(o.screenshot, (dir.path / "shot.png").string());
         EXPECT_EQ(o.logLimit, 1024u);
       }},
      {"--screenshot {DIR}/SHOT.Png",
       [this](const Options& o) { EXPECT_EQ(o.screenshot, (dir.path / "SHOT.Png").string()); }},
      {"--headless --audio-out {DIR}/run.WAV --mute",
       [this](const Options& o) {
         // The ending is compared without regard to case, as with SHOT.Png above, and the name is
         // kept as typed.
         EXPECT_EQ(o.audioOut, (dir.path / "run.WAV").string());
         EXPECT_TRUE(o.mute);
       }},
      {"--headless",
       [](const Options& o) {
         EXPECT_EQ(o.audioOut, "") << "no file unless asked";
         EXPECT_FALSE(o.mute);
       }},
      {"--log-limit 1073741824", [](const Options& o) { EXPECT_EQ(o.logLimit, uintmax_t{1} << 30); }},
      {"--verbose --log-level warn",
       [](const Options& o) {
         // Both options are stored as given and neither changes the other here.
         EXPECT_TRUE(o.verbose);
         EXPECT_EQ(o.logLevel, "warn");
       }},
      {"--set EconomySettings1_opVar2=40 --set LevelSettings_vibrationOn=False --export-config {DIR}/tuned.json --panel",
       [this](const Options& o) {
         // "False" passes with a capital letter, although JSON spells it false, and it is kept as
         // typed. "yes" for the same field is refused.
         EXPECT_EQ(o.sets, (std::vector<std::string>{"EconomySettings1_opVar2=40", "LevelSettings_vibrationOn=False"}))
             << "every --set is kept, in order";
         EXPECT_EQ(o.exportConfig, (dir.path / "tuned.json").string());
         EXPECT_TRUE(o.panel);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const auto r = ParseLine<Options>(c.line, dir);
    // Has to be an ASSERT because the check below dereferences the result; one line wrongly
    // refused therefore ends the test, and the cases after it do not run.
    ASSERT_TRUE(r.parsed.has_value()) << r.err;
    // An accepted line must not print a warning either.
    EXPECT_EQ(r.err, "");
    c.check(*r.parsed);
  }
}

struct BadCase {
  const char* line;
  // The first row for an option usually quotes the whole sentence, and the rows after it just the
  // part that names the bad value.
  const char* reason;  // part of the line on stderr before the usage
};

// Every bad line is refused with "program: reason" and the usage on stderr.
template <typename Parsed, size_t N>
void ExpectAllRefused(const BadCase (&cases)[N], const TempDir& dir, const std::string& program) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const auto r = ParseLine<Parsed>(c.line, dir);
    // EXPECT rather than ASSERT, so one run reports all the rows that are wrong.
    EXPECT_FALSE(r.parsed.has_value());
    EXPECT_EQ(r.err.rfind(program + ": ", 0), 0u) << r.err;
    // A reason that ends in a newline also fixes where the message stops: "unknown option
    // --frob\n" would not be found if a "did you mean" followed the name.
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(Parsed::Usage()), std::string::npos) << "no usage after the reason";
  }
}

TEST_F(GameOptionsTest, BadCommandLinesAreRefusedWithTheReasonAndTheUsage) {
  // Bounds are tried one step outside: 63 and 8193, 1025, 1023 and 1073741825. nan, inf, 0x10 and
  // the number at the front of 5s are all things strtod would read, so the option must be stricter
  // than that. The --set value 5,"opVar1":2 would add a second key if it were pasted into a JSON
  // object. Where two --set options are given, the message must name the one at fault, here the
  // second.
  const BadCase cases[] = {
      {"--seconds nan", "--seconds: takes a number of seconds above 0 and at most 864000, not \"nan\""},
      {"--seconds inf", "not \"inf\""},
      {"--seconds 1e300", "not \"1e300\""},
      {"--seconds -1", "not \"-1\""},
      {"--seconds 0", "not \"0\""},
      {"--seconds 864000.5", "not \"864000.5\""},
      {"--seconds 5s", "not \"5s\""},
      {"--seconds 0x10", "not \"0x10\""},
      {"--seconds", "--seconds needs a value"},
      {"--size 640x480junk", "--size: takes WIDTHxHEIGHT, each side from 64 to 8192, not \"640x480junk\""},
      {"--size 640x", "not \"640x\""},
      {"--size x480", "not \"x480\""},
      {"--size 640*480", "not \"640*480\""},
      {"--size -640x480", "not \"-640x480\""},
      {"--size 63x480", "not \"63x480\""},
      {"--size 640x8193", "not \"640x8193\""},
      {"--size 99999999999x480", "not \"99999999999x480\""},
      {"--safe-area 88", "--safe-area: takes NOTCH,CORNER, each from 0 to 1024, not \"88\""},
      {"--safe-area 88,", "not \"88,\""},
      {"--safe-area 1025,0", "not \"1025,0\""},
      {"--safe-area -1,0", "not \"-1,0\""},
      {"--safe-area 8,4,2", "not \"8,4,2\""},
      {"--layout-report {DIR}/missing/layout.json", "cannot be written"},
      {"--scene Nope", "--scene: takes MainScene or AlterScene, not \"Nope\""},
      {"--scene mainscene", "not \"mainscene\""},
      {"--bot nope", "--bot: takes greedy, tapper, idle or ads, not \"nope\""},
      {"--seed abc", "--seed: takes a whole number from 0 to 4294967295, not \"abc\""},
      {"--seed -1", "not \"-1\""},
      {"--seed 4294967296", "not \"4294967296\""},
      {"--seed 99999999999999999999999", "not \"99999999999999999999999\""},
      {"--seed 1.5", "not \"1.5\""},
      {"--log-limit 1023", "--log-limit: takes a whole number from 1024 to 1073741824, not \"1023\""},
      {"--log-limit 1073741825", "not \"1073741825\""},
      {"--log-limit 1MB", "not \"1MB\""},
      {"--log-level loud", "--log-level: takes debug, info, warn or error, not \"loud\""},
      {"--log-level Debug", "not \"Debug\""},
      {"--log-level", "--log-level needs a value"},
      {"--screenshot {DIR}/missing/shot.png", "/missing/shot.png\" cannot be written: No such file or directory"},
      {"--screenshot {DIR}/blocker/shot.png", "cannot be written"},
      {"--screenshot {DIR}/pictures.png", "cannot be written"},
      {"--screenshot {DIR}/shot.jpg", "--screenshot: writes a PNG picture, so the name must end in .png, not \""},
      {"--screenshot {DIR}/folder", "must end in .png"},
      {"--screenshot {DIR}/shot.png.txt", "must end in .png"},
      {"--audio-out {DIR}/run.mp3", "--audio-out: writes a WAV file, so the name must end in .wav, not \""},
      {"--audio-out {DIR}/missing/run.wav", "/missing/run.wav\" cannot be written: No such file or directory"},
      {"--audio-out", "--audio-out needs a value"},
      {"--ca-file {DIR}/absent.pem", "--ca-file: \""},
      {"--ca-file {DIR}/folder", "is a folder, not a file"},
      {"--set opVar2", "--set: opVar2 is not KEY=VALUE"},
      {"--set =5", "--set: =5 is not KEY=VALUE"},
      {"--set EconomySettings9_opVar2=5", "the key EconomySettings9_opVar2 names no field of a settings group"},
      {"--set EconomySettings0_nothing=5", "names no field"},
      {"--set EconomySettings0_opVar2=5,\"opVar1\":2", "the value of EconomySettings0_opVar2 is not a JSON literal"},
      {"--set EconomySettings0_opVar2=", "is not a JSON literal"},
      {"--set EconomySettings0_opVar2=40 --set EconomySettings0_opVar1=-1", "EconomySettings0_opVar1 is -1"},
      {"--export-config {DIR}/missing/tuned.json", "--export-config: \""},
      // An unknown option is named before any other complaint, with the option it was likely meant as.
      {"--frob", "factory: unknown option --frob\n"},
      {"--headles", "factory: unknown option --headles; did you mean --headless?\n"},
      {"--seconds nan --remote=x", "factory: unknown option --remote\n"},
      {"--sead=4", "factory: unknown option --sead; did you mean --seed?\n"},
      {"-bot idle", "factory: unknown option -bot; did you mean --bot?\n"},
      {"stray", "The following argument was not expected: stray"},
  };
  ExpectAllRefused<Options>(cases, dir, "factory");
}

TEST_F(SimOptionsTest, GoodCommandLinesGiveTheirValues) {
  struct Case {
    const char* line;
    // The simulator keeps what concerns one run under sim, with the game's options in sim.game,
    // and what concerns the batch, such as seed, runs and jobs, beside it.
    std::function<void(const SimArgs&)> check;
  };
  const Case cases[] = {
      {"--minutes 1",
       [](const SimArgs& a) {
         EXPECT_DOUBLE_EQ(a.sim.minutes, 1);
         EXPECT_EQ(a.sim.style, AutoPlayPolicy::Style::Greedy);
         EXPECT_EQ(a.seed, 1u);
         EXPECT_EQ(a.runs, 1);
         EXPECT_EQ(a.jobs, DefaultSimJobs()) << "by default as many runs at once as there are cores";
         EXPECT_FALSE(a.json);
         EXPECT_TRUE(a.csv.empty());
         // The game's own options default to a data folder instead; an empty name here means that
         // nothing is stored.
         EXPECT_TRUE(a.sim.game.dataDir.empty()) << "without --data a run stays in memory";
         EXPECT_EQ(a.sim.game.logLimit, uintmax_t{1} << 20);
       }},
      {"--minutes 14400 --bot ads --seed 7 --runs 1000 --json",
       [](const SimArgs& a) {
         // 14400 minutes are 864000 seconds, the same ten days that limit the game's --seconds.
         // 1000 is likewise the largest number of runs.
         EXPECT_DOUBLE_EQ(a.sim.minutes, 14400);
         EXPECT_EQ(a.sim.style, AutoPlayPolicy::Style::Ads);
         EXPECT_EQ(a.seed, 7u);
         EXPECT_EQ(a.runs, 1000);
         EXPECT_TRUE(a.json);
       }},
      {"--minutes 1 --runs 8 --jobs 1", [](const SimArgs& a) { EXPECT_EQ(a.jobs, 1); }},
      {"--minutes 1 --jobs 256", [](const SimArgs& a) { EXPECT_EQ(a.jobs, 256); }},
      {"--minutes 0.25 --policy idle --seed 4294967293 --runs 3",
       [](const SimArgs& a) {
         EXPECT_EQ(a.sim.style, AutoPlayPolicy::Style::Idle);
         // Runs take consecutive seeds, so three runs from 4294967293 use that one, 4294967294 and
         // 4294967295, which is the last there is. Starting at 4294967295 with two runs is refused
         // below.
         EXPECT_EQ(a.seed, 4294967293u);
         EXPECT_EQ(a.runs, 3);
       }},
      {"--minutes 2 --remote-config {DIR}/rc.json --ca-file {DIR}/ca.pem --ads {DIR}/ads.json --data {DIR}/d "
       "--csv {DIR}/run.csv --svg {DIR}/run.svg --log-limit 4096",
       [this](const SimArgs& a) {
         // rc.json is absent from the test folder and still accepted: parsing keeps the source
         // without trying to read it, unlike the --ca-file value, which must be readable.
         EXPECT_EQ(a.sim.game.remoteConfig, (dir.path / "rc.json").string());
         EXPECT_EQ(a.sim.game.caFile, (dir.path / "ca.pem").string());
         EXPECT_EQ(a.sim.game.ads, (dir.path / "ads.json").string());
         EXPECT_EQ(a.sim.game.dataDir, (dir.path / "d").string());
         EXPECT_EQ(a.csv, (dir.path / "run.csv").string());
         EXPECT_EQ(a.svg, (dir.path / "run.svg").string());
         EXPECT_EQ(a.sim.game.logLimit, 4096u);
       }},
      {"--policy tapper --minutes 3", [](const SimArgs& a) { EXPECT_EQ(a.sim.style, AutoPlayPolicy::Style::Tapper); }},
      // --bot as in the game, --policy its older name; both may be given when they agree.
      {"--minutes 1 --bot idle", [](const SimArgs& a) { EXPECT_EQ(a.sim.style, AutoPlayPolicy::Style::Idle); }},
      {"--minutes 1 --bot ads --policy ads",
       [](const SimArgs& a) { EXPECT_EQ(a.sim.style, AutoPlayPolicy::Style::Ads); }},
      {"--minutes 1 --content {DIR}/folder",
       [this](const SimArgs& a) { EXPECT_EQ(a.sim.game.contentDir, (dir.path / "folder").string()); }},
      // Either side may be the authored content, written - or {}.
      {"--minutes 1 --compare - {DIR}/b.json --runs 4",
       [this](const SimArgs& a) {
         // The words are kept as typed. CompareSide turns them into a configuration to run: "-"
         // becomes an empty remoteConfig, which CompareLabel calls "authored", and a path is
         // passed through.
         EXPECT_EQ(a.compare, (std::vector<std::string>{"-", (dir.path / "b.json").string()}));
         EXPECT_EQ(a.CompareSide(0).game.remoteConfig, "");
         EXPECT_EQ(a.CompareLabel(0), "authored");
         EXPECT_EQ(a.CompareSide(1).game.remoteConfig, (dir.path / "b.json").string());
         // A side differs in its remote configuration and takes the play time from the common
         // options.
         EXPECT_EQ(a.CompareSide(1).minutes, 1);
         EXPECT_EQ(a.runs, 4);
       }},
      {"--minutes 1 --compare {DIR}/a.json {}",
       [this](const SimArgs& a) {
         // "{}" means the same as "-", tried here on the second side so that both positions are
         // covered.
         EXPECT_EQ(a.CompareSide(0).game.remoteConfig, (dir.path / "a.json").string());
         EXPECT_EQ(a.CompareSide(1).game.remoteConfig, "");
         EXPECT_EQ(a.CompareLabel(1), "authored");
       }},
      {"--minutes 1",
       [](const SimArgs& a) {
         // Slice 0 of 1 is the whole batch, so an unsharded run needs no special value.
         EXPECT_EQ(a.shardIndex, 0);
         EXPECT_EQ(a.shardCount, 1) << "without --shard every seed";
         EXPECT_TRUE(a.emitRuns.empty());
         EXPECT_TRUE(a.merge.empty());
       }},
      {"--minutes 1 --runs 7 --shard 2/3 --emit-runs {DIR}/runs.jsonl",
       [this](const SimArgs& a) {
         // The index counts from 0, which makes 2/3 the last of three slices. The case after this
         // one has as many seeds as slices, the fewest allowed; --runs 2 with 0/3 is refused.
         EXPECT_EQ(a.shardIndex, 2);
         EXPECT_EQ(a.shardCount, 3);
         EXPECT_EQ(a.emitRuns, (dir.path / "runs.jsonl").string());
       }},
      {"--minutes 1 --runs 3 --shard 2/3", [](const SimArgs& a) { EXPECT_EQ(a.shardIndex, 2); }},
      // A merge reads the play time and everything else from its files: --minutes is not needed.
      {"--merge {DIR}/ca.pem {DIR}/blocker --json --csv {DIR}/m.csv",
       [this](const SimArgs& a) {
         // One --merge takes several files and stops at the next option. Neither of these two
         // holds runs, so parsing checks that they can be read and leaves their content for later.
         EXPECT_EQ(a.merge,
                   (std::vector<std::string>{(dir.path / "ca.pem").string(), (dir.path / "blocker").string()}));
         EXPECT_TRUE(a.json);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const auto r = ParseLine<SimArgs>(c.line, dir);
    // As in the game's test, a refused line ends the test here because the check below
    // dereferences the result.
    ASSERT_TRUE(r.parsed.has_value()) << r.err;
    EXPECT_EQ(r.err, "");
    c.check(*r.parsed);
  }
}

TEST_F(SimOptionsTest, BadCommandLinesAreRefusedWithTheReasonAndTheUsage) {
  // The simulator needs --minutes, so an empty line, fine for the game, is refused here. Shard 4/4
  // is one past the last slice, 3/4. Most --merge rows name ca.pem, a file that can be read, so
  // that the refusal comes from the second option and not from the file. An unknown option is
  // reported ahead of a bad value, as in "--minutes inf --polcy idle".
  const BadCase cases[] = {
      {"", "--minutes is required"},
      {"--policy idle", "--minutes is required"},
      {"--minutes inf", "--minutes: takes a number of minutes above 0 and at most 14400, not \"inf\""},
      {"--minutes nan", "not \"nan\""},
      {"--minutes 0", "not \"0\""},
      {"--minutes -5", "not \"-5\""},
      {"--minutes 14400.1", "not \"14400.1\""},
      {"--minutes ten", "not \"ten\""},
      {"--minutes", "--minutes needs a value"},
      {"--minutes 1 --policy nope", "--policy: takes greedy, tapper, idle or ads, not \"nope\""},
      {"--minutes 1 --bot nope", "--bot: takes greedy, tapper, idle or ads, not \"nope\""},
      {"--minutes 1 --bot idle --policy tapper", "--bot idle and --policy tapper name two bots"},
      {"--minutes 1 --runs 0", "--runs: takes a whole number from 1 to 1000, not \"0\""},
      {"--minutes 1 --runs 1001", "not \"1001\""},
      {"--minutes 1 --runs 2x", "not \"2x\""},
      {"--minutes 1 --jobs 0", "--jobs: takes a whole number from 1 to 256, not \"0\""},
      {"--minutes 1 --jobs 257", "not \"257\""},
      {"--minutes 1 --jobs many", "not \"many\""},
      {"--minutes 1 --seed abc", "--seed: takes a whole number from 0 to 4294967295, not \"abc\""},
      {"--minutes 1 --seed 4294967296", "not \"4294967296\""},
      {"--minutes 1 --seed 4294967295 --runs 2", "--seed 4294967295 with --runs 2 would count past 4294967295"},
      {"--minutes 1 --csv {DIR}/missing/run.csv", "--csv: \""},
      {"--minutes 1 --svg {DIR}/blocker/run.svg", "cannot be written"},
      {"--minutes 1 --csv {DIR}/folder", "cannot be written"},
      {"--minutes 1 --ca-file {DIR}/absent.pem", "cannot be read"},
      {"--minutes 1 --log-limit 0", "--log-limit: takes a whole number from 1024 to 1073741824, not \"0\""},
      {"--minutes 1 --set EconomySettings0_opVar2=-6", "--set: the value of EconomySettings0_opVar2 is -6"},
      {"--minutes 1 --export-config {DIR}/blocker/tuned.json", "cannot be written"},
      {"--minutes 1 --frob 2", "factory-sim: unknown option --frob\n"},
      {"--minute 5", "factory-sim: unknown option --minute; did you mean --minutes?\n"},
      {"--minutes inf --polcy idle", "factory-sim: unknown option --polcy; did you mean --policy?\n"},
      {"--minutes 1 --seeds 3", "factory-sim: unknown option --seeds; did you mean --seed?\n"},
      {"--minutes 1 --compare - - --jsn", "factory-sim: unknown option --jsn; did you mean --json?\n"},
      {"stray", "The following argument was not expected: stray"},
      {"--minutes 1 --compare a.json", "--compare takes two remote-config documents, A and B, once"},
      {"--minutes 1 --compare a.json b.json --compare c.json d.json", "--compare takes two remote-config documents"},
      {"--minutes 1 --compare - - --remote-config {DIR}/rc.json", "--remote-config cannot be used with it"},
      {"--minutes 1 --compare - - --data {DIR}/d", "--data cannot be used with it"},
      {"--minutes 1 --runs 4 --shard 4/4",
       "--shard: takes I/N, slice I from 0 to N-1 of N slices, N from 1 to 1000, not \"4/4\""},
      {"--minutes 1 --runs 4 --shard 1/0", "not \"1/0\""},
      {"--minutes 1 --runs 4 --shard 1", "not \"1\""},
      {"--minutes 1 --runs 4 --shard -1/2", "not \"-1/2\""},
      {"--minutes 1 --runs 4 --shard 1/2x", "not \"1/2x\""},
      {"--minutes 1 --runs 4 --shard 0/1001", "not \"0/1001\""},
      {"--minutes 1 --runs 2 --shard 0/3", "--shard 0/3 cuts --runs 2 into more slices than there are seeds"},
      {"--minutes 1 --runs 2 --shard 0/2 --data {DIR}/d", "--shard cannot cut runs on --data"},
      {"--minutes 1 --runs 2 --shard 0/2 --compare - -", "--shard cannot cut --compare"},
      {"--minutes 1 --compare - - --emit-runs {DIR}/r.jsonl", "--emit-runs writes the runs of one configuration"},
      {"--minutes 1 --emit-runs {DIR}/blocker/r.jsonl", "cannot be written"},
      {"--merge", "--merge needs a value"},
      {"--merge {DIR}/absent.jsonl", "cannot be read"},
      {"--merge {DIR}/ca.pem --minutes 5",
       "--merge reports the runs of its files as they were played; --minutes cannot"},
      {"--merge {DIR}/ca.pem --bot idle", "--bot cannot be used with it"},
      {"--merge {DIR}/ca.pem --seed 3", "--seed cannot be used with it"},
      {"--merge {DIR}/ca.pem --runs 3", "--runs cannot be used with it"},
      {"--merge {DIR}/ca.pem --shard 0/1", "--shard cannot be used with it"},
      {"--merge {DIR}/ca.pem --emit-runs {DIR}/r.jsonl", "--emit-runs cannot be used with it"},
      {"--merge {DIR}/ca.pem --set EconomySettings0_opVar2=3", "--set cannot be used with it"},
      {"--merge {DIR}/ca.pem --remote-config {DIR}/rc.json", "--remote-config cannot be used with it"},
      {"--merge {DIR}/ca.pem --compare - -", "--compare cannot be used with it"},
  };
  ExpectAllRefused<SimArgs>(cases, dir, "factory-sim");
}

TEST_F(SimOptionsTest, TryingAnOutputFileNeitherEmptiesNorLeavesIt) {
  // Opening this file for plain writing would empty it, so its text shows whether the trial left
  // it alone.
  const std::string kept = dir.File("kept.csv", "an earlier run's curve\n");
  const auto r = ParseLine<SimArgs>("--minutes 1 --csv " + kept + " --svg {DIR}/new.svg", dir);
  ASSERT_TRUE(r.parsed.has_value()) << r.err;
  std::ifstream in(kept);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "an earlier run's curve\n");
  // This name was free before the parse, so a file found here would be a leftover of the trial.
  EXPECT_FALSE(fs::exists(dir.path / "new.svg"));
}

using Output = testsupport::CommandOutput;

// Runs a built executable; redirect says what becomes of the other stream.
Output Command(const std::string& exe, const std::string& args, const char* redirect) {
  return testsupport::RunCommand(testsupport::AppExe(exe) + " " + args + " " + redirect);
}

// The options a synopsis names, in its order: "--name" from "[--name VALUE]" and "--name VALUE".
std::vector<std::string> SynopsisOptions(const std::string& synopsis) {
  // A name ends at a space or a closing bracket: in "[--json]" it starts at 1 and ends at 7,
  // giving the six characters "--json". Searching on from at + 2 steps over the dashes just found.
  // If neither character follows, substr stops at the end of the text.
  std::vector<std::string> names;
  for (size_t at = synopsis.find("--"); at != std::string::npos; at = synopsis.find("--", at + 2)) {
    const size_t end = synopsis.find_first_of(" ]", at);
    names.push_back(synopsis.substr(at, end - at));
  }
  return names;
}

TEST(Executables, HelpGivesEveryOptionOfTheUsageALineWithItsDefault) {
  struct Case {
    const char* exe;
    const char* usage;
    const char* help;
  };
  for (const Case c :
       {Case{"factory", Options::Usage(), Options::Help()}, Case{"factory-sim", SimArgs::Usage(), SimArgs::Help()}}) {
    SCOPED_TRACE(c.exe);
    const Output out = Command(c.exe, "--help", "2>/dev/null");
    EXPECT_EQ(out.status, 0);
    EXPECT_EQ(out.text, c.help);
    // The short form has to print the same text.
    EXPECT_EQ(Command(c.exe, "-h", "2>/dev/null").text, c.help);
    // The code below cuts the usage off by its length, which is meaningful only if the help really
    // begins with it.
    ASSERT_EQ(out.text.rfind(c.usage, 0), 0u) << "the help starts with the usage";
    // Each option of the synopsis has exactly one line, which ends in its default.
    std::map<std::string, int> lines;
    // Reading starts after the synopsis, so the options named there are not counted as help lines.
    std::istringstream rest(out.text.substr(std::strlen(c.usage)));
    for (std::string line; std::getline(rest, line);) {
      // An option's line starts with two spaces and its dashes; headings and other text are
      // skipped.
      if (line.rfind("  --", 0) != 0) continue;
      // In "  --seed N" the first space after the indent is at 8, so the name is the 6 characters
      // from 2, "--seed".
      const std::string name = line.substr(2, line.find(' ', 2) - 2);
      ++lines[name];
      // " (required)" is 11 characters long. The size is tested first because subtracting 11 from
      // a shorter unsigned length would wrap round to a huge position.
      const bool required = line.size() > 11 && line.compare(line.size() - 11, 11, " (required)") == 0;
      EXPECT_TRUE(required || line.find(" (default: ") != std::string::npos) << line;
      // Together with the check above, this asks for the default to close the line, with no text
      // after it.
      EXPECT_EQ(line.back(), ')') << line;
    }
    // An option with no help line reads as 0 and fails. Reading it also adds it to the map, so the
    // size comparison that follows reports just the options the usage does not name. That
    // comparison needs the synopsis to name each option once.
    for (const std::string& name : SynopsisOptions(c.usage)) EXPECT_EQ(lines[name], 1) << name;
    EXPECT_EQ(lines.size(), SynopsisOptions(c.usage).size()) << "a help line for an option the usage leaves out";
  }
  const std::string help = Options::Help();
  const size_t at = help.find("  --headless");
  // Cuts out the one line for --headless, so the phrase about 60 s cannot be found in another
  // option's line.
  const std::string headless = help.substr(at, help.find('\n', at) - at);
  EXPECT_NE(headless.find("for 60 s unless --seconds"), std::string::npos) << headless;
  EXPECT_NE(std::string(SimArgs::Usage()).find("--minutes M [--bot STYLE]"), std::string::npos)
      << "--minutes is required";
}

// The README's usage blocks are the executables' synopses, with every option.
TEST(Readme, UsageBlocksAreTheSynopsesOfBothExecutables) {
  std::ifstream in(std::string(FACTORY_CONTENT_DIR) + "/../README.md");
  const std::string readme((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A README that could not be read stops the test here instead of being reported as lacking both
  // blocks.
  ASSERT_FALSE(readme.empty());
  for (const char* usage : {Options::Usage(), SimArgs::Usage()}) {
    // "usage: factory [..." with its continuation lines indented under the first option, less
    // the "usage: " the README leaves out.
    std::string block, line;
    // 7 is the length of "usage: ". The first line has already lost it at this point, so the loop
    // keeps that line whole and takes 7 characters of indent off each later one, which keeps them
    // aligned. A continuation line shorter than 7 characters would make substr throw.
    std::istringstream lines(std::string(usage).substr(7));
    while (std::getline(lines, line)) block += (block.empty() ? line : line.substr(7)) + "\n";
    // The fences on both sides are part of the search, so a block in the README with an extra line
    // before or after the synopsis does not match.
    EXPECT_NE(readme.find("```\n" + block + "```\n"), std::string::npos) << "the README lacks the block\n" << block;
  }
}

// One version for the build (project() in CMakeLists.txt): what --version prints is what the
// remote-config client tells servers.
TEST(Executables, VersionIsTheProgramAndTheBuildsVersionOnStdoutWithRcZero) {
  const std::string version = services::ClientIdentity::LoadOrCreate(nullptr).appVersion;
  // Ties the client's version to the build's; the loop then compares the printed one with the same
  // string, so all three have to agree.
  EXPECT_EQ(version, FACTORY_VERSION);
  for (const std::string exe : {"factory", "factory-sim"}) {
    SCOPED_TRACE(exe);
    const Output out = Command(exe, "--version", "2>/dev/null");
    EXPECT_EQ(out.status, 0);
    // The whole of stdout is compared, so nothing may follow the version line.
    EXPECT_EQ(out.text, exe + " " + version + "\n");
    EXPECT_EQ(Command(exe, "--version", "2>&1 >/dev/null").text, "") << "nothing on stderr";
  }
}

TEST(Executables, ABadOptionIsRcTwoWithTheReasonAndTheUsageOnStderrAndNothingOnStdout) {
  struct Case {
    const char* exe;
    const char* args;
    const char* reason;
  };
  for (const Case c :
       {Case{"factory", "--headless --seconds nan", "factory: --seconds: "},
        Case{"factory", "--headless --screenshot shot.jpg", "factory: --screenshot: "},
        Case{"factory", "--headles", "factory: unknown option --headles; did you mean --headless?\n"},
        Case{"factory-sim", "--minute 5", "factory-sim: unknown option --minute; did you mean --minutes?\n"},
        Case{"factory-sim", "--minutes 1 --bot idle --policy ads", "factory-sim: --bot idle and --policy ads"},
        Case{"factory", "--headless --scene Nope", "factory: --scene: "},
        Case{"factory", "--headless --set EconomySettings0_opVar2=-6", "factory: --set: the value of"},
        Case{"factory-sim", "--minutes 1 --set LevelSettings_vibrationOn=yes", "factory-sim: --set: "},
        Case{"factory-sim", "--minutes inf", "factory-sim: --minutes: "},
        Case{"factory-sim", "--minutes 1 --csv /nonexistent-folder/run.csv", "factory-sim: --csv: "}}) {
    SCOPED_TRACE(std::string(c.exe) + " " + c.args);
    // Command returns one stream, so each line is run twice, once for stdout and once for stderr.
    // Both runs are refused before any play begins.
    const Output out = Command(c.exe, c.args, "2>/dev/null");
    // 2 is kept for a bad command line; a data folder that cannot be used ends with 1.
    EXPECT_EQ(out.status, 2);
    EXPECT_EQ(out.text, "");
    const std::string err = Command(c.exe, c.args, "2>&1 >/dev/null").text;
    // The reason has to open the message, which is stricter than finding it somewhere in the text.
    EXPECT_EQ(err.rfind(c.reason, 0), 0u) << err;
    EXPECT_NE(err.find("usage: "), std::string::npos) << err;
  }
}

// Every file the run wrote in its data folder but the save stays under the limit, with at most
// one previous part of each.
void ExpectBounded(const fs::path& data, uintmax_t limit) {
  // The limit applies to each file, not to the folder: with 4096 a log and its previous part,
  // factory.log.1, may take 8192 bytes together.
  for (const auto& e : fs::directory_iterator(data)) {
    const std::string name = e.path().filename().string();
    // Matching the start of the name also leaves out the files SQLite keeps beside the save, such
    // as prefs.db-wal.
    if (name.rfind("prefs.db", 0) == 0) continue;
    SCOPED_TRACE(name);
    EXPECT_LE(e.file_size(), limit);
    // A name like factory.log.2 would mean that a second previous part was kept.
    EXPECT_EQ(name.find(".2"), std::string::npos);
  }
}

TEST(Executables, TheLogLimitKeepsTheLogAndEveryJsonLinesFileOfARunBounded) {
  TempDir dir;
  // The command lines below spell out the same 4096, so change them together.
  constexpr uintmax_t kLimit = 4096;
  const std::string data = (dir.path / "game").string();
  // Debug lines give ten minutes of play far more than 4 KB of log.
  const Output game =
      Command("factory", "--headless --autoplay --seconds 600 --log-level debug --log-limit 4096 --data " + data,
              "2>/dev/null");
  ASSERT_EQ(game.status, 0);
  ExpectBounded(data, kLimit);
  // The previous part proves that the limit was reached; without it the bound could hold simply
  // because little was written.
  EXPECT_TRUE(fs::exists(data + "/factory.log.1")) << "ten minutes of play with debug lines log more than 4 KB";
  EXPECT_TRUE(fs::exists(data + "/telemetry.jsonl.1"));

  // The simulator gets a folder of its own, so its files are not mixed with those the game left.
  const std::string simData = (dir.path / "sim").string();
  ASSERT_EQ(Command("factory-sim", "--minutes 10 --log-limit 4096 --data " + simData, "2>/dev/null").status, 0);
  ExpectBounded(simData, kLimit);
  EXPECT_TRUE(fs::exists(simData + "/analytics.jsonl.1"));
}

}  // namespace
