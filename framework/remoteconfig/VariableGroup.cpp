// A variable group's values as a dictionary from field name to value: what default registration
// prefixes with the group's name.
#include "framework/remoteconfig/VariableGroup.h"

#include "platform/engine/JsonUtility.h"

namespace Velmora::GameOps {

std::map<std::string, engine::Json> VariableGroup::Defaults() const {
  std::map<std::string, engine::Json> out;
  const engine::Json j = engine::Json::parse(engine::JsonUtility::ToJson(*this));
  for (auto it = j.begin(); it != j.end(); ++it) out[it.key()] = it.value();
  return out;
}

}  // namespace Velmora::GameOps
