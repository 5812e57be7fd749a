// Appending entries to a JSON-lines file, one whole line a write, with one log line when the file
// stops taking entries (it cannot be opened, a full disk) and one when it takes them again.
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
  // Invalid UTF-8 in a name or text is replaced rather than turned into an exception.
  const std::string text = line.dump(-1, ' ', false, engine::Json::error_handler_t::replace);
  if (const Sink& sink = CurrentSink()) {
    sink(path().filename().string(), text);
    return;
  }
  if (file_.WriteLine(text)) {
    if (dropped_ > 0)
      engine::Log::Warn("Writing to " + path().string() + " works again; " + std::to_string(dropped_) +
                        " entries were dropped");
    dropped_ = 0;
    return;
  }
  if (dropped_++ == 0)
    engine::Log::Warn("Could not " + std::string(file_.isOpen() ? "write to " : "open ") + path().string() +
                      "; its entries are dropped until it can be written again");
}

}  // namespace services
