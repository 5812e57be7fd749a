/*
 * Turns the saved values into one JSON text and back. Entry tags each value with its kind, so that
 * ValueOf can restore an int, a double or a string as it was, even where JSON would show the same
 * number. Reading fails as a whole only for a bad document; a bad entry is noted under its key and
 * the rest still load.
 */
#include "platform/web/SaveText.h"

#include <cmath>
#include <cstdlib>
#include <variant>

#include <nlohmann/json.hpp>

#include "platform/engine/NumberText.h"

namespace web {
namespace {
// Written and compared for equality, so changing it makes ReadSaveText refuse the saves already
// stored.
constexpr int kFormat = 1;
using Json = nlohmann::json;

Json Entry(const engine::CachedPreferenceStore::Value& v) {
  if (const int* i = std::get_if<int>(&v)) return Json::array({"i", *i});
  if (const double* d = std::get_if<double>(&v))
    return std::isfinite(*d) ? Json::array({"f", *d}) : Json::array({"f", engine::ShortestText(*d)});
  return Json::array({"s", std::get<std::string>(v)});
}

// The value of one entry, or why it cannot be read.
std::optional<engine::CachedPreferenceStore::Value> ValueOf(const Json& e, std::string& why) {
  why = "is not a saved value";
  if (!e.is_array() || e.size() != 2 || !e[0].is_string()) return std::nullopt;
  const std::string kind = e[0].get<std::string>();
  const Json& v = e[1];
  // Compared as 64-bit before narrowing: 2147483648 is refused, not wrapped.
  if (kind == "i" && v.is_number_integer() && v.get<int64_t>() >= INT32_MIN && v.get<int64_t>() <= INT32_MAX)
    return static_cast<int>(v.get<int64_t>());
  // Whole numbers pass as well: ["f",3] reads as 3.0.
  if (kind == "f" && v.is_number()) return v.get<double>();
  if (kind == "f" && v.is_string()) {
    const std::string text = v.get<std::string>();
    char* end = nullptr;
    const double d = std::strtod(text.c_str(), &end);
    // Text must be consumed to its end and be non-finite, so "inf" is read but "0.5" is not.
    if (!text.empty() && end == text.c_str() + text.size() && !std::isfinite(d)) return d;
  }
  if (kind == "s" && v.is_string()) return v.get<std::string>();
  why = "holds a " + kind + " entry that cannot be read";
  return std::nullopt;
}
}  // namespace

std::string WriteSaveText(const SavedValues& values, double gameTime) {
  Json all = Json::object();
  for (const auto& [key, value] : values) all[key] = Entry(value);
  Json doc{{"format", kFormat}, {"values", all}};
  if (std::isfinite(gameTime)) doc["time"] = gameTime;
  // With the replace handler, invalid UTF-8 becomes a replacement character; the default would
  // throw.
  return doc.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<ReadSave> ReadSaveText(const std::string& text, std::string* why) {
  // Exceptions are off: broken text gives a discarded value.
  const Json doc = Json::parse(text, nullptr, false);
  auto fail = [why](const std::string& reason) -> std::optional<ReadSave> {
    if (why) *why = reason;
    return std::nullopt;
  };
  if (doc.is_discarded()) return fail("it is not JSON");
  if (!doc.is_object() || !doc.contains("values") || !doc["values"].is_object())
    return fail("it holds no saved values");
  // contains comes first because [] on a const object requires the key to exist.
  if (!doc.contains("format") || doc["format"] != kFormat) return fail("it is in a format this game does not read");
  ReadSave save;
  if (doc.contains("time") && doc["time"].is_number()) save.gameTime = doc["time"].get<double>();
  for (const auto& [key, entry] : doc["values"].items()) {
    std::string reason;
    if (auto value = ValueOf(entry, reason))
      save.values[key] = std::move(*value);
    else
      save.unreadable[key] = reason;
  }
  return save;
}

}  // namespace web
