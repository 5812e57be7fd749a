// The tuning options both executables take: --set KEY=VALUE (a settings field in the remote key
// form, checked as a remote value is) and --export-config FILE.
#pragma once

#include <string>
#include <vector>

class CommandLine;
struct Options;

// A --set value as KEY and VALUE, split at its first '=' (a flag written True or False as JSON
// writes it); false when there is no '=' or the key is empty.
bool SplitSet(const std::string& text, std::string& key, std::string& value);

// Declares --set and --export-config, filling options.sets and options.exportConfig.
void AddTuningOptions(CommandLine& cli, Options& options);

// Makes the settings groups the game tunes known to the tuning model (their current values count
// as authored, so this comes before any remote value), each with whether remote values reach it.
// Does nothing for groups already known.
void TrackTunableGroups();
// Starts this run's tuning afresh: tracks the groups, then sets each KEY=VALUE. The values were
// checked when the options were read; one that fails now ends the run with its reason.
void StartTuning(const std::vector<std::string>& sets);
// Writes the tuning model's document (every field that differs from the authored content and
// that remote values can set; a value tuned in a group they never reach is left out) to path, replacing it whole, so
// that runs writing it at once leave one complete document. False, with the reason in why, when it cannot.
bool WriteExportedConfig(const std::string& path, std::string& why);
