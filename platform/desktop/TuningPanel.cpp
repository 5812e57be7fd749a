#include "platform/desktop/TuningPanel.h"

#include <SDL2/SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>

#include "platform/engine/Tuning.h"

namespace desktop {
namespace {
constexpr float kWidestPanel = 460;  // points; a portrait screen gets its own width less a margin
constexpr float kMargin = 8;

ImVec4 SourceColour(engine::ValueSource source) {
  switch (source) {
    case engine::ValueSource::Authored: return {0.7f, 0.7f, 0.7f, 1};
    case engine::ValueSource::Remote: return {0.4f, 0.7f, 1, 1};
    case engine::ValueSource::Kept: return {0.9f, 0.7f, 0.3f, 1};
    case engine::ValueSource::Tuned: return {0.4f, 0.9f, 0.4f, 1};
  }
  return {1, 1, 1, 1};
}

bool IsMouse(const SDL_Event& e) {
  return e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP || e.type == SDL_MOUSEWHEEL ||
         e.type == SDL_MOUSEMOTION;
}
bool IsKeyboard(const SDL_Event& e) { return e.type == SDL_KEYDOWN || e.type == SDL_KEYUP || e.type == SDL_TEXTINPUT; }
}  // namespace

TuningPanel::TuningPanel(DesktopHost& window, engine::Tuning& model, TuningActions* actions, bool open)
    : model_(model), actions_(actions), open_(open) {
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // nothing written next to the game
  ImGui::StyleColorsDark();
  ImGui_ImplSDL2_InitForOpenGL(window.sdlWindow(), window.glContext());
  ImGui_ImplOpenGL3_Init("#version 330");
}

TuningPanel::~TuningPanel() {
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
}

bool TuningPanel::TakeEvent(const SDL_Event& event) {
  if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_F1 && !event.key.repeat) {
    open_ = !open_;
    return true;
  }
  if (!open_) return false;
  ImGui_ImplSDL2_ProcessEvent(&event);
  const ImGuiIO& io = ImGui::GetIO();
  // A click on the panel as last drawn, and keys while a field is being typed into, are its own;
  // the rest goes to the game.
  if (IsMouse(event)) return io.WantCaptureMouse || Covers(event);
  return IsKeyboard(event) && io.WantCaptureKeyboard;
}

bool TuningPanel::Covers(const SDL_Event& event) const {
  if (event.type != SDL_MOUSEBUTTONDOWN && event.type != SDL_MOUSEBUTTONUP) return false;
  const float x = static_cast<float>(event.button.x), y = static_cast<float>(event.button.y);
  return x >= area_[0] && y >= area_[1] && x < area_[2] && y < area_[3];
}

