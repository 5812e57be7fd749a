// Looks at the files of one SQLite save before SQLite opens them: something that is not a regular
// file at one of the names would hang or fail the open, and a journal that is not a SQLite
// journal holds nothing the save can use.
#pragma once

#include <optional>
#include <string>

namespace engine {

// What stands at a save's name, or at its journal's or index's, in place of a regular file.
struct NotAFile {
  std::string reason;      // "prefs.db-wal is a FIFO, not a regular file"
  bool companion = false;  // at the journal's or the index's name; the save itself is a file
};

// The first of path, path-wal and path-shm that exists and is not a regular file (a FIFO, a
// socket, a device, a folder; a symlink counts as what it points to). Looks with stat only, so
// that nothing is opened. Nothing when each is a regular file or absent.
std::optional<NotAFile> FindNotAFile(const std::string& path);

// Why the journal beside path (path-wal) cannot be a SQLite journal: it is cut off inside its
// header, or its header is not one. Nothing when there is no journal, it is empty, or its header
// reads as a journal's.
std::optional<std::string> JournalHeaderFault(const std::string& path);

}  // namespace engine
