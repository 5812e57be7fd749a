#include "app/Options.h"

#include <cstdlib>
#include <limits>
#include <tuple>

#include "app/OptionChecks.h"
#include "app/TuningOptions.h"
#include "game/control/AutoPlayPolicy.h"

const char* Options::Usage() {
  return "usage: factory [--headless] [--autoplay] [--seconds N] [--data DIR] [--remote-config URL|FILE]\n"
         "               [--ca-file FILE] [--ads FILE] [--screenshot FILE.png] [--scene MainScene|AlterScene]\n"
         "               [--size WxH] [--safe-area NOTCH,CORNER] [--layout-report FILE.json] [--seed S]\n"
         "               [--bot greedy|tapper|idle|ads] [--log-limit BYTES]\n"
         "               [--refetch] [--set KEY=VALUE]... [--export-config FILE] [--panel]\n"
         "               [--content DIR] [--version]\n"
         "  --seconds N        stop after N seconds of game time, 0 < N <= 864000 (ten days)\n"
         "  --ca-file FILE     CA certificates (PEM) trusted for an https:// remote config\n"
         "  --size WxH         window or picture size, each side 64 to 8192 (default 1280x720)\n"
         "  --safe-area N,C    keep widgets off a notch N pixels deep (top edge upright, left edge\n"
         "                     turned) and corners rounded by C pixels, each 0 to 1024\n"
         "  --layout-report F  with --screenshot: write the frame's widget and scene rectangles as JSON\n"
         "  --seed S           the bot's seed, 0 to 4294967295 (default 1)\n"
         "  --log-limit BYTES  factory.log and each .jsonl file move aside to NAME.1 at this size,\n"
         "                     1024 to 1073741824 (default 1048576)\n"
         "  --refetch          fetch the remote config in this run even if the last fetch was less\n"
         "                     than the minimum interval (30 minutes) ago\n"
         "  --set KEY=VALUE    a settings value for this run, KEY as the remote config names it\n"
         "                     (EconomySettings1_opVar2=40), VALUE a JSON literal; repeatable\n"
         "  --export-config FILE  at the end, write every value that differs from the content as a\n"
         "                     remote-config document\n"
         "  --panel            open the tuning panel (F1) at start\n"
         "  --content DIR      the game's content folder (default: ../share/factory beside the\n"
         "                     executable when installed, else the source tree's content/)\n"
         "  --version          print the version and end\n";
}

std::vector<std::string> BotNames() {
  std::vector<std::string> names;
  for (auto style : {AutoPlayPolicy::Style::Greedy, AutoPlayPolicy::Style::Tapper, AutoPlayPolicy::Style::Idle,
                     AutoPlayPolicy::Style::Ads})
    names.emplace_back(AutoPlayPolicy::NameOf(style));
  return names;
}

std::string DefaultDataDir() {
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/factory";
  if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/factory";
  return "./factory-data";
}

namespace {
// How this run reads the remote config, beside where from.
void AddRemoteFetchOptions(CLI::App& app, Options& o) { app.add_flag("--refetch", o.refetch); }
}  // namespace

std::optional<Options> Options::Parse(int argc, char** argv) {
  using namespace option_check;
  Options o;
  o.dataDir = DefaultDataDir();
  std::string size;
  CLI::App app;
  // As before, an option given twice takes its last value.
  app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  app.add_flag("--headless", o.headless);
  app.add_flag("--autoplay", o.autoplay);
  app.add_option("--seconds", o.seconds)->check(Duration(kMaxSeconds, "seconds"));
  app.add_option("--data", o.dataDir);
  app.add_option("--remote-config", o.remoteConfig);
  app.add_option("--ca-file", o.caFile)->check(ReadableFile());
  app.add_option("--ads", o.ads);
  app.add_option("--screenshot", o.screenshot)->check(WritableFile());
  app.add_option("--scene", o.scene)->check(OneOf({"MainScene", "AlterScene"}));
  app.add_option("--size", size)->check(Size(kMinSide, kMaxSide));
  std::string safeArea;
  app.add_option("--safe-area", safeArea)->check(Pair(0, kMaxInset));
  app.add_option("--layout-report", o.layoutReport)->check(WritableFile());
  app.add_option("--seed", o.seed)->check(WholeNumber(0, std::numeric_limits<unsigned>::max()));
  auto* bot = app.add_option("--bot", o.bot)->check(OneOf(BotNames()));
  app.add_option("--log-limit", o.logLimit)->check(WholeNumber(kMinLogLimit, kMaxLogLimit));
  AddRemoteFetchOptions(app, o);
  AddTuningOptions(app, o);
  AddPanelOption(app, o);
  app.add_option("--content", o.contentDir);
  app.set_version_flag("--version", "factory " FACTORY_VERSION);
  if (!option_check::Parse(app, argc, argv, "factory", Usage())) return std::nullopt;
  if (const auto wh = ParseSize(size)) std::tie(o.width, o.height) = *wh;
  if (const auto nc = ParsePair(safeArea)) std::tie(o.notch, o.cornerRadius) = *nc;
  if (bot->count() > 0) o.autoplay = true;
  return o;
}
