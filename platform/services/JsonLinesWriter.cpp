// Appending entries to a JSON-lines file, one whole line a write, with one log line when the file
// cannot be opened or written.
#include "platform/services/JsonLinesWriter.h"

#include "platform/engine/Log.h"
#include "platform/engine/World.h"

namespace services {
namespace {
// Seconds of the running world's real clock; 0 outside a world.
double RunTime() {
  engine::World* world = engine::World::CurrentOrNull();
  return world ? world->time().realtime : 0.0;
}
JsonLinesWriter::Sink& CurrentSink() {
  static JsonLinesWriter::Sink sink;
  return sink;
}
}  // namespace

void JsonLinesWriter::SetSink(Sink sink) { CurrentSink() = std::move(sink); }

JsonLinesWriter::JsonLinesWriter(std::filesystem::path path, uintmax_t limit) : file_(std::move(path), limit) {}

void JsonLinesWriter::Write(const std::string& name, const engine::Json& parameters) {
  engine::Json line = engine::Json::object();
  line["name"] = name;
  line["parameters"] = parameters;
  line["time"] = RunTime();
  if (const Sink& sink = CurrentSink()) {
    sink(path().filename().string(), line.dump(-1, ' ', false, engine::Json::error_handler_t::replace));
    return;
  }
  if (failed_ || !Open()) return;
  // Invalid UTF-8 in a name or text is replaced rather than turned into an exception.
  if (!file_.WriteLine(line.dump(-1, ' ', false, engine::Json::error_handler_t::replace))) {
    failed_ = true;
    file_.Close();
    engine::Log::Write("Could not write to " + path().string() + "; its entries are dropped from now on");
  }
}

bool JsonLinesWriter::Open() {
  if (file_.Open()) return true;
  failed_ = true;
  engine::Log::Write("Could not open " + path().string() + " for writing; its entries are dropped");
  return false;
}

}  // namespace services
