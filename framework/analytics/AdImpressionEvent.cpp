// The impression channel's fields: the channel's event type, then its placement, so an authored
// channel asset sets both.
#include "framework/analytics/AdImpressionEvent.h"

namespace Velmora::Analytics {

const engine::FieldTable& AdImpressionEvent::Fields() const {
  static const engine::FieldTable table(Event::Fields(), {engine::Field("placement", &AdImpressionEvent::placement)});
  return table;
}

}  // namespace Velmora::Analytics
