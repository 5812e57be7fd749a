// The SQLite side of the preference store: one table of (key, kind, value), the schema version in
// PRAGMA user_version, WAL journal, prepared statements reused by every frame's transaction.
#include "platform/engine/PreferenceFile.h"

#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "platform/engine/Log.h"
#include "platform/engine/SaveFileChecks.h"

namespace engine {
namespace {
using Value = CachedPreferenceStore::Value;
using Failure = PreferenceFile::Failure;

constexpr const char* kSchemaVersion = "1";
// Long enough to ride out another connection's checkpoint, short enough that a file held locked
// by another process stalls a frame only briefly.
constexpr int kBusyTimeoutMs = 200;
// The journal length that asks for a checkpoint (about half a megabyte of pages) and the factor
// beyond it where the commit checkpoints by itself, because the checkpointer could not keep up:
// the journal stays within about a megabyte whatever the rate of commits, which a small disk
// holds beside the save.
constexpr int kCheckpointPages = 128;
constexpr int kCheckpointInCommitFactor = 2;
// A journal file started over is cut back to this length (PRAGMA journal_size_limit): one large
// commit does not keep its length on disk, and the usual length keeps its space, which the next
// commits reuse even on a full disk.
constexpr int kJournalLimitBytes = 1 << 20;
// How long a commit that checkpoints by itself waits for the checkpointer's work to end: its
// checkpoint needs the lock the checkpointer holds while it copies.
constexpr auto kLongestWaitForCheckpointer = std::chrono::seconds(1);
enum Kind : int { kInt = 0, kFloat = 1, kString = 2 };

constexpr const char* kCreateSchema =
    "BEGIN IMMEDIATE;"
    "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value);"
    "PRAGMA user_version = 1;"
    "COMMIT;";

const std::string kJournalSizeLimit = "PRAGMA journal_size_limit = " + std::to_string(kJournalLimitBytes);

bool IsCorruption(int code) {
  const int primary = code & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// The writer waits for another connection's lock in short steps at first: the checkpointer holds
// the write lock for about a millisecond when it starts the journal over, and SQLite's own wait
// sleeps a whole millisecond at its first try. Gives up after about kBusyTimeoutMs.
int WaitForLock(void*, int tries) {
  constexpr int kShortTries = 20, kShortStepMicros = 50;
  constexpr int kLongTries = kBusyTimeoutMs - kShortTries * kShortStepMicros / 1000;
  if (tries >= kShortTries + kLongTries) return 0;
  std::this_thread::sleep_for(tries < kShortTries ? std::chrono::microseconds(kShortStepMicros)
                                                  : std::chrono::microseconds(1000));
  return 1;
}

// SQLite's message, with the system's for a failed file operation ("disk I/O error (No space left
// on device)").
std::string ErrorText(sqlite3* db) {
  std::string text = sqlite3_errmsg(db);
  const int primary = sqlite3_errcode(db) & 0xff;
  const int systemError = sqlite3_system_errno(db);
  if (systemError != 0 && (primary == SQLITE_IOERR || primary == SQLITE_FULL || primary == SQLITE_CANTOPEN))
    text += " (" + std::generic_category().message(systemError) + ")";
  return text;
}

Failure FailureOf(sqlite3* db, int code, const std::string& step) {
  return {IsCorruption(code), step + ": " + (db ? ErrorText(db) : sqlite3_errstr(code)), code};
}

// What a read-only connection answers when the read needs to create or write a file beside the
// database (the journal or its index), which a read-only folder or a full disk refuses.
bool NeedsWriteAccess(int code) {
  const int primary = code & 0xff;
  return primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN || primary == SQLITE_IOERR || primary == SQLITE_FULL;
}

// A SQLite URI naming path, with the characters that mean something in a URI escaped.
std::string FileUri(const std::string& path, const char* query) {
  std::error_code ignored;
  std::string name = std::filesystem::absolute(path, ignored).string();
  if (name.empty()) name = path;
  std::string uri = name.front() == '/' ? "file://" : "file:";  // "file://" + "/a" names /a on this host
  for (const char c : name) {
    if (c == '%' || c == '?' || c == '#') {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
      uri += hex;
    } else {
      uri += c;
    }
  }
  return uri + "?" + query;
}

// A crash leaves the last commits in the journal beside the file.
bool HasJournal(const std::string& path) {
  std::error_code ignored;
  const std::string journal = path + "-wal";
  if (!std::filesystem::is_regular_file(journal, ignored)) return false;
  const auto size = std::filesystem::file_size(journal, ignored);
  return !ignored && size > 0;
}

std::string Join(const std::vector<std::string>& names) {
  std::string out;
  for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
  return out.empty() ? "none" : out;
}

// SQLite's integrity report spans lines; a log line must not.
std::string OneLine(std::string text) {
  constexpr size_t kLongest = 200;
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  if (text.size() > kLongest) text = text.substr(0, kLongest) + "...";
  return text;
}

// Runs a query and collects its first column as text; SQLITE_OK or the failing result code.
int QueryColumn(sqlite3* db, const char* sql, std::vector<std::string>& rows) {
  sqlite3_stmt* s = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
  if (rc != SQLITE_OK) return rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    rows.emplace_back(text ? text : "");
  }
  sqlite3_finalize(s);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Checks a just-opened file: nothing when it may be used, `fresh` when it has no schema yet.
std::optional<Failure> Check(sqlite3* db, bool& fresh) {
  std::vector<std::string> verdict, version, tables, columns;
  if (int rc = QueryColumn(db, "PRAGMA quick_check", verdict)) return FailureOf(db, rc, "integrity check");
  if (verdict.empty() || verdict.front() != "ok")
    return Failure{true, "integrity check: " + OneLine(verdict.empty() ? std::string("no answer") : verdict.front())};
  if (int rc = QueryColumn(db, "PRAGMA user_version", version)) return FailureOf(db, rc, "schema version");
  const char* listTables =
      "SELECT name FROM sqlite_schema WHERE type IN ('table', 'view') AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
      "ORDER BY name";
  if (int rc = QueryColumn(db, listTables, tables)) return FailureOf(db, rc, "schema");
  if (int rc = QueryColumn(db, "SELECT name FROM pragma_table_info('prefs') ORDER BY cid", columns))
    return FailureOf(db, rc, "schema");
  const std::string v = version.empty() ? "0" : version.front();
  if (v == "0" && tables.empty()) {
    fresh = true;
    return {};
  }
  const bool known = v == kSchemaVersion && tables == std::vector<std::string>{"prefs"} &&
                     columns == std::vector<std::string>{"key", "kind", "value"};
  if (known) return {};
  return Failure{
      true, "unknown schema (version " + v + "; tables " + Join(tables) + "; prefs columns " + Join(columns) + ")"};
}

// WAL with synchronous=NORMAL: COMMIT returns only after the transaction's frames are written to
// the WAL file, and the kernel keeps written data when our process is killed a moment later, so a
// process crash never loses a committed frame. Only a power cut or an OS crash can drop the latest
// commits, and even then the file falls back to an earlier whole commit, never to a half one.
std::optional<Failure> Configure(sqlite3* db, bool fresh) {
  std::vector<std::string> mode;
  if (int rc = QueryColumn(db, "PRAGMA journal_mode = WAL", mode)) return FailureOf(db, rc, "journal mode");
  if (int rc = sqlite3_exec(db, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr))
    return FailureOf(db, rc, "synchronous mode");
  // Checkpoints are ours (OnCommit): SQLite's own would run inside a frame's commit.
  if (int rc = sqlite3_exec(db, "PRAGMA wal_autocheckpoint = 0", nullptr, nullptr, nullptr))
    return FailureOf(db, rc, "checkpoints");
  if (int rc = sqlite3_exec(db, kJournalSizeLimit.c_str(), nullptr, nullptr, nullptr))
    return FailureOf(db, rc, "journal size limit");
  if (!fresh) return {};
  if (int rc = sqlite3_exec(db, kCreateSchema, nullptr, nullptr, nullptr)) {
    Failure failure = FailureOf(db, rc, "create schema");
    if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return failure;
  }
  return {};
}

std::string ColumnBytes(sqlite3_stmt* s, int column) {
  const void* data =
      sqlite3_column_type(s, column) == SQLITE_BLOB ? sqlite3_column_blob(s, column) : sqlite3_column_text(s, column);
  const int size = sqlite3_column_bytes(s, column);
  return data ? std::string(static_cast<const char*>(data), static_cast<size_t>(size)) : std::string();
}

// What a row's value column holds, for the reason of a row that cannot be read.
const char* StoredTypeName(int type) {
  switch (type) {
    case SQLITE_INTEGER: return "an integer";
    case SQLITE_FLOAT: return "a float";
    case SQLITE_TEXT: return "text";
    case SQLITE_BLOB: return "bytes";
    default: return "no value";
  }
}

// Reads a row's value into `out`; when the row cannot be read, says why instead. A number stored
// under the other number kind keeps its own type, so that a read of the wrong kind can still
// convert it; an integer beyond the int range reads as the nearest int bound, and the game's range
// check of that value reports it.
std::optional<std::string> DecodeValue(sqlite3_stmt* s, Value& out) {
  if (sqlite3_column_type(s, 1) != SQLITE_INTEGER)
    return "kind is " + std::string(StoredTypeName(sqlite3_column_type(s, 1)));
  const sqlite3_int64 kind = sqlite3_column_int64(s, 1);
  const int type = sqlite3_column_type(s, 2);
  const bool number = kind == kInt || kind == kFloat;
  if (number && type == SQLITE_INTEGER) {
    const sqlite3_int64 v = sqlite3_column_int64(s, 2);
    if (kind == kFloat) {
      out = static_cast<double>(v);
      return std::nullopt;
    }
    constexpr sqlite3_int64 lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    out = static_cast<int>(std::clamp(v, lo, hi));
    return std::nullopt;
  }
  if (number && type == SQLITE_FLOAT) {
    out = sqlite3_column_double(s, 2);
    return std::nullopt;
  }
  if (kind == kFloat && type == SQLITE_NULL) {  // SQLite keeps NaN as NULL
    out = std::numeric_limits<double>::quiet_NaN();
    return std::nullopt;
  }
  if (kind == kString && (type == SQLITE_TEXT || type == SQLITE_BLOB)) {
    out = ColumnBytes(s, 2);
    return std::nullopt;
  }
  if (!number && kind != kString) return "unknown kind " + std::to_string(kind);
  const char* kindName = kind == kInt ? "integer" : kind == kFloat ? "float" : "text";
  return std::string(StoredTypeName(type)) + " under the " + kindName + " kind";
}

void BindValue(sqlite3_stmt* s, const Value& value) {
  if (const int* i = std::get_if<int>(&value)) {
    sqlite3_bind_int(s, 2, kInt);
    sqlite3_bind_int64(s, 3, *i);
  } else if (const double* d = std::get_if<double>(&value)) {
    sqlite3_bind_int(s, 2, kFloat);
    sqlite3_bind_double(s, 3, *d);
  } else {
    const auto& text = std::get<std::string>(value);
    sqlite3_bind_int(s, 2, kString);
    sqlite3_bind_text64(s, 3, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
  }
}

// ---- checkpoints off the frame ----------------------------------------------------------------

// At most this many checkpoints a second: a writer that outpaces them (which the game never is)
// does not keep the disk busy with fsyncs, and the journal's own bound still holds.
constexpr auto kShortestGap = std::chrono::milliseconds(20);

// Copies the journal into the file; returns the journal's length when all of it was copied and no
// commit came after, so that the journal may start over, and 0 otherwise. The passes never hold the
// writer off: the first takes what was there when it began, commits during it are taken by the
// next, which is quick (nothing copied, no fsync) once none came. When commits keep coming (a
// checkpoint's fsyncs outlast a frame on a slow disk), the few frames left are copied while the
// writer waits a moment.
int CopyAll(sqlite3* db) {
  constexpr int kPasses = 3;
  int previous = -1;
  for (int pass = 0; pass < kPasses; ++pass) {
    int journal = 0, copied = 0;
    // Failing (a full disk): the journal stays whole, the next request tries again.
    if (sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &journal, &copied) != SQLITE_OK) return 0;
    if (copied != journal) return 0;  // a reader still needs the older frames
    if (journal == previous) return journal;
    previous = journal;
  }
  int journal = 0, copied = 0;
  const int rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_RESTART, &journal, &copied);
  return rc == SQLITE_OK && copied == journal ? journal : 0;
}

// Starts the journal over once the checkpoint has copied all of it. The first commit into a
// journal started over writes its header and syncs it, so that a power cut cannot mix old frames
// with new; made here, that fsync stays off the frame. The commit rewrites the schema version as
// it is. A game commit that comes first starts the journal over itself; so does one after a
// failure.
bool StartJournalOver(sqlite3* db) {
  if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
  sqlite3_stmt* read = nullptr;
  std::string rewrite;
  if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &read, nullptr) == SQLITE_OK &&
      sqlite3_step(read) == SQLITE_ROW)
    rewrite = "PRAGMA user_version = " + std::to_string(sqlite3_column_int64(read, 0));
  sqlite3_finalize(read);
  const bool written = !rewrite.empty() && sqlite3_exec(db, rewrite.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  const bool committed = written && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
  if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  return committed;
}
}  // namespace

