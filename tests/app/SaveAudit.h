// Reading a save the built game left and auditing it as a player's next start would meet it: an
// intact database, a floor the game could have been in, a ledger in which every worker, merge and
// stand on the floor was paid for (or granted by a rewarded ad) and every payment has its goods,
// and a restart that restores exactly what was saved. Shared by the kill and clean-stop tests.
#pragma once

#include <sqlite3.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "game/line/Tier.h"

namespace saveaudit {

using Saved = std::map<std::string, std::variant<int64_t, double>>;

inline const std::string& GameExe() {
  static const std::string exe = std::string(FACTORY_BUILD_DIR) + "/app/factory";
  return exe;
}

// Opens the save read-only, as a player's next start would find it; empty error when it is sound.
inline std::string ReadSave(const std::string& path, Saved& saved) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    std::string error = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close(db);
    return "cannot open: " + error;
  }
  std::string error;
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW) {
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

inline bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

inline double Number(const Saved& saved, const std::string& key) {
  const auto it = saved.find(key);
  if (it == saved.end()) return 0;
  return std::visit([](auto v) { return static_cast<double>(v); }, it->second);
}

inline double NumberOr(const Saved& saved, const std::string& key, double absent) {
  return saved.count(key) ? Number(saved, key) : absent;
}

// A slot's type code is saved as "S<stand>_<slot>_<factory>".
inline bool IsSlotKey(const std::string& key) {
  return key.size() > 1 && key[0] == 'S' && std::isdigit(static_cast<unsigned char>(key[1]));
}
inline bool IsSlotKeyOf(const std::string& key, const std::string& f) {
  return IsSlotKey(key) && std::count(key.begin(), key.end(), '_') == 2 && key.substr(key.rfind('_') + 1) == f;
}
inline int StandOfSlotKey(const std::string& key) { return std::atoi(key.c_str() + 1); }

// The workers of each tier on factory f's saved floor. Its first slot holds an Operator until a
// save says otherwise.
// By pay index.
inline std::array<double, kMaxTiers> WorkersByTier(const Saved& saved, const std::string& f) {
  std::array<double, kMaxTiers> workers{};
  workers[static_cast<size_t>(PayIndex(Tier::Operator))] = saved.count("S0_0_" + f) ? 0.0 : 1.0;
  for (const auto& [key, value] : saved) {
    const std::optional<Tier> tier = TierFromSlotCode(static_cast<int>(Number(saved, key)));
    if (IsSlotKeyOf(key, f) && tier && *tier != Tier::None) workers[static_cast<size_t>(PayIndex(*tier))] += 1;
  }
  return workers;
}

// ---- the ledger -------------------------------------------------------------------------------

// How one factory of the level order prices its purchases, from the authored content: its economy
// group's base prices and growth, its template's merge addend and key suffix, and the counters a
// floor nobody has bought on yet starts from (a first game starts the first factory at 1, a later
// factory is first opened on a saved game and starts at 0).
struct PriceRules {
  std::string suffix;         // the factory number the floor's keys end in
  bool firstFactory = false;  // the first factory's formulas; the others grow by a fraction
  double op = 0, up = 0, stand = 0;
  int64_t opVar1 = 0, opVar2 = 0, upVar1 = 0, upVar2 = 0, z1 = 0;
  double yuzdeOp = 0, yuzdeMerge = 0, yuzdeStand = 0;
  int startN = 0, startN1 = 0;
};

inline nlohmann::json ContentFile(const std::string& relative) {
  std::ifstream in(std::string(FACTORY_CONTENT_DIR) + "/" + relative);
  return nlohmann::json::parse(in, nullptr, false);
}

// One entry per factory of the authored level order (the runs audited here take no remote values).
inline const std::vector<PriceRules>& Rules() {
  static const std::vector<PriceRules> rules = [] {
    std::vector<PriceRules> all;
    const nlohmann::json order = ContentFile("settings/LevelSettings.json")["LevelOrder"];
    for (size_t k = 0; order.is_array() && k < order.size(); ++k) {
      const nlohmann::json level = ContentFile("levels/" + order[k].get<std::string>() + ".json");
      const nlohmann::json e = ContentFile("settings/" + level["economy"][k].get<std::string>() + ".json");
      PriceRules r;
      r.suffix = std::to_string(level["factoryNum"].get<int>());
      r.firstFactory = k == 0 || k > 3;
      r.op = e["opPriceVar"], r.up = e["upgradeVar"], r.stand = e["standPriceVar"];
      r.opVar1 = e["opVar1"], r.opVar2 = e["opVar2"], r.upVar1 = e["upVar1"], r.upVar2 = e["upVar2"];
      r.z1 = level.value("z1", 0);
      r.yuzdeOp = e["yuzdeOp"], r.yuzdeMerge = e["yuzdeMerge"], r.yuzdeStand = e["yuzdeStand"];
      r.startN = r.startN1 = k == 0 ? 1 : 0;
      all.push_back(r);
    }
    return all;
  }();
  return rules;
}

// A run of purchases of one kind: what they cost together and the price of the next one.
struct Paid {
  double spent = 0;
  double next = 0;
};

// Far beyond any run's purchases: a counter above it is a fault, not a loop to run.
constexpr int64_t kMostPurchases = 1000000;

inline Paid WorkersPaid(const PriceRules& r, int64_t count) {
  Paid p{0, r.op};
  int64_t n = r.startN;
  for (int64_t i = 0; i < count; ++i) {
    p.spent += p.next;
    n += 1;
    p.next = r.firstFactory ? static_cast<double>(r.opVar1 + n * r.opVar2) : p.next + p.next * r.yuzdeOp;
  }
  return p;
}

inline Paid MergesPaid(const PriceRules& r, int64_t count) {
  Paid p{0, r.up};
  int64_t n1 = r.startN1;
  for (int64_t i = 0; i < count; ++i) {
    p.spent += p.next;
    p.next += r.firstFactory ? static_cast<double>(r.upVar1 + n1 * (r.z1 + r.upVar2)) : p.next * r.yuzdeMerge;
    n1 += 1;
  }
  return p;
}

inline Paid StandsPaid(const PriceRules& r, int64_t count) {
  Paid p{0, r.stand};
  for (int64_t i = 0; i < count; ++i) {
    p.spent += p.next;
    p.next = r.firstFactory ? p.next + p.next + 3500 : p.next + p.next * r.yuzdeStand;
  }
  return p;
}

inline bool SamePrice(double a, double b) {
  return std::fabs(a - b) <= 1e-9 * std::max({1.0, std::fabs(a), std::fabs(b)});
}

// What one factory's save says was bought: paid (by the counters and the prices they led to) and
// granted by rewarded ads (the grant records), per kind.
struct Purchases {
  int64_t workers = 0, merges = 0, stands = 0;
  int64_t grantedWorkers = 0, grantedMerges = 0, grantedStands = 0;
  double spent = 0;
};

inline std::string Text(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

// Reads factory r's payments from the save and checks that the prices are the ones that many
// purchases lead to; faults are added to faults.
inline Purchases PaymentsOf(const Saved& saved, const PriceRules& r, std::string& faults) {
  auto fault = [&](const std::string& what) { faults += "factory " + r.suffix + ": " + what + "; "; };
  Purchases p;
  p.workers = static_cast<int64_t>(NumberOr(saved, "N_" + r.suffix, r.startN)) - r.startN;
  p.merges = static_cast<int64_t>(NumberOr(saved, "N1_" + r.suffix, r.startN1)) - r.startN1;
  p.grantedWorkers = static_cast<int64_t>(Number(saved, "FreeOp_" + r.suffix));
  p.grantedMerges = static_cast<int64_t>(Number(saved, "FreeUp_" + r.suffix));
  p.grantedStands = static_cast<int64_t>(Number(saved, "FreeStand_" + r.suffix));
  for (int64_t count : {p.workers, p.merges, p.grantedWorkers, p.grantedMerges, p.grantedStands})
    if (count < 0 || count > kMostPurchases) {
      fault("a purchase counter outside 0.." + std::to_string(kMostPurchases));
      return p;
    }
  const Paid workers = WorkersPaid(r, p.workers), merges = MergesPaid(r, p.merges);
  const double opPrice = NumberOr(saved, "OpPrice_" + r.suffix, r.op);
  const double upPrice = NumberOr(saved, "UpPrice_" + r.suffix, r.up);
  if (!SamePrice(opPrice, workers.next))
    fault("worker price " + Text(opPrice) + " after " + std::to_string(p.workers) + " paid workers, which make it " +
          Text(workers.next));
  if (!SamePrice(upPrice, merges.next))
    fault("merge price " + Text(upPrice) + " after " + std::to_string(p.merges) + " paid merges, which make it " +
          Text(merges.next));
  // No counter follows the stands: the price tells how many were paid for.
  const double standPrice = NumberOr(saved, "StandPrice_" + r.suffix, r.stand);
  const int64_t built = std::clamp<int64_t>(static_cast<int64_t>(Number(saved, "StandValue_" + r.suffix)), 0, 64);
  Paid stands = StandsPaid(r, 0);
  while (p.stands <= built && !SamePrice(standPrice, stands.next)) stands = StandsPaid(r, ++p.stands);
  if (p.stands > built) {
    fault("stand price " + Text(standPrice) + " follows from no number of paid stands up to the " +
          std::to_string(built) + " built");
    p.stands = 0, stands = StandsPaid(r, 0);
  }
  p.spent = workers.spent + merges.spent + stands.spent;
  return p;
}

// Every way factory r's saved floor and its payments disagree: a worker, merge or stand on the
// floor that was neither paid for nor granted, or a payment without its goods.
inline std::string LedgerFaults(const Saved& saved, const PriceRules& r) {
  std::string faults;
  auto fault = [&](const std::string& what) { faults += "factory " + r.suffix + ": " + what + "; "; };
  const Purchases p = PaymentsOf(saved, r, faults);
  // Every bought worker adds one Operator's worth; a merge turns three workers of a tier into one
  // of the next, so it keeps the worth (a worker of pay index k is 3^k Operators) and takes two workers.
  const std::array<double, kMaxTiers> tiers = WorkersByTier(saved, r.suffix);
  double worth = 0, workers = 0;
  for (Tier t : WorkerTiers()) {
    const size_t k = static_cast<size_t>(PayIndex(t));
    worth += tiers[k] * std::pow(3.0, static_cast<double>(k));
    workers += tiers[k];
  }
  const double bought = worth - 1;  // less the Operator every floor starts with
  const double merged = (worth - workers) / 2;
  if (bought != static_cast<double>(p.workers + p.grantedWorkers))
    fault("the floor holds " + Text(bought) + " bought workers; " + std::to_string(p.workers) + " were paid for and " +
          std::to_string(p.grantedWorkers) + " granted");
  if (merged != static_cast<double>(p.merges + p.grantedMerges))
    fault("the floor shows " + Text(merged) + " merges; " + std::to_string(p.merges) + " were paid for and " +
          std::to_string(p.grantedMerges) + " granted");
  const double built = Number(saved, "StandValue_" + r.suffix);
  if (built != static_cast<double>(p.stands + p.grantedStands))
    fault(Text(built) + " stands built after the first; " + std::to_string(p.stands) + " were paid for and " +
          std::to_string(p.grantedStands) + " granted");
  for (const auto& [key, value] : saved)
    if (IsSlotKeyOf(key, r.suffix) && Number(saved, key) != 0 && StandOfSlotKey(key) > built)
      fault(key + " holds a worker on a stand not built");
  return faults;
}

// What the save says was spent on factory index k (paid purchases only), or a negative number
// when its ledger does not add up.
inline double SpentOn(const Saved& saved, size_t k) {
  if (k >= Rules().size()) return -1;
  std::string faults;
  const Purchases p = PaymentsOf(saved, Rules()[k], faults);
  return faults.empty() ? p.spent : -1;
}

// ---- the floor and its restart -----------------------------------------------------------------

// Every reason the saved floor is not one the game could have been in; empty when consistent.
inline std::string FloorFaults(const Saved& saved) {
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
  // The ledger of every factory reached so far.
  const double reached = std::max(factory, Number(saved, "LastFactory"));
  for (size_t k = 0; k < Rules().size() && static_cast<double>(k) <= reached; ++k)
    faults += LedgerFaults(saved, Rules()[k]);
  return faults;
}

// What a restart restores from the save: the game's summary line after its first frame. It runs
// on a copy of the folder, so that the run that left the save can go on from its own file.
inline nlohmann::json RestoredState(const std::filesystem::path& dir) {
  const std::filesystem::path copy = dir.string() + "-restore";
  std::filesystem::remove_all(copy);
  std::filesystem::copy(dir, copy);
  const std::string command =
      "'" + GameExe() + "' --headless --scene MainScene --seconds 0.017 --data '" + copy.string() + "' 2>/dev/null";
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
inline std::string RestoreFaults(const Saved& saved, const nlohmann::json& restored) {
  if (!restored.is_object() || !restored["factory"].is_number()) return "no summary line after the restart";
  if (!saved.count("MainMoney")) return "";  // nothing saved yet: a fresh start
  std::string faults;
  auto expect = [&](const char* what, double want, const nlohmann::json& got) {
    if (!got.is_number() || got.get<double>() != want)
      faults += std::string(what) + " restored as " + got.dump() + ", saved " + std::to_string(want) + "; ";
  };
  const std::string f = std::to_string(static_cast<int>(Number(saved, "FactoryValue")));
  expect("factory", Number(saved, "FactoryValue") + 1, restored["factory"]);  // the line counts from 1
  expect("money", Number(saved, "MainMoney"), restored["money"]);
  expect("stands", Number(saved, "StandValue_" + f) + 1, restored["stands"]);  // the line counts built stands
  const std::pair<const char*, const char*> prices[] = {
      {"worker", "OpPrice_"}, {"merge", "UpPrice_"}, {"stand", "StandPrice_"}};
  for (const auto& [name, key] : prices)
    if (saved.count(key + f)) expect(name, Number(saved, key + f), restored["prices"][name]);
  const std::array<double, kMaxTiers> workers = WorkersByTier(saved, f);
  for (Tier t : WorkerTiers()) {
    const size_t k = static_cast<size_t>(PayIndex(t));
    expect(("workers of tier " + std::to_string(SlotCode(t))).c_str(), workers[k], restored["workers"][k]);
  }
  return faults;
}

}  // namespace saveaudit
