// The slot of the installed native telemetry stream and the class handle that publishes to it
// at each call.
#include <stdexcept>

#include "platform/engine/WorldOwned.h"
#include "platform/telemetry_stream.h"

namespace services {
namespace {
// Held by the running world, like the other installed services; none until one is installed.
struct Installed {
  std::unique_ptr<TelemetryStream> stream;
};
std::unique_ptr<TelemetryStream>& Slot() { return engine::OfWorld<Installed>().stream; }
}  // namespace

TelemetryStream* TelemetryStream::Native() { return Slot().get(); }

void TelemetryStream::Install(std::unique_ptr<TelemetryStream> stream) { Slot() = std::move(stream); }

void TelemetryClass::CallStaticPublish(const std::string& name, const std::optional<std::string>& data) const {
  TelemetryStream* stream = TelemetryStream::Native();
  if (!stream) throw std::logic_error("no native stream behind " + qualifiedName_);
  stream->Publish(name, data);
}

}  // namespace services
