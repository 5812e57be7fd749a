#include "app/TuningOptions.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <thread>

#include "app/CommandLine.h"
#include "app/OptionChecks.h"
#include "app/Options.h"
#include "framework/ads/BannerSettings.h"
#include "framework/ads/InterstitialSettings.h"
#include "game/control/LevelSettings.h"
#include "game/factory/EconomySettings.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Tuning.h"

// KEY=VALUE at its first '='; false when there is none or the key is empty.
bool SplitSet(const std::string& text, std::string& key, std::string& value) {
  // The value may itself hold '=' or be empty: "a=b=c" gives "a" and "b=c", and "a=" gives an
  // empty value.
  const size_t eq = text.find('=');
  if (eq == std::string::npos || eq == 0) return false;
  key = text.substr(0, eq);
  value = text.substr(eq + 1);
  // A remote value may write a flag capitalised; so may a designer.
  if (value == "True" || value == "False") value = value == "True" ? "true" : "false";
  return true;
}

namespace {
CLI::Validator TunableValue() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        // CLI11 takes an empty return as valid and other text as the error.
        std::string key, value, why;
        if (!SplitSet(text, key, value)) return text + " is not KEY=VALUE";
        TrackTunableGroups();
        if (!engine::Tuning::Instance().Check(key, value, why)) return why;
        return "";
      },
      "KEY=VALUE");
}
}  // namespace

void AddTuningOptions(CommandLine& cli, Options& options) {
  cli.Repeated("--set", options.sets, "KEY=VALUE",
               "a settings value, KEY as remote values name it, VALUE a JSON literal: EconomySettings1_opVar2=40",
               "none")
      ->check(TunableValue());
  cli.Add("--export-config", options.exportConfig, "FILE",
          "at the end, write the values that differ from the content as a remote-config document", "none")
      ->check(option_check::WritableFile());
}

void TrackTunableGroups() {
  auto& model = engine::Tuning::Instance();
  model.Track(engine::Assets::Get<LevelSettings>("LevelSettings"));
  // One economy group a factory, named by its number, as many as the content has.
  for (int i = 0; i < kMaxFactories; ++i) {
    const std::string group = "EconomySettings" + std::to_string(i);
    if (!engine::Resources::Exists("settings/" + group + ".json")) break;
    model.Track(engine::Assets::Get<EconomySettings>(group));
  }
  // The interstitial pacing plays as authored: nothing loads its group from remote values, so a
  // value tuned here lasts for the run and no exported document can carry it.
  model.Track(engine::Assets::Get<Velmora::Ads::InterstitialSettings>("InterstitialSettings"),
              engine::RemoteReading::NotRead);
  model.Track(engine::Assets::Get<Velmora::Ads::BannerSettings>("BannerSettings"));
}

void StartTuning(const std::vector<std::string>& sets) {
  engine::Tuning::Clear();
  TrackTunableGroups();
  for (const std::string& text : sets) {
    // A failed split leaves why empty, which selects the fallback text below.
    std::string key, value, why;
    if (!SplitSet(text, key, value) || !engine::Tuning::Instance().Set(key, value, why))
      throw std::runtime_error("--set " + text + ": " + (why.empty() ? "is not KEY=VALUE" : why));
  }
}

bool WriteExportedConfig(const std::string& path, std::string& why) {
  // Runs on threads of one process each write theirs: the thread tells their parts apart.
  const std::string temp = path + ".part" + std::to_string(::getpid()) + "-" +
                           std::to_string(std::hash<std::thread::id>{}(std::this_thread::get_id()));
  std::error_code error;
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << engine::Tuning::Instance().Export();
    if (!out.flush()) {
      std::filesystem::remove(temp, error);
      return why = "cannot write " + path, false;
    }
  }
  std::filesystem::rename(temp, path, error);
  if (!error) return true;
  why = "cannot write " + path + " (" + error.message() + ")";
  std::filesystem::remove(temp, error);
  return false;
}