PreferenceFile::Opened PreferenceFile::Open(const std::string& path) {
  Opened out;
  // SQLite would wait forever to read a FIFO, and fail on a folder only after creating beside it.
  if (std::optional<NotAFile> notAFile = FindNotAFile(path)) {
    out.failure = {false, notAFile->reason};
    return out;
  }
  // SQLite would pass over a journal that is not one; it goes aside, unless the file is damaged too
  // and goes aside with it.
  const std::optional<std::string> journalFault = JournalHeaderFault(path);
  if (journalFault && ReadThrough(FileUri(path, "immutable=1")).readOnly) {
    out.failure = {false, *journalFault, 0, true};
    return out;
  }
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  std::unique_ptr<PreferenceFile> file(new PreferenceFile(db));  // closes db on every early return
  if (rc != SQLITE_OK) {
    out.failure = FailureOf(db, rc, "open");
    return out;
  }
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_handler(db, &WaitForLock, nullptr);
  // SQLite falls back to reading a file it may not write; such a file is for OpenReadOnly.
  if (sqlite3_db_readonly(db, "main") == 1) {
    out.failure = {false, "open: no write access to the file", SQLITE_READONLY};
    return out;
  }
  // Until the file has passed its checks, closing must not checkpoint or delete its WAL: a file
  // that is moved aside keeps its journal as it was found.
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  bool fresh = false;
  std::optional<Failure> failure = Check(db, fresh);
  if (!failure) failure = Configure(db, fresh);
  if (!failure && !file->PrepareStatements()) failure = FailureOf(db, sqlite3_errcode(db), "prepare");
  if (!failure) {
    if (int load = file->LoadRows(out)) failure = FailureOf(db, load, "load");
  }
  if (failure) {
    out = Opened{};
    out.failure = *failure;
    // SQLite replays any journal beside the file, also one of another file: when that is what
    // fails the checks, the file without it is sound.
    if (failure->corrupt && HasJournal(path) && ReadThrough(FileUri(path, "immutable=1")).readOnly)
      out.failure = {false, "its journal does not belong to it (with it, " + failure->reason + ")", failure->code,
                     true};
    return out;
  }
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  sqlite3_wal_hook(db, &PreferenceFile::OnCommit, file.get());
  out.file = std::move(file);
  return out;
}

