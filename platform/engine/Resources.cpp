#include "platform/engine/Resources.h"

#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/JsonUtility.h"
#include "platform/engine/Log.h"

namespace engine {
namespace {
struct Registry {
  std::filesystem::path root = FACTORY_CONTENT_DIR;
  std::vector<std::pair<std::string, Resources::Builder>> builders;
  std::map<std::string, std::unique_ptr<Prefab>> built;
};
Registry& Reg() {
  static Registry r;
  return r;
}
}  // namespace

Prefab::Prefab() : space_(nullptr, false) {}
Prefab::~Prefab() = default;

GameObject& Prefab::Create(std::string name, Transform* parent) {
  GameObject& g = space_.Create(std::move(name), parent);
  if (!root_) root_ = &g;
  return g;
}

void Resources::SetContentRoot(std::filesystem::path root) { Reg().root = std::move(root); }
const std::filesystem::path& Resources::contentRoot() { return Reg().root; }

void Resources::RegisterPrefab(std::string prefix, Builder builder) {
  Reg().builders.emplace_back(std::move(prefix), std::move(builder));
}

GameObject* Resources::Load(const std::string& path) {
  auto& r = Reg();
  if (auto it = r.built.find(path); it != r.built.end()) return it->second->root();
  for (auto& [prefix, builder] : r.builders) {
    if (path.rfind(prefix, 0) != 0) continue;
    auto prefab = std::make_unique<Prefab>();
    builder(*prefab, path);
    GameObject* root = prefab->root();
    r.built[path] = std::move(prefab);
    return root;
  }
  Log::Warn("Resource not found: " + path);
  return nullptr;
}

void Resources::Clear() { Reg().built.clear(); }

bool Resources::Exists(const std::string& rel) { return std::filesystem::is_regular_file(Reg().root / rel); }

std::string Resources::ReadText(const std::string& rel) {
  const auto path = Reg().root / rel;
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ContentError("content file " + path.string() + " is missing or unreadable");
  std::ostringstream s;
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
