// The channel of install attributions: raised with the attribution object as JSON text and no
// suffix.
#pragma once

#include <string>

#include "framework/analytics/Event.h"

namespace Velmora::Analytics {

class UserAttributedEvent : public Event<std::string> {};

}  // namespace Velmora::Analytics
