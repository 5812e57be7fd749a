/*
 * Turns tuning-panel requests into effects on the running game, an exported document and a
 * forecast played by a child process. A forecast copies the committed save into a temporary
 * folder, spawns the simulator there with the differing tuning values, and returns at once. The
 * caller then polls ForecastRunning, which reaps the finished child and has its report turned into
 * text. The child's pid and the folder are the state these steps share: a positive pid means a
 * child not yet reaped, a non-empty folder means files still to remove.
 */
#include "app/TuningTools.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "app/TuningOptions.h"
#include "game/factory/EconomyManager.h"
#include "game/factory/EconomySettings.h"
#include "platform/engine.h"
#include "platform/engine/Tuning.h"

extern char** environ;

namespace {
constexpr int kForecastMinutes = 60;

// A figure of the report: a plain number, or a spread whose median stands for it.
std::optional<double> Minute(const engine::Json& j) {
  if (j.is_number()) return j.get<double>();
  if (j.is_object() && j.contains("median") && j["median"].is_number()) return j["median"].get<double>();
  return std::nullopt;
}

std::string OneDecimal(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", v);
  return text;
}
}  // namespace

// Parsing is told not to throw, so malformed or empty text gives a value that is no object and
// ends in the failure line.
std::string ForecastFromReport(const std::string& reportJson) {
  const engine::Json report = engine::Json::parse(reportJson, nullptr, false);
  if (!report.is_object()) return "Forecast failed: factory-sim gave no report";
  std::string lines;
  // Minute 0 is what the save already has.
  auto list = [&lines, &report](const char* member, const std::string& prefix, bool lower) {
    if (!report.contains(member) || !report[member].is_object()) return;
    for (auto it = report[member].begin(); it != report[member].end(); ++it) {
      const auto m = Minute(it.value());
      // Entries without a usable number are skipped along with those at minute 0.
      if (!m || *m <= 0) continue;
      std::string name = it.key();
      // Cuts the seven letters of "factory" and puts a space in: "factory3" at 41.52 becomes
      // "factory 3 at minute 41.5".
      if (lower && name.rfind("factory", 0) == 0) name = "factory " + name.substr(7);
      lines += prefix + name + " at minute " + OneDecimal(*m) + "\n";
    }
  };
  list("unlockMinutes", "", true);
  list("firstTierMinutes", "first ", false);
  const std::string minutes = std::to_string(kForecastMinutes);
  if (lines.empty()) return "Forecast: no new factory or tier within " + minutes + " game minutes";
  return "Forecast (" + minutes + " game minutes from now):\n" + lines;
}

#ifdef FACTORY_DESKTOP_BACKEND
// Both references are kept, so options and save must outlive this object.
GameTuningActions::GameTuningActions(const Options& options, engine::PreferenceStore& save, std::string simulator)
    : options_(options), save_(save), simulator_(std::move(simulator)) {
  std::error_code error;
  if (simulator_.empty())
    simulator_ = (std::filesystem::read_symlink("/proc/self/exe", error).parent_path() / "factory-sim").string();
}

GameTuningActions::~GameTuningActions() {
  // The wait follows the signal so that the child is gone, and no zombie left, before its folder
  // is deleted.
  if (child_ > 0) {
    ::kill(child_, SIGTERM);
    ::waitpid(child_, nullptr, 0);
  }
  std::error_code error;
  if (!folder_.empty()) std::filesystem::remove_all(folder_, error);
}

// A change to the group of a factory that is not open needs no copying here.
void GameTuningActions::Changed(engine::SettingsAsset& group) {
  // The open factory works from its own copy of its economy group.
  if (auto* economy = engine::FindObjectOfType<EconomyManager>())
    if (economy->economySettings && economy->economySettings->name == group.name) economy->Recopy();
}

std::string GameTuningActions::ExportPath() const {
  return options_.exportConfig.empty() ? options_.dataDir + "/tuned-config.json" : options_.exportConfig;
}