void TuningPanel::Draw(int width, int height) {
  if (!open_) return;
  // The first frame only measures (the scroll bar needs the content's height), so that a single
  // drawn frame, a screenshot's, already shows the panel as it stays.
  if (!measured_) {
    measured_ = true;
    BuildFrame();
    ImGui::EndFrame();
  }
  BuildFrame();
  ImGui::Render();
  (void)width;
  (void)height;
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void TuningPanel::BuildFrame() {
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGuiIO& io = ImGui::GetIO();
  const ImVec2 display = io.DisplaySize;
  // The text grows with the screen's short side, so that a phone-sized window stays readable.
  const float scale = std::max(1.0f, std::min(display.x, display.y) / 600.0f);
  io.FontGlobalScale = scale;
  ImGui::NewFrame();
  const float w = std::min(kWidestPanel * scale, display.x - 2 * kMargin);
  ImGui::SetNextWindowPos({kMargin, kMargin}, ImGuiCond_Always);
  // On a portrait screen the panel leaves the lower part, where the purchase buttons are, to the game.
  const float h = (display.y > display.x ? 0.6f * display.y : display.y) - 2 * kMargin;
  ImGui::SetNextWindowSize({std::max(w, 120.0f), std::max(h, 120.0f)}, ImGuiCond_Always);
  ImGui::SetNextWindowBgAlpha(0.88f);
  const bool shown = ImGui::Begin("Tuning (F1)", &open_,
                                  ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse);
  const ImVec2 at = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
  area_ = {at.x, at.y, at.x + size.x, at.y + size.y};
  if (shown) DrawContents();
  ImGui::End();
}

void TuningPanel::DrawContents() {
  if (actions_) {
    const bool running = actions_->ForecastRunning();
    if (running) ImGui::BeginDisabled();
    if (ImGui::Button("Forecast")) actions_->StartForecast();
    if (running) ImGui::EndDisabled();
    ImGui::SameLine();
    if (ImGui::Button("Export")) actions_->Export(exportMessage_);
    if (!exportMessage_.empty()) ImGui::TextWrapped("%s", exportMessage_.c_str());
    if (running) ImGui::TextDisabled("Forecast: 60 game minutes running in the background...");
    if (const std::string text = actions_->ForecastText(); !text.empty()) ImGui::TextWrapped("%s", text.c_str());
    ImGui::Separator();
  }
  for (engine::SettingsAsset* group : model_.groups()) DrawGroup(*group);
}

void TuningPanel::DrawGroup(engine::SettingsAsset& group) {
  const std::vector<engine::TunableField> fields = model_.FieldsOf(group);
  const auto tuned =
      std::count_if(fields.begin(), fields.end(), [](const auto& f) { return f.source == engine::ValueSource::Tuned; });
  const std::string title = group.name + (tuned ? " (" + std::to_string(tuned) + " tuned)" : "") + "###" + group.name;
  // The first group and those with tuned values start open; the rest wait for a click.
  if (tuned || &group == model_.groups().front()) ImGui::SetNextItemOpen(true, ImGuiCond_FirstUseEver);
  if (!ImGui::CollapsingHeader(title.c_str())) return;
  ImGui::PushID(group.name.c_str());
  // Export would drop these values without a word: say so where they are typed.
  if (!model_.ReadRemotely(group))
    ImGui::TextWrapped(
        "Remote values never reach this group: a value tuned here lasts for this run, and Export leaves it out.");
  if (tuned) {
    if (ImGui::SmallButton("Reset group")) {
      model_.ResetGroup(group.name);
      for (const auto& f : fields) edits_.erase(f.key), refused_.erase(f.key);
      if (actions_) actions_->Changed(group);
    }
  }
  for (const engine::TunableField& f : fields) {
    ImGui::PushID(f.key.c_str());
    ImGui::TextUnformatted(f.field.c_str());
    ImGui::SameLine();
    ImGui::TextColored(SourceColour(f.source), "%s", engine::SourceName(f.source));
    if (f.source == engine::ValueSource::Tuned) {
      ImGui::SameLine();
      if (ImGui::SmallButton("Reset")) {
        model_.Reset(f.key);
        edits_.erase(f.key);
        refused_.erase(f.key);
        if (actions_) actions_->Changed(group);
      }
    }
    if (f.value.is_boolean()) {
      bool on = f.value.get<bool>();
      if (ImGui::Checkbox("##value", &on)) Apply(group, f.key, on ? "true" : "false");
    } else {
      auto it = edits_.find(f.key);
      std::string text = it != edits_.end() ? it->second : f.value.dump();
      ImGui::SetNextItemWidth(-1);
      const bool entered = ImGui::InputText("##value", &text, ImGuiInputTextFlags_EnterReturnsTrue);
      if (ImGui::IsItemActive() || it != edits_.end()) edits_[f.key] = text;
      // Enter, or leaving the field, applies what was typed; leaving it untouched shows the value again.
      if (entered || ImGui::IsItemDeactivatedAfterEdit())
        Apply(group, f.key, text);
      else if (ImGui::IsItemDeactivated() && !refused_.count(f.key))
        edits_.erase(f.key);
    }
    if (const auto r = refused_.find(f.key); r != refused_.end())
      ImGui::TextColored({1, 0.45f, 0.4f, 1}, "Refused: %s", r->second.c_str());
    ImGui::PopID();
  }
  ImGui::PopID();
}

void TuningPanel::Apply(engine::SettingsAsset& group, const std::string& key, const std::string& text) {
  std::string why;
  if (!model_.Set(key, text, why)) {
    refused_[key] = why;
    return;  // the typed text stays, so that it can be mended
  }
  refused_.erase(key);
  edits_.erase(key);
  if (actions_) actions_->Changed(group);
}

}  // namespace desktop
