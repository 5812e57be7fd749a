// A warning line at the bottom of the screen, just above the banner, while the game's progress is
// not being saved (a read-only data folder, a full disk), so that a player does not trust a run
// that will be lost.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ui.h"

namespace engine {
class GameObject;
class Text;
class World;
}  // namespace engine

namespace services {

class SaveNotice : public engine::ComponentOf<SaveNotice> {
 public:
  static constexpr const char* kText = "Progress is not being saved";
  // Over the game and its modal screens; under the ad overlay, so that an open ad covers it like
  // the rest of the game.
  static constexpr int kSortingOrder = engine::Canvas::kNotice;
  // Real seconds saving must have been unavailable before the line shows: a commit that fails
  // once (another process held the file a moment) is retried by the next frame and not worth a word.
  static constexpr double kShowAfterSeconds = 2;

  // Creates the notice on a persistent object of world; it watches world's preference store.
  static SaveNotice& Create(engine::World& world);

  void Awake() override;
  // Shows the line once saving has been unavailable for kShowAfterSeconds, hides it when saving works.
  void Update() override;
  void VisitRefs(engine::CloneMap& map) override;

  // The line's object: active while the notice shows.
  engine::GameObject* line() const { return line_; }
  bool shown() const;

 private:
  engine::GameObject* line_ = nullptr;
  double unavailableSince_ = -1;  // real time saving was first seen unavailable; < 0 while it works
};

}  // namespace services
