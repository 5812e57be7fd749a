// The desktop's native telemetry stream: every publish(name, data) becomes one line of
// telemetry.jsonl, the data text kept exactly as published (null when absent).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/services/JsonLinesWriter.h"
#include "platform/telemetry_stream.h"

namespace services {

class JsonLinesTelemetryStream : public TelemetryStream {
 public:
  explicit JsonLinesTelemetryStream(std::filesystem::path file, uintmax_t limit = engine::RotatingFile::kDefaultLimit)
      : writer_(std::move(file), limit) {}
  void Publish(const std::string& name, const std::optional<std::string>& data) override;

 private:
  JsonLinesWriter writer_;
};

}  // namespace services
