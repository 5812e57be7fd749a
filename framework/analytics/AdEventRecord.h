// The common face of the ad event records: an immutable value with a text form, a JSON payload,
// value equality that also requires the same record type, and a hash consistent with it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/SettingsAsset.h"

namespace Velmora::Analytics {

// An absent text is distinct from the empty one: it serialises as null.
using OptionalText = std::optional<std::string>;

class AdEventRecord {
 public:
  virtual ~AdEventRecord() = default;

  // "Data { name = value, ... }", fields in declaration order; an absent text prints nothing.
  virtual std::string ToString() const = 0;
  // The payload: one JSON object, members in declaration order, absent texts as null.
  virtual engine::Json ToJsonValue() const = 0;
  // True when other is a record of exactly this type with equal fields; false for null.
  virtual bool Equals(const AdEventRecord* other) const = 0;
  // Combines the record type and every field in field order.
  virtual size_t Hash() const = 0;

 protected:
  // One member of the text form: a field's name and its printed value.
  using TextMember = std::pair<const char*, std::string>;
  static std::string TextForm(const std::vector<TextMember>& members);
  static std::string Printed(const OptionalText& text) { return text.value_or(""); }
  static std::string Printed(double number);
  static engine::Json JsonText(const OptionalText& text);
  // seed combined with the hash of one more value.
  static size_t Combine(size_t seed, size_t valueHash);
  static size_t HashOf(const OptionalText& text);
  static size_t HashOf(double number);
};

}  // namespace Velmora::Analytics
