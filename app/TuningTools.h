// What the tuning panel does through the game executable: tuned economy values reach the running
// factory, Export writes the document, and Forecast plays factory-sim for 60 game minutes from a
// copy of the current save in a background process while the game keeps running.
#pragma once

#include <sys/types.h>

#include <string>

#include "app/Options.h"
#include "platform/engine/PreferenceStore.h"

#ifdef FACTORY_DESKTOP_BACKEND
#include "platform/desktop/TuningPanel.h"

class GameTuningActions : public desktop::TuningActions {
 public:
  // save: the store the forecast copies. simulator: the factory-sim to run; empty: the one next
  // to this executable.
  GameTuningActions(const Options& options, engine::PreferenceStore& save, std::string simulator = {});
  // Stops a forecast still running and removes its folder.
  ~GameTuningActions() override;
  GameTuningActions(const GameTuningActions&) = delete;
  GameTuningActions& operator=(const GameTuningActions&) = delete;

  void Changed(engine::SettingsAsset& group) override;
  bool Export(std::string& message) override;
  void StartForecast() override;
  bool ForecastRunning() override;
  std::string ForecastText() override { return forecastText_; }

  // Where Export writes: --export-config, else tuned-config.json in the data folder.
  std::string ExportPath() const;

 private:
  void Finish(int status);

  const Options& options_;
  engine::PreferenceStore& save_;
  std::string simulator_;
  pid_t child_ = -1;
  std::string folder_;  // the forecast's copy of the save and its report
  std::string forecastText_;
};
#endif

// The forecast's lines from a factory-sim --json report: the factories and tiers reached after
// its start, by minute ("factory 3 at minute 41.5"), or that none were reached.
std::string ForecastFromReport(const std::string& reportJson);
