// The built game killed with SIGKILL at random moments and restarted on the same data folder: after
// every kill the save must be an intact database holding a consistent floor that a restart restores
// exactly, and no progress lost.
#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <variant>

namespace {
using Saved = std::map<std::string, std::variant<int64_t, double>>;

// Kills per run; FACTORY_CRASH_KILLS sets more for long runs (./dev crash-test N).
int KillCount() {
  const char* n = std::getenv("FACTORY_CRASH_KILLS");
  return n && std::atoi(n) > 0 ? std::atoi(n) : 200;
}

const std::string& GameExe() {
  static const std::string exe = std::string(FACTORY_BUILD_DIR) + "/app/factory";
  return exe;
}

pid_t StartGame(const std::string& dataDir) {
  const std::string& exe = GameExe();
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    execl(exe.c_str(), exe.c_str(), "--headless", "--autoplay", "--scene", "MainScene", "--seconds", "100000",
          "--data", dataDir.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

// Opens the save read-only, as a player's next start would find it; empty error when it is sound.
std::string ReadSave(const std::string& path, Saved& saved) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    std::string error = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close(db);
    return "cannot open: " + error;
  }
  std::string error;
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK &&
      sqlite3_step(s) == SQLITE_ROW) {
    const std::string verdict = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    if (verdict != "ok") error = "integrity check: " + verdict;
  } else {
    error = std::string("integrity check failed to run: ") + sqlite3_errmsg(db);
  }
  sqlite3_finalize(s);
  if (error.empty() && sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &s, nullptr) == SQLITE_OK) {
    while (sqlite3_step(s) == SQLITE_ROW) {
      const std::string key = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
      if (sqlite3_column_type(s, 1) == SQLITE_INTEGER)
        saved[key] = static_cast<int64_t>(sqlite3_column_int64(s, 1));
      else if (sqlite3_column_type(s, 1) == SQLITE_FLOAT)
        saved[key] = sqlite3_column_double(s, 1);
    }
    sqlite3_finalize(s);
  }
  sqlite3_close(db);
  return error;
}

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

double Number(const Saved& saved, const std::string& key) {
  const auto it = saved.find(key);
  if (it == saved.end()) return 0;
  return std::visit([](auto v) { return static_cast<double>(v); }, it->second);
}

// A slot's type code is saved as "S<stand>_<slot>_<factory>".
bool IsSlotKey(const std::string& key) { return key.size() > 1 && key[0] == 'S' && std::isdigit(static_cast<unsigned char>(key[1])); }

// The workers of each tier on factory f's saved floor. Its first slot holds an Operator until a
// save says otherwise.
std::array<double, 6> WorkersByTier(const Saved& saved, const std::string& f) {
  std::array<double, 6> workers{saved.count("S0_0_" + f) ? 0.0 : 1.0, 0, 0, 0, 0, 0};
  for (const auto& [key, value] : saved) {
    const int tier = static_cast<int>(Number(saved, key));
    const bool slotOfThisFloor =
        IsSlotKey(key) && std::count(key.begin(), key.end(), '_') == 2 && key.substr(key.rfind('_') + 1) == f;
    if (slotOfThisFloor && tier >= 1 && tier <= 6) workers[static_cast<size_t>(tier - 1)] += 1;
  }
  return workers;
}

// Every reason the saved floor is not one the game could have been in; empty when consistent.
std::string FloorFaults(const Saved& saved) {
  std::string faults;
  auto fault = [&](const std::string& key, const std::string& what) { faults += key + " " + what + "; "; };
  const double factory = Number(saved, "FactoryValue");
  if (factory < 0 || factory > 3) fault("FactoryValue", "outside 0..3");
  if (Number(saved, "LastFactory") < factory) fault("LastFactory", "below FactoryValue");
  for (const auto& [key, value] : saved) {
    const double v = Number(saved, key);
    if (IsSlotKey(key)) {
      if (!std::holds_alternative<int64_t>(value) || v < 0 || v > 6) fault(key, "slot type outside 0..6");
    } else if (StartsWith(key, "OpPrice_") || StartsWith(key, "UpPrice_") || StartsWith(key, "StandPrice_")) {
      if (!std::isfinite(v) || v <= 0) fault(key, "price not positive and finite");
    } else if (StartsWith(key, "Money") || key == "MainMoney") {
      if (!std::isfinite(v) || v < 0) fault(key, "money not finite and non-negative");
    } else if (StartsWith(key, "N_") || StartsWith(key, "N1_") || StartsWith(key, "StandValue_")) {
      if (v < 0) fault(key, "count below zero");
    }
  }
  // Every worker paid for stands on the floor: merges keep a factory's workers in Operator units
  // (a tier-t worker is 3^(t-1) of them) and free workers only add, so the units never fall below
  // the paid count "N_<factory>" (which starts at 1, for the worker a fresh floor has).
  for (const auto& [key, value] : saved) {
    if (!StartsWith(key, "N_")) continue;
    const std::array<double, 6> workers = WorkersByTier(saved, key.substr(2));
    double units = 0;
    for (int t = 0; t < 6; ++t) units += workers[static_cast<size_t>(t)] * std::pow(3.0, t);
    if (units < Number(saved, key))
      fault(key, "counts workers paid for that are not on the floor (" + std::to_string(units) + ")");
  }
  return faults;
}