// A read-only connection reads the journal a crash left beside the file as long as the journal's
// index file is there or can be made. Without either, the journal is read from a private copy; a
// file whose journal cannot be used is read as it is ("immutable": no journal, no index, no locks).
PreferenceFile::Opened PreferenceFile::OpenReadOnly(const std::string& path) {
  Opened out;
  const std::optional<NotAFile> notAFile = FindNotAFile(path);
  if (notAFile && !notAFile->companion) {
    out.failure = {false, notAFile->reason};
    return out;
  }
  bool journalToBlame = false;  // the file fails its checks with the journal
  if (!notAFile) {
    out = ReadThrough(FileUri(path, "mode=ro"));
    journalToBlame = out.failure.corrupt && HasJournal(path);
    if (out.readOnly || !(NeedsWriteAccess(out.failure.code) || journalToBlame)) return out;
  }
  if (HasJournal(path) && !journalToBlame) {
    Opened copy = ReadCopy(path);
    if (copy.readOnly || copy.failure.corrupt) return copy;
  }
  Opened alone = ReadThrough(FileUri(path, "immutable=1"));
  if (journalToBlame && !alone.readOnly) return out;  // the file is damaged itself
  alone.journalUnread = alone.readOnly && HasJournal(path);
  return alone;
}

// Only a connection that may write beside a journal can rebuild the journal's index: the file and
// its journal are copied to a folder of our own in the temp folder and opened the ordinary way.
PreferenceFile::Opened PreferenceFile::ReadCopy(const std::string& path) {
  namespace fs = std::filesystem;
  Opened out;
  std::error_code error;
  std::string folder = (fs::temp_directory_path(error) / "prefs-copy-XXXXXX").string();
  if (error || !mkdtemp(folder.data())) {
    out.failure = {false, "copy: no temp folder", 0};
    return out;
  }
  const std::string copy = (fs::path(folder) / "prefs.db").string();
  // The copies take the originals' permissions, which may forbid writing: ours may be written.
  const fs::perms ours = fs::perms::owner_read | fs::perms::owner_write;
  for (const char* suffix : {"", "-wal"}) {
    if (!error) fs::copy_file(path + suffix, copy + suffix, error);
    if (!error) fs::permissions(copy + suffix, ours, error);
  }
  if (error) {
    out.failure = {false, "copy: " + error.message(), 0};
  } else {
    out = Open(copy);
    out.readOnly = out.file != nullptr;
    out.file.reset();  // closes the copy before it goes
  }
  fs::remove_all(folder, error);
  return out;
}

