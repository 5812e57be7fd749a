// Appending entries to a JSON-lines file, one flushed line each, with one log line when the file
// cannot be opened or written.
#include "platform/services/JsonLinesWriter.h"

#include <system_error>

#include "platform/engine/Log.h"
#include "platform/engine/World.h"

namespace services {
namespace {
// Seconds of the running world's real clock; 0 outside a world.
double RunTime() {
  engine::World* world = engine::World::CurrentOrNull();
  return world ? world->time().realtime : 0.0;
}
}  // namespace

JsonLinesWriter::JsonLinesWriter(std::filesystem::path path) : path_(std::move(path)) {}

void JsonLinesWriter::Write(const std::string& name, const engine::Json& parameters) {
  if (failed_ || !Open()) return;
  engine::Json line = engine::Json::object();
  line["name"] = name;
  line["parameters"] = parameters;
  line["time"] = RunTime();
  // Invalid UTF-8 in a name or text is replaced rather than turned into an exception.
  out_ << line.dump(-1, ' ', false, engine::Json::error_handler_t::replace) << '\n';
  out_.flush();
  if (!out_) {
    failed_ = true;
    engine::Log::Write("Could not write to " + path_.string() + "; its entries are dropped from now on");
  }
}

bool JsonLinesWriter::Open() {
  if (out_.is_open()) return true;
  std::error_code ignored;
  if (path_.has_parent_path()) std::filesystem::create_directories(path_.parent_path(), ignored);
  out_.open(path_, std::ios::app | std::ios::binary);
  if (out_) return true;
  failed_ = true;
  engine::Log::Write("Could not open " + path_.string() + " for writing; its entries are dropped");
  return false;
}

}  // namespace services