bool GameTuningActions::Export(std::string& message) {
  const std::string path = ExportPath();
  std::string why;
  if (!WriteExportedConfig(path, why)) return message = "Export failed: " + why, false;
  message = "Exported to " + path;
  std::string left;
  // These values do act in this run, so the message names them rather than letting the document
  // seem complete.
  for (const engine::TunableField& f : engine::Tuning::Instance().Differing())
    if (!f.readRemotely) left += (left.empty() ? "" : ", ") + f.key;
  if (!left.empty()) message += "; left out, as remote values never reach them: " + left;
  return true;
}

void GameTuningActions::StartForecast() {
  namespace fs = std::filesystem;
  // One forecast at a time: a request during a run is ignored.
  if (child_ > 0) return;
  std::error_code error;
  // A failed spawn leaves its folder behind; it goes here or in the destructor.
  if (!folder_.empty()) fs::remove_all(folder_, error);
  std::string pattern = (fs::temp_directory_path(error) / "factory-forecast-XXXXXX").string();
  // mkdtemp replaces the six X characters in place, so pattern then holds the real path.
  if (!::mkdtemp(pattern.data())) {
    forecastText_ = "Forecast failed: no folder for the save's copy";
    return;
  }
  folder_ = pattern;
  // The save as the last frame committed it.
  if (std::string why; !save_.CopyCommittedTo(folder_ + "/prefs.db", why)) {
    forecastText_ = "Forecast failed: the save cannot be copied (" + why + ")";
    fs::remove_all(folder_, error);
    folder_.clear();
    return;
  }
  const std::string& sim = simulator_;
  std::vector<std::string> args = {sim,      "--minutes", std::to_string(kForecastMinutes), "--data", folder_, "--json",
                                   "--jobs", "1"};
  // Every value that differs from the content, those no remote value reaches too, so the forecast
  // plays what this run plays.
  for (const engine::TunableField& f : engine::Tuning::Instance().Differing()) {
    args.emplace_back("--set");
    // dump() writes the JSON literal that --set expects, so a string value keeps its quotes.
    args.push_back(f.key + "=" + f.value.dump());
  }
  std::vector<char*> argv;
  // These pointers go into the strings of args, which must not grow or change until the spawn has
  // returned.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, (folder_ + "/report.json").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&files, STDERR_FILENO, (folder_ + "/errors.txt").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // The result is an error number, 0 for success, and the path is used as given, without a PATH
  // search.
  const int rc = posix_spawn(&child_, sim.c_str(), &files, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  if (rc != 0) {
    child_ = -1;
    forecastText_ = "Forecast failed: " + sim + " could not be started";
    return;
  }
  // Drops the previous forecast's text while the new one runs.
  forecastText_.clear();
  engine::Log::Write("Forecast started: factory-sim for " + std::to_string(kForecastMinutes) +
                     " game minutes from a copy of the save");
}

bool GameTuningActions::ForecastRunning() {
  if (child_ <= 0) return false;
  int status = 0;
  // With WNOHANG the call returns 0 at once while the child still runs, so polling never blocks
  // the game.
  if (::waitpid(child_, &status, WNOHANG) != child_) return true;
  // The pid is reaped and may be reused by the system, so it is forgotten before anything could
  // signal it.
  child_ = -1;
  Finish(status);
  return false;
}

void GameTuningActions::Finish(int status) {
  auto read = [this](const char* name) {
    std::ifstream in(folder_ + "/" + name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  // A child ended by a signal has no exit code and counts as failed, like one with a nonzero code.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
    forecastText_ = ForecastFromReport(read("report.json"));
  } else {
    std::string err = read("errors.txt");
    // Only the first line of the errors is kept for the panel.
    if (const size_t nl = err.find('\n'); nl != std::string::npos) err.resize(nl);
    forecastText_ = "Forecast failed: " + (err.empty() ? std::string("factory-sim stopped") : err);
  }
  std::error_code error;
  // Both files have been read into the text by now, so the folder can go.
  std::filesystem::remove_all(folder_, error);
  folder_.clear();
}
#endif