PreferenceFile::Opened PreferenceFile::ReadThrough(const std::string& uri) {
  Opened out;
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
  const std::unique_ptr<PreferenceFile> file(new PreferenceFile(db));  // closes db when done
  if (rc != SQLITE_OK) {
    out.failure = FailureOf(db, rc, "open");
    return out;
  }
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  bool fresh = false;  // an empty file: no rows to read
  std::optional<Failure> failure = Check(db, fresh);
  if (!failure && !fresh) {
    if (int load = file->LoadRows(out)) failure = FailureOf(db, load, "load");
  }
  if (failure) {
    out.failure = *failure;
    out.values.clear();
    out.unreadable.clear();
    out.skippedRows = 0;
    return out;
  }
  out.readOnly = true;
  return out;
}

// Moves the preference file's checkpoints (copying the journal back into the file, with two
// fsyncs) off the frame: a thread of its own, on a connection of its own, runs a passive
// checkpoint when the writer asks for one. A passive checkpoint never waits for the writer and the
// writer never waits for it; only starting the journal over takes the write lock, for about a
// millisecond right after a checkpoint, which the game's next save is much further away than.
class PreferenceFile::Checkpointer {
 public:
  // Opens a second connection to the file at path (which must exist and be in WAL mode) and
  // starts the thread; null when either fails, and the writer then checkpoints by itself.
  static std::unique_ptr<Checkpointer> Start(const std::string& path);
  // Stops the thread after the checkpoint in progress, if any, and closes the connection.
  ~Checkpointer();
  Checkpointer(const Checkpointer&) = delete;
  Checkpointer& operator=(const Checkpointer&) = delete;

