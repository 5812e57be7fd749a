// The tuning panel over the game in the window: every settings group of the tuning model with its
// fields, each field's value and where it came from. Editing a field applies it at once, checked
// as a remote value is (a refused value shows its reason); a field or a whole group can be reset;
// "Forecast" and "Export" hand over to the actions the executable gives. F1 opens and closes it.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>

#include "platform/desktop/DesktopHost.h"

namespace engine {
class SettingsAsset;
class Tuning;
}  // namespace engine

namespace desktop {

// What the panel asks of the executable around it.
class TuningActions {
 public:
  virtual ~TuningActions() = default;
  // A value of group was set or reset: the game takes it up where it copied the group.
  virtual void Changed(engine::SettingsAsset& group) = 0;
  // Writes the export document; message says where it went or why it did not.
  virtual bool Export(std::string& message) = 0;
  // Starts a forecast in the background unless one is running; ForecastText follows it.
  virtual void StartForecast() = 0;
  virtual bool ForecastRunning() = 0;
  // What to show of the last forecast: its results, or why there are none (empty before the first).
  virtual std::string ForecastText() = 0;
};

class TuningPanel : public WindowOverlay {
 public:
  // Draws with Dear ImGui into window's GL context; actions may be null (no Forecast, no Export).
  TuningPanel(DesktopHost& window, engine::Tuning& model, TuningActions* actions, bool open);
  ~TuningPanel() override;
  TuningPanel(const TuningPanel&) = delete;
  TuningPanel& operator=(const TuningPanel&) = delete;

  bool TakeEvent(const SDL_Event& event) override;
  void Draw(int width, int height) override;

  bool open() const { return open_; }
  void SetOpen(bool open) { open_ = open; }

 private:
  void BuildFrame();
  // Whether a mouse press lands on the panel as it was last drawn, in window coordinates.
  bool Covers(const SDL_Event& event) const;
  void DrawContents();
  void DrawGroup(engine::SettingsAsset& group);
  void Apply(engine::SettingsAsset& group, const std::string& key, const std::string& text);

  engine::Tuning& model_;
  TuningActions* actions_;
  bool open_;
  std::map<std::string, std::string> edits_;    // key to the text being typed
  std::map<std::string, std::string> refused_;  // key to why its last edit was refused
  std::string exportMessage_;
  bool measured_ = false;
  std::array<float, 4> area_{0, 0, 0, 0};  // left, top, right, bottom, as last drawn
};

}  // namespace desktop
