/*
 * Turns an asset's fields into JSON and applies JSON text to them, with the asset's FieldTable
 * used to find, read, check and set each field. Text is parsed by ParseStrict, and
 * ParseStrictObject adds the demand for an object. The public parsing methods collect the reason
 * in a local string and copy it to *error only on failure and when the pointer is given.
 */
#include "platform/engine/JsonUtility.h"

#include <set>
#include <vector>

namespace engine {
namespace {
constexpr int kMaxDepth = 64;

// Parses one value, refusing duplicate member names and nesting deeper than kMaxDepth.
bool ParseStrict(std::string_view text, Json& out, std::string& error) {
  // One set of names for each object still open, so {"a":{"a":1}} passes while {"a":1,"a":2} fails
  // on the second insert.
  std::vector<std::set<std::string>> keys;
  bool duplicate = false, tooDeep = false;
  auto cb = [&](int depth, Json::parse_event_t event, Json& parsed) {
    if (depth > kMaxDepth) tooDeep = true;
    switch (event) {
      case Json::parse_event_t::object_start: keys.emplace_back(); break;
      case Json::parse_event_t::object_end:
        if (!keys.empty()) keys.pop_back();
        break;
      case Json::parse_event_t::key:
        if (!keys.empty() && !keys.back().insert(parsed.get<std::string>()).second) duplicate = true;
        break;
      default: break;
    }
    return !(duplicate || tooDeep);
  };
  out = Json::parse(text.begin(), text.end(), cb, /*allow_exceptions=*/false);
  // The flags are tested before is_discarded because values dropped by the callback do not count
  // as a syntax error. The comma expression stores the reason and then returns false.
  if (duplicate) return error = "a member appears twice", false;
  if (tooDeep) return error = "nested too deeply", false;
  if (out.is_discarded()) return error = "not valid JSON", false;
  return true;
}

bool ParseStrictObject(std::string_view text, Json& out, std::string& error) {
  if (!ParseStrict(text, out, error)) return false;
  // By now out holds the parsed value, so a text such as [1] returns false with the array left in
  // out.
  if (!out.is_object()) return error = "not a JSON object", false;
  return true;
}
}  // namespace

Json JsonUtility::ToJsonValue(const SettingsAsset& asset) {
  // Starts as an object so that an asset without fields gives {} and not null.
  Json j = Json::object();
  for (const auto& f : asset.Fields().fields()) j[f.name] = f.get(asset);
  return j;
}

std::string JsonUtility::ToJson(const SettingsAsset& asset) { return ToJsonValue(asset).dump(); }

bool JsonUtility::ParseObject(std::string_view text, Json& out, std::string* error) {
  std::string why;
  if (ParseStrictObject(text, out, why)) return true;
  if (error) *error = why;
  return false;
}

bool JsonUtility::ParseValue(std::string_view text, Json& out, std::string* error) {
  std::string why;
  if (ParseStrict(text, out, why)) return true;
  if (error) *error = why;
  return false;
}

bool JsonUtility::FromJsonOverwrite(std::string_view text, SettingsAsset& asset, std::string* error) {
  std::string why;
  Json j;
  if (!ParseStrictObject(text, j, why)) {
    if (error) *error = why;
    return false;
  }
  const FieldTable& table = asset.Fields();
  // First check every member, then assign: a bad member leaves every field untouched.
  for (auto it = j.begin(); it != j.end(); ++it) {
    const FieldInfo* f = table.Find(it.key());
    // A name the table does not know skips the check here and the assignment below.
    if (f && !f->Accepts(asset, it.value(), why)) {
      if (error) *error = "member " + it.key() + " " + why;
      return false;
    }
  }
  for (auto it = j.begin(); it != j.end(); ++it)
    if (const FieldInfo* f = table.Find(it.key())) f->set(asset, it.value(), false);
  return true;
}

}  // namespace engine
