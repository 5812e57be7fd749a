// Field table of the level group, in declaration order. The factory order must name distinct
// factory templates that exist in the content, from one to kMaxFactories of them and, once the
// content has given its order, as many as it: a start opens "Levels/" + one of them, and each
// template keeps its floor under keys of its own, so a missing one stops the start and a repeated
// one would open one saved floor as two factories.
#include "game/control/LevelSettings.h"

#include <cctype>
#include <set>

#include "game/factory/EconomySettings.h"
#include "platform/engine/Resources.h"

namespace {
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

LevelSettings::LevelSettings()
    : fields_({
          engine::Field("LevelOrder", &LevelSettings::LevelOrder)
              .Length(0, static_cast<size_t>(kMaxFactories))
              .Checked([this](const engine::Json& order, std::string& why) { return OrderAccepted(order, why); }),
          engine::Field("vibrationOn", &LevelSettings::vibrationOn),
      }) {}

bool LevelSettings::OrderAccepted(const engine::Json& order, std::string& why) const {
  // The content's own order may list from one factory to the most; a later one, as many as it.
  const bool counted = contentFactories_ > 0;
  if (counted ? order.size() != contentFactories_ : order.empty()) {
    const std::string accepted = counted ? std::to_string(contentFactories_) : "1 to " + std::to_string(kMaxFactories);
    const std::string elements = std::to_string(order.size()) + (order.size() == 1 ? " element" : " elements");
    return why = "has " + elements + " where " + accepted + " are accepted", false;
  }
  return NamesDistinctTemplates(order, why);
}