  // Asks for a checkpoint; returns at once. Requests while one is waiting or running fold into one.
  void Request();
  // Blocks until no checkpoint is asked for or running, or for at most `longest`; false when that
  // time ran out.
  bool WaitUntilIdle(std::chrono::microseconds longest);

 private:
  explicit Checkpointer(sqlite3* db) : db_(db) {}
  void Run();
  // The journal's length after each commit of this connection, which tells whether it started over.
  static int OnOwnCommit(void* self, sqlite3* db, const char* name, int pages);

  sqlite3* db_ = nullptr;
  int journalAfterOwnCommit_ = 0;  // the thread's only
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  bool requested_ = false;
  bool running_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

std::unique_ptr<PreferenceFile::Checkpointer> PreferenceFile::Checkpointer::Start(const std::string& path) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    sqlite3_close_v2(db);
    return nullptr;
  }
  // The checkpoint syncs the journal before it copies and the file before it lets the journal be
  // reused; closing must leave the final checkpoint to the writer's own connection.
  sqlite3_exec(db, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
  sqlite3_exec(db, "PRAGMA wal_autocheckpoint = 0", nullptr, nullptr, nullptr);
  // This connection starts the journal over, which is when SQLite cuts the journal file back.
  sqlite3_exec(db, kJournalSizeLimit.c_str(), nullptr, nullptr, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  // Copying the last frames and starting the journal over wait for the game's commit to end.
  sqlite3_busy_handler(db, &WaitForLock, nullptr);
  std::unique_ptr<Checkpointer> checkpointer(new Checkpointer(db));
  sqlite3_wal_hook(db, &Checkpointer::OnOwnCommit, checkpointer.get());
  try {
    checkpointer->thread_ = std::thread(&Checkpointer::Run, checkpointer.get());
  } catch (const std::system_error&) {
    return nullptr;  // closes the connection
  }
  return checkpointer;
}

PreferenceFile::Checkpointer::~Checkpointer() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
  sqlite3_close_v2(db_);
}

