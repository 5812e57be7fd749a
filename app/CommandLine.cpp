#include "app/CommandLine.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace {
constexpr size_t kWidth = 100;      // the synopsis wraps before this column
constexpr size_t kHelpColumn = 28;  // where an option's help starts

// Insertions, deletions and substitutions that turn a into b.
size_t EditDistance(const std::string& a, const std::string& b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

std::string WithoutDashes(const std::string& name) {
  return name.substr(std::min(name.find_first_not_of('-'), name.size()));
}

// A word meant as an option: dashes and a letter ("-5" is a number given where none was asked).
bool LooksLikeOption(const std::string& word) {
  const size_t start = word.find_first_not_of('-');
  return start > 0 && start <= 2 && start < word.size() && std::isalpha(static_cast<unsigned char>(word[start]));
}
}  // namespace

CommandLine::CommandLine(std::string program) : program_(std::move(program)) {
  // As before, an option given twice takes its last value.
  app_.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
}

CLI::Option* CommandLine::Declared(CLI::Option* option, const std::string& value, const std::string& help,
                                   const std::string& byDefault, bool repeated) {
  entries_.push_back({option, value, help, byDefault, repeated, {}});
  return option;
}

CLI::Option* CommandLine::Repeated(const std::string& name, std::vector<std::string>& into, const std::string& value,
                                   const std::string& help, const std::string& byDefault) {
  CLI::Option* option = app_.add_option(name, into)->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  // One value each time: the word after it is the next option or stray, not a second value.
  option->allow_extra_args(false);
  return Declared(option, value, help, byDefault, true);
}

CLI::Option* CommandLine::Flag(const std::string& name, bool& into, const std::string& help) {
  return Declared(app_.add_flag(name, into), "", help, "off", false);
}

std::string CommandLine::Usage() const {
  const std::string lead = "usage: " + program_ + " ";
  std::string text = lead, line = lead;
  for (const Entry& e : entries_) {
    std::string item = e.option->get_name() + (e.value.empty() ? "" : " " + e.value);
    if (!e.required()) item = "[" + item + "]";
    if (e.repeated) item += "...";
    if (line.size() > lead.size() && line.size() + item.size() > kWidth) {
      text += "\n" + std::string(lead.size(), ' ');
      line = std::string(lead.size(), ' ');
    } else if (line.size() > lead.size()) {
      text += " ";
      line += " ";
    }
    text += item;
    line += item;
  }
  return text + "\n";
}

std::string CommandLine::Help() const {
  std::string text = Usage() + "\n";
  for (const Entry& e : entries_) {
    std::string head = "  " + e.option->get_name() + (e.value.empty() ? "" : " " + e.value);
    head += std::string(head.size() < kHelpColumn ? kHelpColumn - head.size() : 1, ' ');
    text += head + e.help + (e.required() ? " (required)" : " (default: " + e.byDefault + ")") + "\n";
  }
  const std::string help = "  -h, --help";
  return text + help + std::string(kHelpColumn - help.size(), ' ') + "this text\n";
}

std::string CommandLine::Nearest(const std::string& unknown) const {
  const std::string name = WithoutDashes(unknown);
  std::string best;
  size_t bestDistance = 3;  // two slips at most
  for (const Entry& e : entries_) {
    const std::string known = WithoutDashes(e.option->get_name());
    const size_t d = EditDistance(name, known);
    // Less than half the name changed: "seed" is no slip for "send".
    if (d < bestDistance && 2 * d < std::max(name.size(), known.size())) {
      bestDistance = d;
      best = e.option->get_name();
    }
  }
  return best;
}

std::string CommandLine::UnknownOption() const {
  const std::vector<std::string> left = app_.remaining(false);
  for (const std::string& word : left) {
    if (!LooksLikeOption(word)) continue;
    const std::string name = word.substr(0, word.find('='));
    const std::string nearest = Nearest(name);
    return "unknown option " + name + (nearest.empty() ? "" : "; did you mean " + nearest + "?");
  }
  return left.empty() ? std::string() : CLI::ExtrasError(left).what();
}

void CommandLine::Refuse(const std::string& reason) const {
  std::fprintf(stderr, "%s: %s\n%s%s --help explains every option\n", program_.c_str(), reason.c_str(), Usage().c_str(),
               program_.c_str());
}

void CommandLine::RequiredUnless(CLI::Option* option, const std::string& other) {
  option->required(false);
  for (Entry& e : entries_)
    if (e.option == option) e.unless = other;
}

void CommandLine::Version(const std::string& line) {
  Declared(app_.set_version_flag("--version", line), "", "print \"" + line + "\" and end", "off", false);
}

bool CommandLine::Parse(int argc, char** argv) {
  try {
    app_.parse(argc, argv);
    for (const Entry& e : entries_)
      if (!e.unless.empty() && e.option->count() == 0 && !Given(e.unless)) {
        Refuse(e.option->get_name() + " is required");
        return false;
      }
    return true;
  } catch (const CLI::CallForHelp&) {
    std::fputs(Help().c_str(), stdout);
    std::exit(0);
  } catch (const CLI::CallForVersion& e) {
    std::printf("%s\n", e.what());
    std::exit(0);
  } catch (const CLI::ParseError& e) {
    // The words the parser could not place are all known by now, whatever it refused first: a
    // mistyped name explains the rest ("--minute 5" leaves --minutes missing).
    if (const std::string unknown = UnknownOption(); !unknown.empty()) {
      Refuse(unknown);
    } else if (dynamic_cast<const CLI::ArgumentMismatch*>(&e)) {
      // With one value per option, a mismatch is always a value missing at the end of the line.
      const std::string what = e.what();
      Refuse(what.substr(0, what.find(':')) + " needs a value");
    } else {
      Refuse(e.what());
    }
    return false;
  }
}
