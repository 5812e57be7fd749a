// Moving a damaged file out of the way: a unique dated name next to it, companions first so that
// a stale journal can never be replayed onto the fresh file that takes the old one's place.
#include "platform/engine/MoveAside.h"

#include <ctime>
#include <filesystem>

namespace engine {
namespace {
namespace fs = std::filesystem;
constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

std::string UtcStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
  return text;
}

bool Taken(const std::string& name) {
  std::error_code ignored;
  if (fs::exists(name, ignored)) return true;
  for (const char* suffix : kCompanions)
    if (fs::exists(name + suffix, ignored)) return true;
  return false;
}

std::string FreeName(const std::string& file) {
  const std::string base = file + ".corrupt-" + UtcStamp();
  std::string name = base;
  for (int n = 2; Taken(name); ++n) name = base + "-" + std::to_string(n);
  return name;
}
}  // namespace

std::string MoveAside(const std::string& file, std::error_code& error) {
  error.clear();
  const std::string target = FreeName(file);
  for (const char* suffix : kCompanions) {
    std::error_code missing;
    if (!fs::exists(file + suffix, missing)) continue;
    fs::rename(file + suffix, target + suffix, error);
    if (error) return {};
  }
  fs::rename(file, target, error);
  return error ? std::string() : target;
}

}  // namespace engine
