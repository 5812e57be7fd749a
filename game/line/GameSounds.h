// The sounds the game raises, by the names of their files in content/sounds, and the one call that
// raises them. The game says what happened at the moment it happens; the platform's sound service
// decides whether and where it is heard (a device, a WAV file, nowhere in the simulator).
#pragma once

#include <array>

#include "platform/audio.h"

namespace sounds {

inline constexpr const char* kTap = "tap";                 // a tap on the line
inline constexpr const char* kWorker = "worker";           // a worker joins the floor, bought or granted
inline constexpr const char* kMerge = "merge";             // three workers become one of the next tier
inline constexpr const char* kStand = "stand";             // a stand is built
inline constexpr const char* kBox = "box";                 // a full box pays
inline constexpr const char* kCoin = "coin";               // the box's coins reach the money counter
inline constexpr const char* kOffer = "offer";             // an offer popup opens
inline constexpr const char* kBoostStart = "boost-start";  // a boost starts
inline constexpr const char* kBoostEnd = "boost-end";      // and runs out
inline constexpr const char* kMusic = "music";             // the loop under the game's scenes

// Every name above: each must have its file.
inline constexpr std::array kAll = {kTap, kWorker, kMerge, kStand, kBox, kCoin, kOffer, kBoostStart, kBoostEnd, kMusic};

// Raises the named sound now, or after delaySeconds of real time.
inline void Play(const char* name, float delaySeconds = 0) { services::Audio::Instance().Play(name, delaySeconds); }

}  // namespace sounds
