// Field table of the level group, in declaration order. The factory order must name four distinct
// factory templates that exist in the content: a start opens "Levels/" + one of them, and each
// template keeps its floor under keys of its own, so a missing one stops the start and a repeated
// one would open one saved floor as two factories.
#include "game/control/LevelSettings.h"

#include <cctype>
#include <set>

#include "platform/engine/Resources.h"

namespace {
constexpr size_t kFactories = 4;  // one template per factory, as many as the economy groups

// A plain file name: no folder, no way out of content/levels.
bool PlainName(const std::string& name) {
  if (name.empty()) return false;
  for (const char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return false;
  return true;
}

bool NamesDistinctTemplates(const engine::Json& order, std::string& why) {
  std::set<std::string> seen;
  for (const auto& entry : order) {
    const std::string& name = entry.get_ref<const std::string&>();
    if (!PlainName(name) || !engine::Resources::Exists("levels/" + name + ".json"))
      return why = "names " + entry.dump() + ", which is no factory template in content/levels", false;
    if (!seen.insert(name).second) return why = "names the template " + name + " twice", false;
  }
  return true;
}
}  // namespace

const engine::FieldTable& LevelSettings::Fields() const {
  static const engine::FieldTable table({
      engine::Field("LevelOrder", &LevelSettings::LevelOrder).Length(kFactories).Checked(NamesDistinctTemplates),
      engine::Field("vibrationOn", &LevelSettings::vibrationOn),
  });
  return table;
}
