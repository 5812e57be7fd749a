// The browser save as one text: every key with its kind and value, written whole after each frame
// with writes, so that one storage write is one frame's transaction. Plain C++ (no browser), so the
// format is the same wherever it is read.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "platform/engine/CachedPreferenceStore.h"

namespace web {

using SavedValues = std::map<std::string, engine::CachedPreferenceStore::Value>;

// {"format":1,"time":12.5,"values":{"key":["i",3],"other":["f",0.5],"name":["s","text"]}}; floats
// that JSON cannot hold (NaN, infinities) are written as text: ["f","inf"]. time is the game time
// of the frame the values are from, so a save found later tells how much play it holds.
std::string WriteSaveText(const SavedValues& values, double gameTime);

struct ReadSave {
  SavedValues values;
  std::map<std::string, std::string> unreadable;  // key -> why its entry cannot be read
  std::optional<double> gameTime;                 // absent in saves written before it was kept
};
// The save a text holds; nullopt (and *why) when it is not a save at all, which is then set aside.
// An entry of the wrong shape makes only its own key unreadable.
std::optional<ReadSave> ReadSaveText(const std::string& text, std::string* why);

}  // namespace web
