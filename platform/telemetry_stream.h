// The native telemetry stream: the app's native class with a static "publish"(name, data) that
// receives every analytics event. The desktop installs a stand-in that writes JSON lines.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace services {

class TelemetryStream {
 public:
  virtual ~TelemetryStream() = default;

  // The installed stream; null while none is (runs without a native side).
  static TelemetryStream* Native();
  // Installs the stream the native class publishes to (null: none). Main thread.
  static void Install(std::unique_ptr<TelemetryStream> stream);

  // Takes one event; absent data is the native side's null. Synchronous: returns once handed
  // over. Throws std::exception when the event cannot be taken.
  virtual void Publish(const std::string& name, const std::optional<std::string>& data) = 0;
};

// A handle on the native telemetry class by its qualified name. Cheap to keep for the process:
// each call reaches the stream installed at the time of the call.
class TelemetryClass {
 public:
  explicit TelemetryClass(std::string qualifiedName) : qualifiedName_(std::move(qualifiedName)) {}
  const std::string& qualifiedName() const { return qualifiedName_; }
  // True while a stream is installed behind the class.
  bool IsAvailable() const { return TelemetryStream::Native() != nullptr; }
  // The class's static "publish"(name, data); throws what the stream throws, or std::logic_error
  // when no stream is installed.
  void CallStaticPublish(const std::string& name, const std::optional<std::string>& data) const;

 private:
  std::string qualifiedName_;
};

}  // namespace services
