// The channel of loaded variable groups: raised with a group's JSON text as data and the group's
// name as suffix.
#pragma once

#include <string>

#include "framework/analytics/Event.h"

namespace Velmora::Analytics {

class VariableGroupLoadedEvent : public Event<std::string> {};

}  // namespace Velmora::Analytics
