// The desktop's save audit for a save the browser build left: the browser test hands it the save's
// text (and, after reopening the page on it, the page's summary line), and it checks the floor
// and its ledger by the same rules as the kill tests of the desktop game.
//
// usage: web_save_audit_child SAVE_TEXT_FILE [SUMMARY_FILE]
// Prints "ok" (exit 0) or every fault on one line (exit 1); exit 2 when a file cannot be read.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <variant>

#include "platform/web/SaveText.h"
#include "tests/app/SaveAudit.h"

namespace {
bool ReadFile(const char* path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream all;
  all << in.rdbuf();
  text = all.str();
  return true;
}

// The save's numbers as the desktop audit reads them from its database: text values are left out
// there too.
saveaudit::Saved Numbers(const web::SavedValues& values) {
  saveaudit::Saved saved;
  for (const auto& [key, value] : values) {
    if (const int* i = std::get_if<int>(&value)) saved[key] = static_cast<int64_t>(*i);
    if (const double* d = std::get_if<double>(&value)) saved[key] = *d;
  }
  return saved;
}
}  // namespace

// An exception ends the child abnormally, which the browser test reports as a failed audit.
int main(int argc, char** argv) {  // NOLINT(bugprone-exception-escape)
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: web_save_audit_child SAVE_TEXT_FILE [SUMMARY_FILE]\n");
    return 2;
  }
  std::string text, summary, why;
  if (!ReadFile(argv[1], text) || (argc == 3 && !ReadFile(argv[2], summary))) {
    std::fprintf(stderr, "web_save_audit_child: cannot read its files\n");
    return 2;
  }
  const std::optional<web::ReadSave> save = web::ReadSaveText(text, &why);
  std::string faults;
  if (!save) {
    faults = "the save cannot be read (" + why + ")";
  } else {
    for (const auto& [key, reason] : save->unreadable) faults += key + " cannot be read (" + reason + "); ";
    const saveaudit::Saved saved = Numbers(save->values);
    faults += saveaudit::FloorFaults(saved);
    if (argc == 3) faults += saveaudit::RestoreFaults(saved, nlohmann::json::parse(summary, nullptr, false));
  }
  std::printf("%s\n", faults.empty() ? "ok" : faults.c_str());
  return faults.empty() ? 0 : 1;
}
