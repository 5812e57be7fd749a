// Commit latency of the SQLite preference store on disk, over hours of play with the game's write
// pattern: a factory save at every product (its money changes, the rest is unchanged and skipped
// by the store), and now and then a purchase that also changes prices, counters and a slot. Only
// frames that write something commit, so only those are replayed. The game leaves a second
// between two saves and never less than a frame; here the checkpointer gets that frame after
// each commit (it rarely needs a tenth of it) and the rest of the second is a short pause.
// Prints p50/p99/max of the commit, the number of commits over 1 ms, and the longest journal; the
// median against its budget.
//
// PREFS_BENCH_HOURS (default 10) sets the hours of play, PREFS_BENCH_FRAME_US (default 16667)
// the time the checkpointer gets after a commit (0: none, commits then land on checkpoints far
// more often than in the game), PREFS_BENCH_GAP_US (default 1000) the pause after that, and
// PREFS_BENCH_CHECKPOINT_PAGES the journal length that asks for a checkpoint (a huge one shows
// the commits' spread without any checkpoint).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/engine/SqlitePreferenceStore.h"

namespace {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kSecondsPerProduct = 1.0;
constexpr int kProductsPerPurchase = 20;
constexpr int kSlots = 12;

int EnvInt(const char* name, int fallback) {
  const char* text = std::getenv(name);
  return text ? std::max(0, std::atoi(text)) : fallback;
}

// The keys of one factory's save, as FactoryManager::Save writes them.
void SaveFactory(engine::PreferenceStore& prefs, double money, int purchases) {
  prefs.SetFloat("Money0", money);
  prefs.SetInt("N0", 1 + purchases / 3);
  prefs.SetInt("N10", 1 + purchases / 5);
  prefs.SetFloat("CurrentOpPrice0", 100.0 * (1 + purchases));
  prefs.SetFloat("CurrentUpPrice0", 150.0 * (1 + purchases));
  prefs.SetFloat("CurrentStandPrice0", 1000.0 * (1 + purchases / 4));
  prefs.SetInt("StandValue0", 1 + purchases / 8);
  prefs.SetFloat("MoneyPer0", 5.0 + purchases);
  prefs.SetInt("BoxCapacity0", 4 + purchases / 6);
  prefs.SetFloat("MainMoney", money);
}

void Purchase(engine::PreferenceStore& prefs, int purchases) {
  prefs.SetInt("S" + std::to_string(purchases % kSlots / 3) + "_" + std::to_string(purchases % 3), 1 + purchases % 7);
  prefs.SetInt("FreeOp_0", purchases / 10);
}

double Percentile(std::vector<double> sorted, double p) {
  std::sort(sorted.begin(), sorted.end());
  return sorted[std::min(sorted.size() - 1, static_cast<size_t>(p * static_cast<double>(sorted.size())))];
}

void BM_CommitOverHoursOfPlay(benchmark::State& state) {
  const int hours = EnvInt("PREFS_BENCH_HOURS", 10);
  const auto gap = std::chrono::microseconds(EnvInt("PREFS_BENCH_GAP_US", 1000));
  const auto frame = std::chrono::microseconds(EnvInt("PREFS_BENCH_FRAME_US", 16667));
  const fs::path folder = fs::current_path() / ("bench-prefs-" + std::to_string(getpid()));
  const int products = static_cast<int>(hours * 3600 / kSecondsPerProduct);
  std::vector<double> micros;
  micros.reserve(static_cast<size_t>(products));
  uintmax_t largestJournal = 0;

  for (auto _ : state) {
    fs::remove_all(folder);
    auto store = engine::SqlitePreferenceStore::Open((folder / "prefs.db").string());
    if (std::getenv("PREFS_BENCH_CHECKPOINT_PAGES"))
      store->SetCheckpointPagesForTest(EnvInt("PREFS_BENCH_CHECKPOINT_PAGES", 0));
    double money = 0;
    int purchases = 0;
    for (int product = 0; product < products; ++product) {
      money += 7.5;
      if (product % kProductsPerPurchase == 0) Purchase(*store, ++purchases);
      SaveFactory(*store, money, purchases);
      const auto start = Clock::now();
      store->CommitFrame();
      micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
      if (product % 256 == 0) {
        std::error_code ignored;
        largestJournal = std::max<uintmax_t>(largestJournal, fs::file_size(folder / "prefs.db-wal", ignored));
      }
      if (frame.count() > 0) store->WaitForCheckpointsForTest(frame);
      std::this_thread::sleep_for(gap);
    }
  }
  fs::remove_all(folder);
  const auto over = std::count_if(micros.begin(), micros.end(), [](double us) { return us > 1000; });
  state.counters["commits"] = static_cast<double>(micros.size());
  state.counters["p50_us"] = Percentile(micros, 0.50);
  state.counters["p99_us"] = Percentile(micros, 0.99);
  state.counters["max_us"] = *std::max_element(micros.begin(), micros.end());
  state.counters["over_1ms"] = static_cast<double>(over);
  state.counters["journal_kb"] = static_cast<double>(largestJournal) / 1024;
  // Store writes are to cost the frame nothing worth counting: the median commit, as the frame
  // waits for it, within a microsecond.
  state.counters["p50_budget_us"] = 1;
  state.SetLabel(state.counters["p50_us"] <= 1 ? "p50 within budget" : "p50 over budget");
}
BENCHMARK(BM_CommitOverHoursOfPlay)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
