#include "app/Options.h"

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <tuple>

#include "app/CommandLine.h"
#include "app/OptionChecks.h"
#include "app/TuningOptions.h"
#include "game/control/AutoPlayPolicy.h"
#include "platform/engine/Log.h"

// The styles are listed by hand, so a new one has to be added here before --bot and the
// simulator's --policy accept it. The spelling comes from NameOf.
std::vector<std::string> BotNames() {
  std::vector<std::string> names;
  for (auto style : {AutoPlayPolicy::Style::Greedy, AutoPlayPolicy::Style::Tapper, AutoPlayPolicy::Style::Idle,
                     AutoPlayPolicy::Style::Ads})
    names.emplace_back(AutoPlayPolicy::NameOf(style));
  return names;
}

namespace {
// $VARIABLE/factory when it holds an absolute path (a relative one is ignored), else
// ~/UNDERHOME/factory.
std::string XdgFolder(const char* variable, const char* underHome) {
  if (const char* x = std::getenv(variable); x && x[0] == '/') return std::string(x) + "/factory";
  if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/" + underHome + "/factory";
  return "./factory-data";
}
}  // namespace

std::string DefaultDataDir() { return XdgFolder("XDG_DATA_HOME", ".local/share"); }
std::string DefaultLogDir() { return XdgFolder("XDG_STATE_HOME", ".local/state"); }

namespace {
std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.15g", value);
  return text;
}

}  // namespace

std::string BotChoices() {
  std::string text;
  for (const std::string& name : BotNames()) text += (text.empty() ? "" : "|") + name;
  return text;
}

namespace {
// The game's command line, declared once for parsing and for the usage and help texts.
struct GameCommandLine {
  GameCommandLine();
  Options o;
  std::string size, safeArea;  // read into o's figures once parsed
  CommandLine cli{"factory"};
  CLI::Option* bot = nullptr;
  CLI::Option* data = nullptr;
};

GameCommandLine::GameCommandLine() {
  using namespace option_check;
  o.dataDir = DefaultDataDir();
  const std::string fixedClock = Number(kFixedClockSeconds) + " s";
  cli.Flag("--headless", o.headless,
           "no window: the fixed clock as fast as the CPU goes, for " + fixedClock + " unless --seconds says");
  cli.Flag("--autoplay", o.autoplay, "a bot plays, in the --bot style");
  cli.Add("--seconds", o.seconds, "N", "stop after N s of game time, 0 < N <= " + Number(kMaxSeconds),
          fixedClock + " headless or offscreen; a window runs until closed")
      ->check(Duration(kMaxSeconds, "seconds"));
  data = cli.Add("--data", o.dataDir, "DIR", "the save and the .jsonl files, and factory.log too when given",
                 "$XDG_DATA_HOME/factory, else ~/.local/share/factory; the log in $XDG_STATE_HOME/factory");
  cli.Add("--remote-config", o.remoteConfig, "URL|FILE", "remote values from an http:// or https:// URL or a file",
          "none; the values kept from an earlier fetch");
  cli.Add("--ca-file", o.caFile, "FILE", "CA certificates (PEM) trusted for an https:// remote config",
          "the system's store")
      ->check(ReadableFile());
  cli.Add("--ads", o.ads, "FILE", "the simulated ad network's configuration", "ads/network.json in the content");
  cli.Add("--screenshot", o.screenshot, "FILE.png",
          "render offscreen, no display needed, and write the last frame as a PNG", "none")
      ->check(PngName())
      ->check(WritableFile());
  cli.Add("--scene", o.scene, "NAME", "start in MainScene (the game) or AlterScene (a simpler floor)", "the boot scene")
      ->check(OneOf({"MainScene", "AlterScene"}));
  cli.Add("--size", size, "WxH",
          "window or picture size, each side " + std::to_string(kMinSide) + " to " + std::to_string(kMaxSide),
          std::to_string(o.width) + "x" + std::to_string(o.height))
      ->check(Size(kMinSide, kMaxSide));
  cli.Add("--safe-area", safeArea, "NOTCH,CORNER",
          "keep widgets off a notch and rounded corners, in pixels, each 0 to " + std::to_string(kMaxInset), "0,0")
      ->check(Pair(0, kMaxInset));
  cli.Add("--layout-report", o.layoutReport, "FILE.json", "with --screenshot: write the widget and scene rectangles",
          "none")
      ->check(WritableFile());
  cli.Add("--audio-out", o.audioOut, "FILE.wav",
          "write the run's sound to a WAV file instead of a device, as long as the run's clock ran", "none")
      ->check(WavName())
      ->check(WritableFile());
  cli.Flag("--mute", o.mute, "play no sound, whatever the mute button says; an --audio-out file is silent");
  cli.Add("--seed", o.seed, "S", "the bot's seed, 0 to 4294967295", std::to_string(o.seed))
      ->check(WholeNumber(0, std::numeric_limits<unsigned>::max()));
  bot = cli.Add("--bot", o.bot, "STYLE", "the bot: " + BotChoices() + "; implies --autoplay", o.bot)
            ->check(OneOf(BotNames()));
  cli.Add("--log-limit", o.logLimit, "BYTES",
          "each log and .jsonl file moves aside to NAME.1 at this size, " + std::to_string(kMinLogLimit) + " to " +
              std::to_string(kMaxLogLimit),
          std::to_string(o.logLimit))
      ->check(WholeNumber(kMinLogLimit, kMaxLogLimit));
  cli.Flag("--verbose", o.verbose, "every logged line on stderr too, not only warnings and errors; debug lines logged");
  cli.Add("--log-level", o.logLevel, "LEVEL", "the least level logged: debug, info, warn or error",
          "info, or debug with --verbose")
      ->check(OneOf(engine::Log::LevelNames()));
  cli.Flag("--refetch", o.refetch, "fetch the remote config now, even within 30 minutes of the last fetch");
  AddTuningOptions(cli, o);
  cli.Flag("--panel", o.panel, "open the tuning panel (F1) at start");
  cli.Add("--content", o.contentDir, "DIR", "the game's content folder",
          "../share/factory beside the executable when installed, else the source tree's content/");
  cli.Version("factory " FACTORY_VERSION);
}
}  // namespace

const char* Options::Usage() {
  static const std::string text = GameCommandLine().cli.Usage();
  return text.c_str();
}

const char* Options::Help() {
  static const std::string text = GameCommandLine().cli.Help();
  return text.c_str();
}

std::optional<Options> Options::Parse(int argc, char** argv) {
  GameCommandLine line;
  if (!line.cli.Parse(argc, argv)) return std::nullopt;
  Options o = line.o;
  if (const auto wh = option_check::ParseSize(line.size)) std::tie(o.width, o.height) = *wh;
  if (const auto nc = option_check::ParsePair(line.safeArea)) std::tie(o.notch, o.cornerRadius) = *nc;
  if (line.bot->count() > 0) o.autoplay = true;
  // A folder given for the run keeps all of it, the log included: one folder to look in or remove.
  o.logDir = line.data->count() > 0 ? o.dataDir : DefaultLogDir();
  return o;
}
