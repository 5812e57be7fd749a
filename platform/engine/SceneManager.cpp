/*
 * Keeps a list of registered scenes and swaps the current one for another in two phases. LoadScene
 * only records which index is wanted, and a later valid request replaces an earlier one.
 * ApplyPendingLoad then carries out the swap through Load, which clears the old objects, tells the
 * listeners and runs the new builder. LoadSceneNow runs both phases back to back.
 */
#include "platform/engine/SceneManager.h"

#include "platform/engine/Log.h"
#include "platform/engine/World.h"

namespace engine {

void SceneManager::Register(int buildIndex, std::string name, Builder builder) {
  scenes_.push_back({buildIndex, std::move(name), std::move(builder)});
}

bool SceneManager::Has(const std::string& name) const { return Lookup(name) != nullptr; }

const SceneManager::Entry* SceneManager::Lookup(int index) const {
  // The first entry registered wins when two share an index.
  for (const auto& e : scenes_)
    if (e.index == index) return &e;
  return nullptr;
}

const SceneManager::Entry* SceneManager::Lookup(const std::string& name) const {
  for (const auto& e : scenes_)
    if (e.name == name) return &e;
  return nullptr;
}

void SceneManager::LoadScene(int buildIndex) {
  if (!Lookup(buildIndex)) {
    Log::Warn("Scene with build index " + std::to_string(buildIndex) + " is not in the build");
    return;
  }
  pending_ = buildIndex;
}

void SceneManager::LoadScene(const std::string& name) {
  const Entry* e = Lookup(name);
  if (!e) {
    Log::Warn("Scene '" + name + "' is not in the build");
    return;
  }
  pending_ = e->index;
}

void SceneManager::LoadSceneNow(int buildIndex) {
  LoadScene(buildIndex);
  ApplyPendingLoad();
}

void SceneManager::LoadSceneNow(const std::string& name) {
  LoadScene(name);
  ApplyPendingLoad();
}

int SceneManager::AddUnloadedListener(UnloadedListener listener) {
  listeners_.emplace_back(nextListenerId_, std::move(listener));
  return nextListenerId_++;
}

void SceneManager::RemoveUnloadedListener(int id) {
  std::erase_if(listeners_, [id](const auto& p) { return p.first == id; });
}

void SceneManager::ApplyPendingLoad() {
  if (!pending_) return;
  const Entry* e = Lookup(*pending_);
  // Cleared before Load runs, so a LoadScene call made by a listener or builder stays pending for
  // the next ApplyPendingLoad instead of being wiped.
  pending_.reset();
  if (e) Load(*e);
}

void SceneManager::Load(const Entry& e) {
  const int oldIndex = activeIndex_;
  const std::string oldName = activeName_;
  // The index starts at -1, so the first load notifies nobody.
  const bool hadScene = oldIndex >= 0;
  world_.DestroySceneObjectsNow();
  // Set before the listeners run: they see the new scene as active and get the old one as
  // arguments.
  activeIndex_ = e.index;
  activeName_ = e.name;
  ++loads_;
  if (hadScene) {
    // Copy: a listener may remove itself (a holder destroyed with the old scene).
    auto listeners = listeners_;
    for (auto& [id, f] : listeners) f(oldIndex, oldName);
  }
  Builder build = e.builder;  // the entry may move if a builder registers scenes
  World::Batch batch(world_);
  build();
}

}  // namespace engine
