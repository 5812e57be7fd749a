/*
 * Turns a resource path into a prefab and a relative path into file text or JSON. Load looks in
 * the current world's cache first, then runs the matching builder and caches its prefab, so
 * builders must be registered before a path is loaded. The builders and the content root are
 * shared by the whole process, while built prefabs belong to one world.
 */
#include "platform/engine/Resources.h"

#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/JsonUtility.h"
#include "platform/engine/Log.h"
#include "platform/engine/WorldOwned.h"

namespace engine {
namespace {
// The content folder and the prefab builders are the program's, set up before its runs; the
// builders are registered once, from whichever run first needs them, hence the lock.
struct Registry {
  std::filesystem::path root = FACTORY_CONTENT_DIR;
  std::mutex mutex;
  std::vector<std::pair<std::string, Resources::Builder>> builders;
};
Registry& Reg() {
  static Registry r;
  return r;
}
// The prefabs built, for each world: a prefab's objects are made in the world that loads it.
struct Built {
  std::map<std::string, std::unique_ptr<Prefab>> prefabs;
};
std::map<std::string, std::unique_ptr<Prefab>>& BuiltPrefabs() { return OfWorld<Built>().prefabs; }
}  // namespace

Prefab::Prefab() : space_(nullptr, false) {}
Prefab::~Prefab() = default;

GameObject& Prefab::Create(std::string name, Transform* parent) {
  GameObject& g = space_.Create(std::move(name), parent);
  // The first object created becomes the root, whatever its parent; later ones never replace it.
  if (!root_) root_ = &g;
  return g;
}

void Resources::SetContentRoot(std::filesystem::path root) { Reg().root = std::move(root); }
const std::filesystem::path& Resources::contentRoot() { return Reg().root; }

void Resources::RegisterPrefab(std::string prefix, Builder builder) {
  Registry& r = Reg();
  const std::lock_guard lock(r.mutex);
  r.builders.emplace_back(std::move(prefix), std::move(builder));
}

GameObject* Resources::Load(const std::string& path) {
  auto& built = BuiltPrefabs();
  if (auto it = built.find(path); it != built.end()) return it->second->root();
  Builder builder;
  {
    Registry& r = Reg();
    const std::lock_guard lock(r.mutex);
    // The first registered match wins: with "Levels/" registered before "Levels/Big", the second
    // is never reached.
    for (auto& [prefix, b] : r.builders)
      if (path.rfind(prefix, 0) == 0) {
        // Copied so that it runs after the lock is released: a builder that loads another prefab
        // would otherwise lock the same mutex twice.
        builder = b;
        break;
      }
  }
  if (builder) {
    auto prefab = std::make_unique<Prefab>();
    builder(*prefab, path);
    GameObject* root = prefab->root();
    // Stored only once the builder has returned, so one that throws leaves no half-built entry.
    built[path] = std::move(prefab);
    return root;
  }
  Log::Warn("Resource not found: " + path);
  return nullptr;
}

// Empties the current world's cache only; root pointers Load returned from it dangle afterwards.
void Resources::Clear() { BuiltPrefabs().clear(); }

bool Resources::Exists(const std::string& rel) { return std::filesystem::is_regular_file(Reg().root / rel); }

std::string Resources::ReadText(const std::string& rel) {
  const auto path = Reg().root / rel;
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ContentError("content file " + path.string() + " is missing or unreadable");
  std::ostringstream s;
  // An empty file sets the fail bit on s, not on in, so it yields an empty string rather than an
  // error.
  s << in.rdbuf();
  if (in.bad()) throw ContentError("content file " + path.string() + " could not be read");
  return s.str();
}

Json Resources::ReadJson(const std::string& rel) {
  Json out;
  std::string why;
  if (!JsonUtility::ParseObject(ReadText(rel), out, &why))
    throw ContentError("content file " + (Reg().root / rel).string() + " is invalid: " + why);
  return out;
}

}  // namespace engine
