// One JSON-lines file of a desktop service stand-in: each entry is one object on its own line with
// the entry's name, its parameters and the run's real time in seconds, flushed at once.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/engine/SettingsAsset.h"

namespace services {

class JsonLinesWriter {
 public:
  explicit JsonLinesWriter(std::filesystem::path path);

  // Appends {"name":..,"parameters":..,"time":..}. A file that cannot be opened or written costs
  // one log line; its entries are dropped from then on and the caller goes on.
  void Write(const std::string& name, const engine::Json& parameters);

  const std::filesystem::path& path() const { return path_; }

 private:
  bool Open();

  std::filesystem::path path_;
  std::ofstream out_;
  bool failed_ = false;  // reported once; no further attempts
};

}  // namespace services
