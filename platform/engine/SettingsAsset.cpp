/*
 * Converts settings fields between JSON and C++ values, judges whether a value fits a field, and
 * holds the loaded assets of each world. A field's setter goes through the From overloads and its
 * getter through To, while Accepts runs that setter dry and then applies the field's bounds and
 * own rule. A first request for an asset fills it from its content file and then hands it to Put,
 * which registers and enables it. The registry owns the assets, so pointers given out last until
 * Clear.
 */
#include "platform/engine/SettingsAsset.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/engine/JsonUtility.h"
#include "platform/engine/Log.h"
#include "platform/engine/NumberText.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Tuning.h"
#include "platform/engine/WorldOwned.h"

namespace engine {

FieldTable::FieldTable(const FieldTable& base, std::vector<FieldInfo> more) : fields_(base.fields_) {
  for (auto& f : more) fields_.push_back(std::move(f));
}

// The base's fields come first in the list, so a derived field that repeats a base name is not
// found here.
const FieldInfo* FieldTable::Find(const std::string& name) const {
  for (const auto& f : fields_)
    if (f.name == name) return &f;
  return nullptr;
}

namespace {
// A bound as a person reads it: 0, 1000000, 0.1, 1e+20.
std::string NumberText(double v) {
  // The size test keeps infinity, which equals its own truncation, away from the integer cast. A
  // bound of 1e9 prints as 1000000000, while 0.1 and 1e20 go to ShortestText.
  if (v == std::trunc(v) && std::abs(v) < 1e15) return std::to_string(static_cast<long long>(v));
  return ShortestText(v);
}

// Why the number j lies outside [lo, hi], or an empty text; what completes "the value ...".
std::string OutOfRange(const Json& j, double lo, double hi) {
  const double v = j.get<double>();
  if (v < lo) return "is " + j.dump() + ", below the lowest accepted " + NumberText(lo);
  if (v > hi) return "is " + j.dump() + ", above the highest accepted " + NumberText(hi);
  return {};
}

std::string Elements(size_t n) { return std::to_string(n) + (n == 1 ? " element" : " elements"); }
}  // namespace

// Callable only on a temporary, so a chained declaration moves one FieldInfo along instead of
// copying its strings and functions at each step.
FieldInfo FieldInfo::Range(double lo, double hi) && {
  lowest = lo;
  highest = hi;
  return std::move(*this);
}

FieldInfo FieldInfo::Length(size_t fewest, size_t most) && {
  shortest = fewest;
  longest = most;
  return std::move(*this);
}

FieldInfo FieldInfo::Checked(Check rule) && {
  check = std::move(rule);
  return std::move(*this);
}

FieldInfo FieldInfo::NotRemote() && {
  remote = false;
  return std::move(*this);
}

bool FieldInfo::Accepts(SettingsAsset& asset, const Json& j, std::string& why) const {
  // The dry run comes first, so the later steps see only values that convert to the field's type.
  // It assigns nothing to the asset.
  if (!set(asset, j, true)) return why = "is not a valid " + type, false;
  if (j.is_array()) {
    if (j.size() < shortest || j.size() > longest) {
      // Length(6) reads "6", a minimum of 2 with no maximum reads "at least 2", and 2 with 4 reads
      // "2 to 4".
      const std::string accepted = shortest == longest ? std::to_string(shortest)
                                   : longest == std::numeric_limits<size_t>::max()
                                       ? "at least " + std::to_string(shortest)
                                       : std::to_string(shortest) + " to " + std::to_string(longest);
      return why = "has " + Elements(j.size()) + " where " + accepted + " are accepted", false;
    }
    // The bounds apply to number elements only; strings and vector objects in a list pass through
    // to the field's own rule.
    for (size_t i = 0; i < j.size(); ++i)
      if (j[i].is_number())
        if (const std::string out = OutOfRange(j[i], lowest, highest); !out.empty())
          return why = "has element " + std::to_string(i) + " that " + out, false;
  } else if (j.is_number()) {
    if (std::string out = OutOfRange(j, lowest, highest); !out.empty()) return why = std::move(out), false;
  }
  // The field's own rule runs last and can rely on type, length and bounds. It must fill why
  // itself when it refuses.
  return !check || check(j, why);
}

namespace field {
// Takes only numbers stored as integers: 3.0 is a floating-point value in JSON and is refused, not
// rounded.
bool From(const Json& j, int& out) {
  if (j.is_number_integer()) {
    const auto v = j.get<int64_t>();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
    out = static_cast<int>(v);
    return true;
  }
  if (j.is_number_unsigned()) {
    const auto v = j.get<uint64_t>();
    if (v > static_cast<uint64_t>(std::numeric_limits<int>::max())) return false;
    out = static_cast<int>(v);
    return true;
  }
  return false;
}
bool From(const Json& j, double& out) {
  if (!j.is_number()) return false;
  const double v = j.get<double>();
  // A Json built in code can hold NaN, which would slip past both comparisons in OutOfRange.
  if (!std::isfinite(v)) return false;
  out = v;
  return true;
}
bool From(const Json& j, float& out) {
  double d;
  // Checked before the cast, because converting a double outside float's range is undefined. 1e39
  // is refused, while 0.1 is accepted and rounded to the nearest float.
  if (!From(j, d) || std::abs(d) > std::numeric_limits<float>::max()) return false;
  out = static_cast<float>(d);
  return true;
}
bool From(const Json& j, bool& out) {
  if (!j.is_boolean()) return false;
  out = j.get<bool>();
  return true;
}
bool From(const Json& j, std::string& out) {
  if (!j.is_string()) return false;
  out = j.get<std::string>();
  return true;
}
bool From(const Json& j, Color& out) {
  if (!j.is_object()) return false;
  // Works on a copy, so a bad part leaves out as it was even if earlier parts converted. With red
  // at 1 and alpha at 1, {"a": 0.5} changes alpha alone, an empty object succeeds with no change,
  // and unknown keys are ignored.
  Color c = out;
  float* parts[] = {&c.r, &c.g, &c.b, &c.a};
  const char* names[] = {"r", "g", "b", "a"};
  for (int i = 0; i < 4; ++i)
    if (j.contains(names[i]) && !From(j[names[i]], *parts[i])) return false;
  out = c;
  return true;
}
bool From(const Json& j, Vec3& out) {
  if (!j.is_object()) return false;
  // Same rule as for colors: absent axes keep their value, and nothing is written unless each axis
  // present converts.
  Vec3 v = out;
  const char* names[] = {"x", "y", "z"};
  for (int i = 0; i < 3; ++i)
    if (j.contains(names[i]) && !From(j[names[i]], v[i])) return false;
  out = v;
  return true;
}
Json To(int v) { return v; }
Json To(float v) {
  // Through the shortest text that reads back as this float, so 0.1f is written 0.1 rather than
  // the 0.10000000149011612 its double widening would print.
  return std::strtod(ShortestText(v).c_str(), nullptr);
}
Json To(double v) { return v; }
Json To(bool v) { return v; }
Json To(const std::string& v) { return v; }
Json To(const Color& c) { return Json{{"r", To(c.r)}, {"g", To(c.g)}, {"b", To(c.b)}, {"a", To(c.a)}}; }
Json To(const Vec3& v) { return Json{{"x", To(v.x)}, {"y", To(v.y)}, {"z", To(v.z)}}; }

// The template has no general definition, so a field whose type lacks a specialization here fails
// to link. Accepts shows these names in its messages.
template <>
const char* TypeName<int>() {
  return "int";
}
template <>
const char* TypeName<float>() {
  return "float";
}
template <>
const char* TypeName<double>() {
  return "double";
}
template <>
const char* TypeName<bool>() {
  return "bool";
}
template <>
const char* TypeName<std::string>() {
  return "string";
}
template <>
const char* TypeName<Color>() {
  return "color";
}
template <>
const char* TypeName<Vec3>() {
  return "vector3";
}
template <>
const char* TypeName<std::vector<int>>() {
  return "int[]";
}
template <>
const char* TypeName<std::vector<float>>() {
  return "float[]";
}
template <>
const char* TypeName<std::vector<double>>() {
  return "double[]";
}
template <>
const char* TypeName<std::vector<bool>>() {
  return "bool[]";
}
template <>
const char* TypeName<std::vector<std::string>>() {
  return "string[]";
}
template <>
const char* TypeName<std::vector<Vec3>>() {
  return "vector3[]";
}
}  // namespace field

namespace {
// Each world loads its own: a run's remote values and tuning change its assets' fields.
struct Loaded {
  // Held by pointer so that an asset keeps its address when the vector grows; references from Get
  // stay valid while more assets load.
  std::vector<std::unique_ptr<SettingsAsset>> assets;
};
std::vector<std::unique_ptr<SettingsAsset>>& Registry() { return OfWorld<Loaded>().assets; }
}  // namespace

SettingsAsset* Assets::Find(const std::string& name) {
  for (auto& a : Registry())
    if (a->name == name) return a.get();
  return nullptr;
}

void Assets::Put(std::unique_ptr<SettingsAsset> asset) {
  // Taken before the move empties the pointer. The reference is to the asset itself, so it
  // survives any growth of the registry during OnEnable.
  SettingsAsset& held = *asset;
  // Registered before OnEnable, so a lookup of the same name from inside it finds this asset
  // instead of making a second one.
  Registry().push_back(std::move(asset));
  held.OnEnable();  // may load further assets
}

std::vector<SettingsAsset*> Assets::All() {
  // A separate list, so a caller may load further assets while walking it; those are not in it.
  std::vector<SettingsAsset*> out;
  for (auto& a : Registry()) out.push_back(a.get());
  return out;
}

void Assets::Clear() {
  Tuning::Clear();  // it points into the assets
  Registry().clear();
}

// Get calls this before Put, so when it throws, the partly filled asset is destroyed and never
// reaches the registry.
void Assets::LoadFromContent(SettingsAsset& asset) {
  const std::string path = "settings/" + asset.name + ".json";
  if (!Resources::Exists(path)) return;  // an asset with no file keeps its values from code
  std::string error;
  if (!JsonUtility::FromJsonOverwrite(Resources::ReadText(path), asset, &error))
    throw ContentError("content file " + (Resources::contentRoot() / path).string() + " is invalid: " + error);
}

void Assets::Mismatch(const std::string& name) {
  throw ContentError("settings asset " + name + " was asked for as two different kinds");
}

}  // namespace engine