// What a restart restores from the save: the game's summary line after its first frame. It runs
// on a copy of the folder, so that the kill sequence goes on from the killed game's own file.
nlohmann::json RestoredState(const std::filesystem::path& dir) {
  const std::filesystem::path copy = dir.string() + "-restore";
  std::filesystem::remove_all(copy);
  std::filesystem::copy(dir, copy);
  const std::string command = "'" + GameExe() + "' --headless --scene MainScene --seconds 0.017 --data '" +
                              copy.string() + "' 2>/dev/null";
  FILE* out = popen(command.c_str(), "r");
  std::string line, summary;
  char chunk[4096];
  while (out && std::fgets(chunk, sizeof chunk, out)) {
    line += chunk;
    if (line.back() != '\n') continue;
    if (line[0] == '{') summary = line;
    line.clear();
  }
  if (out) pclose(out);
  std::filesystem::remove_all(copy);
  return nlohmann::json::parse(summary, nullptr, false);
}

// Every way the restored state differs from the save it was restored from; empty when equal.
// Income per second is left out: a start computes it afresh from the floor.
std::string RestoreFaults(const Saved& saved, const nlohmann::json& restored) {
  if (!restored.is_object() || !restored["factory"].is_number()) return "no summary line after the restart";
  if (!saved.count("MainMoney")) return "";  // nothing saved yet: a fresh start
  std::string faults;
  auto expect = [&](const char* what, double want, const nlohmann::json& got) {
    if (!got.is_number() || got.get<double>() != want)
      faults += std::string(what) + " restored as " + got.dump() + ", saved " + std::to_string(want) + "; ";
  };
  const std::string f = std::to_string(static_cast<int>(Number(saved, "FactoryValue")));
  expect("factory", Number(saved, "FactoryValue"), restored["factory"]);
  expect("money", Number(saved, "MainMoney"), restored["money"]);
  expect("stands", Number(saved, "StandValue_" + f), restored["stands"]);
  const std::pair<const char*, const char*> prices[] = {{"worker", "OpPrice_"}, {"merge", "UpPrice_"}, {"stand", "StandPrice_"}};
  for (const auto& [name, key] : prices)
    if (saved.count(key + f)) expect(name, Number(saved, key + f), restored["prices"][name]);
  const std::array<double, 6> workers = WorkersByTier(saved, f);
  for (int t = 0; t < 6; ++t)
    expect(("workers of tier " + std::to_string(t + 1)).c_str(), workers[static_cast<size_t>(t)], restored["workers"][t]);
  return faults;
}

// Progress that only ever grows: the furthest factory reached and every purchase made.
struct Progress {
  double lastFactory = 0;
  double purchases = 0;
};

Progress ProgressOf(const Saved& saved) {
  Progress p{Number(saved, "LastFactory"), 0};
  for (const auto& [key, value] : saved)
    if (StartsWith(key, "N_") || StartsWith(key, "N1_")) p.purchases += Number(saved, key);
  return p;
}
}  // namespace

TEST(CrashHarness, EveryKillLeavesAnIntactConsistentSaveThatNeverLosesProgress) {
  const auto dir = std::filesystem::temp_directory_path() / ("factory-crash-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string db = (dir / "prefs.db").string();
  std::mt19937 random(20261223);
  std::uniform_int_distribution<int> delayMs(5, 200);

  const int kills = KillCount();
  int survived = 0, lost = 0;
  Progress best;
  for (int i = 0; i < kills; ++i) {
    const pid_t pid = StartGame(dir.string());
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(random)));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the game ended on its own before kill " << i;
    if (!std::filesystem::exists(db)) continue;  // killed before its first save

    Saved saved;
    const std::string error = ReadSave(db, saved);
    const std::string faults = error.empty() ? FloorFaults(saved) + RestoreFaults(saved, RestoredState(dir)) : error;
    const Progress now = ProgressOf(saved);
    const bool wentBack = now.lastFactory < best.lastFactory || now.purchases < best.purchases;
    EXPECT_EQ(faults, "") << "after kill " << i;
    EXPECT_FALSE(wentBack) << "after kill " << i << ": LastFactory " << now.lastFactory << " (was "
                           << best.lastFactory << "), purchases " << now.purchases << " (was " << best.purchases
                           << ")";
    if (!faults.empty() || wentBack) {
      ++lost;
    } else {
      ++survived;
      best = now;
    }
  }
  std::printf("crash harness: %d kills survived, %d states lost\n", survived, lost);
  EXPECT_EQ(lost, 0);
  std::filesystem::remove_all(dir);
}
