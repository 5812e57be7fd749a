/*
 * Passes text between the C++ game and the page's JavaScript through small EM_JS functions.
 * Outgoing strings are lent as UTF-8 pointers, which the script decodes during the call. Questions
 * run the other way: a function placed on Module calls WebPageAnswer with its index into
 * g_answers.
 */
#include "platform/web/WebPage.h"

#include <emscripten/emscripten.h>

#include <cstdlib>
#include <vector>

#include "platform/services/JsonLinesWriter.h"

namespace web {
namespace {
// clang-format off
EM_JS(char*, QueryText, (), {
  const q = window.location.search || "";
  const n = lengthBytesUTF8(q) + 1;
  const p = _malloc(n);
  stringToUTF8(q, p, n);
  return p;
});
// clang-format on

// clang-format off
EM_JS(void, CallPage, (const char* what, const char* text), {
  if (Module.onGame) Module.onGame(UTF8ToString(what), UTF8ToString(text));
});
// clang-format on

// clang-format off
EM_JS(void, RecordInPage, (const char* file, const char* line), {
  const from = UTF8ToString(file);
  const entry = UTF8ToString(line);
  console.log(from + ": " + entry);
  (Module.records = Module.records || []).push({file: from, line: entry});
  // clang-format on
});

// clang-format off
EM_JS(void, MarkInPage, (const char* name), { performance.mark(UTF8ToString(name)); });
// clang-format on

// clang-format off
EM_JS(void, DefineAnswer, (const char* name, int index), {
  Module[UTF8ToString(name)] = () => UTF8ToString(_WebPageAnswer(index));
});
// clang-format on

void (*g_frame)() = nullptr;
// Only appended to: each page function holds an index into it, so removing or reordering entries
// would make it run another's answer.
std::vector<std::function<std::string()>> g_answers;
}  // namespace

// The text stays until the next question: the page copies it at once.
extern "C" EMSCRIPTEN_KEEPALIVE const char* WebPageAnswer(int index) {
  static std::string text;
  text = g_answers.at(static_cast<size_t>(index))();
  return text.c_str();
}

void AnswerPage(const std::string& name, std::function<std::string()> answer) {
  g_answers.push_back(std::move(answer));
  // Taken after the push, so the first answer gets index 1 - 1 = 0.
  DefineAnswer(name.c_str(), static_cast<int>(g_answers.size() - 1));
}

std::string PageQuery() {
  char* raw = QueryText();
  std::string query(raw);
  // QueryText allocates with _malloc and leaves the buffer to its caller, hence free, once the
  // string has its copy.
  std::free(raw);
  return query;
}

void TellPage(const std::string& what, const std::string& text) { CallPage(what.c_str(), text.c_str()); }

void RecordToPage() {
  services::JsonLinesWriter::SetSink(
      [](const std::string& file, const std::string& line) { RecordInPage(file.c_str(), line.c_str()); });
}

void MarkPage(const std::string& name) { MarkInPage(name.c_str()); }

double PageNowMs() { return emscripten_get_now(); }

void RunOnAnimationFrames(void (*frame)()) {
  g_frame = frame;
  // Rate 0 follows the browser's requestAnimationFrame, and false lets this call return at once,
  // so frame must not rely on the caller's locals.
  emscripten_set_main_loop([] { g_frame(); }, 0, false);
}

void StopAnimationFrames() { emscripten_cancel_main_loop(); }

}  // namespace web
