// What the game and its page say to each other: the query string in, the game's news out (the
// page script in index.html turns it into the summary element and the numbers a tester reads),
// the answers a test asks for, marks on the page's timeline, the records of the service stand-ins
// into the page's downloadable log, and the animation frames that run the game.
#pragma once

#include <functional>
#include <string>

namespace web {

// window.location.search, with its '?'.
std::string PageQuery();
// Calls Module.onGame(what, text) in the page, when the page has it.
void TellPage(const std::string& what, const std::string& text);
// Makes Module[name]() in the page return what answer() gives at that moment: what a test reads
// of the running game (its summary line, where its widgets are) without changing anything.
void AnswerPage(const std::string& name, std::function<std::string()> answer);
// Sends every JSON-lines record (analytics, attribution, telemetry) to the console and to the
// page's record log instead of a file.
void RecordToPage();
// performance.mark(name): a moment of the game on the page's timeline, as measuring tools read it.
void MarkPage(const std::string& name);
// The page's clock in milliseconds (performance.now()).
double PageNowMs();
// Runs frame() on each of the page's animation frames until StopAnimationFrames.
void RunOnAnimationFrames(void (*frame)());
void StopAnimationFrames();

}  // namespace web
