// Resources by path, as the game asks for them ("Levels/<name>"): prefabs made by registered
// builders from content data, and content files by relative path.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/engine/ObjectSpace.h"
#include "platform/engine/SettingsAsset.h"

namespace engine {

class GameObject;

// A detached object tree (no lifecycle steps) to be copied by Instantiate.
class Prefab {
 public:
  Prefab();
  ~Prefab();
  // Objects made here belong to the prefab.
  GameObject& Create(std::string name, Transform* parent = nullptr);
  GameObject* root() const { return root_; }

 private:
  ObjectSpace space_;
  GameObject* root_ = nullptr;
};

// Thrown when authored content is missing or malformed: the message names the file.
class ContentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Resources {
 public:
  using Builder = std::function<void(Prefab&, const std::string& path)>;

  // The folder content paths are resolved against.
  static void SetContentRoot(std::filesystem::path root);
  static const std::filesystem::path& contentRoot();
  // Registers a builder for every path that starts with prefix ("Levels/").
  static void RegisterPrefab(std::string prefix, Builder builder);
  // The prefab root at path, built once and kept; nullptr (and a log line) when nothing builds it.
  static GameObject* Load(const std::string& path);
  // Drops every built prefab (tests).
  static void Clear();

  // The text of a content file; throws ContentError naming it when it cannot be read.
  static std::string ReadText(const std::string& relativePath);
  // The content file as a JSON object; throws ContentError naming it when it is missing, not
  // valid JSON or not an object.
  static Json ReadJson(const std::string& relativePath);
  static bool Exists(const std::string& relativePath);
};

}  // namespace engine
