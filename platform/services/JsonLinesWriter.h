// One JSON-lines file of a desktop service stand-in: each entry is one object on its own line with
// the entry's name, its parameters and the run's real time in seconds, written at once. At its size
// limit the file moves aside to NAME.1 and starts over (RotatingFile).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/engine/RotatingFile.h"
#include "platform/engine/SettingsAsset.h"

namespace services {

class JsonLinesWriter {
 public:
  explicit JsonLinesWriter(std::filesystem::path path, uintmax_t limit = engine::RotatingFile::kDefaultLimit);

  // Appends {"name":..,"parameters":..,"time":..}. A file that cannot be opened or written costs
  // one log line, and its entries are dropped (the caller goes on) until it takes one again, which
  // a second line reports with the number dropped.
  void Write(const std::string& name, const engine::Json& parameters);

  const std::filesystem::path& path() const { return file_.path(); }

  // Where every writer's lines go instead of their files while set (a browser page has no files to
  // read): each line with its file's name. An empty sink gives the files back.
  using Sink = std::function<void(const std::string& file, const std::string& line)>;
  static void SetSink(Sink sink);

 private:
  engine::RotatingFile file_;
  uintmax_t dropped_ = 0;  // entries refused since the file last took one
};

}  // namespace services
