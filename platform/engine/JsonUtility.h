// Object to JSON text and JSON text onto an object's fields, through the object's field table.
#pragma once

#include <string>
#include <string_view>

#include "platform/engine/SettingsAsset.h"

namespace engine {

class JsonUtility {
 public:
  // The asset's fields as one JSON object, in declaration order.
  static std::string ToJson(const SettingsAsset& asset);
  static Json ToJsonValue(const SettingsAsset& asset);
  // Sets every field the text names. Members that name no field are ignored. Text that is not a
  // JSON object, or a member its field does not accept (FieldInfo::Accepts: the wrong type, out of
  // the field's range or length, refused by its check), rejects the whole text and leaves every
  // field as it was; the reason goes to *error when given. Whether a field is remote is not asked.
  static bool FromJsonOverwrite(std::string_view text, SettingsAsset& asset, std::string* error = nullptr);
  // Parses text that must be one JSON object, refusing duplicate member names at any depth and
  // very deep nesting, the same checks FromJsonOverwrite makes; the reason goes to *error.
  static bool ParseObject(std::string_view text, Json& out, std::string* error = nullptr);
  // The same for text that must be one JSON value of any kind (a number, a list, ...).
  static bool ParseValue(std::string_view text, Json& out, std::string* error = nullptr);
};

}  // namespace engine