void PreferenceFile::Checkpointer::Request() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (requested_) return;
    requested_ = true;
  }
  wake_.notify_one();
}

bool PreferenceFile::Checkpointer::WaitUntilIdle(std::chrono::microseconds longest) {
  std::unique_lock<std::mutex> lock(mutex_);
  return idle_.wait_for(lock, longest, [this] { return stopping_ || (!requested_ && !running_); });
}

int PreferenceFile::Checkpointer::OnOwnCommit(void* self, sqlite3*, const char*, int pages) {
  static_cast<Checkpointer*>(self)->journalAfterOwnCommit_ = pages;
  return SQLITE_OK;
}

void PreferenceFile::Checkpointer::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return requested_ || stopping_; });
    if (stopping_) break;
    requested_ = false;
    running_ = true;
    lock.unlock();
    // Started over, the journal holds the one page of that commit; otherwise more than was copied.
    const int copied = CopyAll(db_);
    const bool startedOver = copied > 0 && StartJournalOver(db_) && journalAfterOwnCommit_ <= copied;
    lock.lock();
    if (startedOver) requested_ = false;  // asked for by commits into the journal that is gone
    running_ = false;
    idle_.notify_all();
    wake_.wait_for(lock, kShortestGap, [this] { return stopping_; });
    if (stopping_) break;
  }
  running_ = false;
  idle_.notify_all();
}

PreferenceFile::PreferenceFile(sqlite3* db) : db_(db), checkpointPages_(kCheckpointPages) {}

PreferenceFile::~PreferenceFile() {
  checkpointer_.reset();  // its connection goes first: the writer's close makes the last checkpoint
  for (sqlite3_stmt* s : {begin_, commit_, rollback_, upsert_, erase_}) sqlite3_finalize(s);
  sqlite3_close_v2(db_);
}

bool PreferenceFile::Write(const std::vector<CachedPreferenceStore::Change>& changes, std::string& error) {
  bool ok = Step(begin_);
  for (size_t i = 0; ok && i < changes.size(); ++i) ok = WriteChange(changes[i]);
  if (ok && Step(commit_)) return true;
  error = lastError_;
  // A failed COMMIT may already have rolled the transaction back.
  if (!sqlite3_get_autocommit(db_)) Step(rollback_);
  return false;
}

bool PreferenceFile::CopyTo(const std::string& path, std::string& why) {
  sqlite3_stmt* copy = nullptr;
  int rc = sqlite3_prepare_v2(db_, "VACUUM INTO ?1", -1, &copy, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_bind_text(copy, 1, path.c_str(), -1, SQLITE_TRANSIENT);
  if (rc == SQLITE_OK) rc = sqlite3_step(copy);
  if (rc != SQLITE_DONE) why = sqlite3_errmsg(db_);
  sqlite3_finalize(copy);
  return rc == SQLITE_DONE;
}

bool PreferenceFile::Execute(const std::string& sql) {
  char* message = nullptr;
  const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message);
  if (rc != SQLITE_OK) Log::Write("Preference statement failed (" + std::string(message ? message : "?") + "): " + sql);
  sqlite3_free(message);
  return rc == SQLITE_OK;
}

