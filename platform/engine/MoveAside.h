// Moving a damaged file out of the way without deleting it, so that a person can still look at it
// while the program starts over with a fresh one.
#pragma once

#include <string>
#include <system_error>

namespace engine {

// Renames file and its SQLite companions (-wal, -shm, -journal) to "<file>.corrupt-<UTC time>",
// adding "-2", "-3"... when that name is taken. Returns the new name; empty (error set) on failure.
std::string MoveAside(const std::string& file, std::error_code& error);

}  // namespace engine
