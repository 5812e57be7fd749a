// Scenes are built by C++ builders from content data. Loading replaces the current scene at the
// end of the frame: every object not kept by DontDestroyOnLoad goes, the unloaded notification
// carries the old scene's build index and name, then the new scene is built.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class World;

class SceneManager {
 public:
  using Builder = std::function<void()>;
  using UnloadedListener = std::function<void(int buildIndex, const std::string& name)>;

  explicit SceneManager(World& world) : world_(world) {}

  // Registers the scene with this build index and name.
  void Register(int buildIndex, std::string name, Builder builder);
  bool Has(const std::string& name) const;

  // Asks for a load at the end of this frame. An unknown scene is logged and ignored.
  void LoadScene(int buildIndex);
  void LoadScene(const std::string& name);
  // Loads right away (start-up, tests). Not from an Awake or OnEnable: the caller would be freed
  // while the engine still holds it; LoadScene is the call for game code.
  void LoadSceneNow(int buildIndex);
  void LoadSceneNow(const std::string& name);

  int activeBuildIndex() const { return activeIndex_; }
  const std::string& activeName() const { return activeName_; }

  // Returns an id for RemoveUnloadedListener.
  int AddUnloadedListener(UnloadedListener listener);
  void RemoveUnloadedListener(int id);

  // Called by the frame loop after destruction.
  void ApplyPendingLoad();
  int loadCount() const { return loads_; }

 private:
  struct Entry {
    int index;
    std::string name;
    Builder builder;
  };
  const Entry* Lookup(int index) const;
  const Entry* Lookup(const std::string& name) const;
  void Load(const Entry& e);

  World& world_;
  std::vector<Entry> scenes_;
  std::optional<int> pending_;
  int activeIndex_ = -1;
  std::string activeName_;
  int nextListenerId_ = 1;
  std::vector<std::pair<int, UnloadedListener>> listeners_;
  int loads_ = 0;
};

}  // namespace engine