void PreferenceFile::StartCheckpointer(const std::string& path) { checkpointer_ = Checkpointer::Start(path); }

void PreferenceFile::WaitForCheckpoints(std::chrono::microseconds longest) {
  if (checkpointer_) checkpointer_->WaitUntilIdle(longest);
}

int PreferenceFile::OnCommit(void* self, sqlite3* db, const char* name, int pages) {
  auto* file = static_cast<PreferenceFile*>(self);
  // Shorter than after the last commit: the journal has started over since.
  if (pages < file->checkpointPages_ || pages < file->journalAfterLastCommit_) file->checkpointInCommitAt_ = 0;
  file->journalAfterLastCommit_ = pages;
  if (pages < file->checkpointPages_) return SQLITE_OK;
  if (file->checkpointer_) file->checkpointer_->Request();
  const int inCommit =
      file->checkpointer_ ? file->checkpointPages_ * kCheckpointInCommitFactor : file->checkpointPages_;
  if (pages < std::max(inCommit, file->checkpointInCommitAt_)) return SQLITE_OK;
  // The checkpointer did not start the journal over in time (commits came faster than its passes),
  // or there is none: this commit waits for the checkpointer's work, which then meets no commit, or
  // copies the journal itself, so that the next commit starts it over. A failed or busy checkpoint
  // leaves the journal whole; the commit itself has succeeded. Should the journal still not start
  // over (another process reads an old snapshot), the next try waits until it has grown by another
  // checkpoint's length, so that a stuck checkpoint does not stall every frame.
  if (file->checkpointer_)
    file->checkpointer_->WaitUntilIdle(kLongestWaitForCheckpointer);
  else
    sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  file->checkpointInCommitAt_ = pages + file->checkpointPages_;
  return SQLITE_OK;
}

bool PreferenceFile::PrepareStatements() {
  const std::pair<sqlite3_stmt**, const char*> statements[] = {
      {&begin_, "BEGIN IMMEDIATE"},
      {&commit_, "COMMIT"},
      {&rollback_, "ROLLBACK"},
      {&upsert_,
       "INSERT INTO prefs (key, kind, value) VALUES (?1, ?2, ?3) "
       "ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value"},
      {&erase_, "DELETE FROM prefs WHERE key = ?1"},
  };
  for (const auto& [slot, sql] : statements)
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, slot, nullptr) != SQLITE_OK) return false;
  return true;
}

bool PreferenceFile::Step(sqlite3_stmt* statement) {
  const int rc = sqlite3_step(statement);
  const bool ok = rc == SQLITE_DONE || rc == SQLITE_ROW;
  if (!ok) lastError_ = ErrorText(db_);
  sqlite3_reset(statement);
  return ok;
}

bool PreferenceFile::WriteChange(const CachedPreferenceStore::Change& change) {
  sqlite3_stmt* s = change.erase ? erase_ : upsert_;
  sqlite3_bind_text64(s, 1, change.key.data(), change.key.size(), SQLITE_STATIC, SQLITE_UTF8);
  if (!change.erase) BindValue(s, change.value);
  const bool ok = Step(s);
  sqlite3_clear_bindings(s);
  return ok;
}

int PreferenceFile::LoadRows(Opened& out) {
  sqlite3_stmt* s = nullptr;
  int rc = sqlite3_prepare_v2(db_, "SELECT key, kind, value FROM prefs", -1, &s, nullptr);
  if (rc != SQLITE_OK) return rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    if (sqlite3_column_type(s, 0) == SQLITE_NULL) {
      ++out.skippedRows;
      continue;
    }
    std::string key = ColumnBytes(s, 0);
    Value value = 0;
    if (std::optional<std::string> why = DecodeValue(s, value)) {
      out.values.erase(key);
      out.unreadable.insert_or_assign(std::move(key), std::move(*why));
    } else {
      out.unreadable.erase(key);
      out.values.insert_or_assign(std::move(key), std::move(value));
    }
  }
  sqlite3_finalize(s);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

}  // namespace engine
