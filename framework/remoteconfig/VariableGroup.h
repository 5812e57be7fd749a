// A settings asset whose plain fields the remote-configuration service can override under the
// keys "<asset name>_<field name>".
#pragma once

#include <map>
#include <string>

#include "platform/engine/SettingsAsset.h"

namespace Velmora::GameOps {

class VariableGroup : public engine::SettingsAsset {
 public:
  // Field name to value, from the group's JSON form (no prefixes).
  std::map<std::string, engine::Json> Defaults() const;
};

}  // namespace Velmora::GameOps
