// A command line declared one option at a time. Each declaration gives CLI11 the option and
// gives the usage and the help their line, so neither text can leave an option out or say
// something the parser does not do.
#pragma once

#include <CLI/CLI.hpp>

#include <string>
#include <vector>

class CommandLine {
 public:
  explicit CommandLine(std::string program);

  // An option taking one value, shown as value ("N", "FILE"); help is one line, byDefault what
  // holds without the option.
  template <class T>
  CLI::Option* Add(const std::string& name, T& into, const std::string& value, const std::string& help,
                   const std::string& byDefault) {
    return Declared(app_.add_option(name, into), value, help, byDefault, false);
  }
  // An option that may be given any number of times, each value kept in order.
  CLI::Option* Repeated(const std::string& name, std::vector<std::string>& into, const std::string& value,
                        const std::string& help, const std::string& byDefault);
  // An option without a value; off unless given.
  CLI::Option* Flag(const std::string& name, bool& into, const std::string& help);
  // A required option that another one makes needless (--merge reads the play time from its
  // files): the synopsis and the help show it required, and a command line without either is
  // refused as CLI11 refuses a missing required option.
  void RequiredUnless(CLI::Option* option, const std::string& other);
  // Whether the option is on the parsed command line.
  bool Given(const std::string& name) const { return app_.count(name) > 0; }
  // --version: prints line on stdout and ends the process with 0.
  void Version(const std::string& line);

  // The synopsis: every option in the order declared, wrapped under the program's name.
  std::string Usage() const;
  // The synopsis, then one line for each option with its default.
  std::string Help() const;

  // Parses argv. -h and --help print the help on stdout, --version its line, and end the process
  // with 0. A bad
  // command line prints "program: reason" and the usage on stderr and gives false; an option
  // the program does not know is named before anything else is checked, with the nearest known
  // one when it is close.
  bool Parse(int argc, char** argv);
  // "program: reason" and the usage on stderr, for the checks made after parsing.
  void Refuse(const std::string& reason) const;

  // The declared option nearest to an unknown name by edit distance, when it is close enough to
  // be a slip; empty otherwise.
  std::string Nearest(const std::string& unknown) const;

 private:
  struct Entry {
    CLI::Option* option;
    std::string value, help, byDefault;
    bool repeated;
    std::string unless;  // the option that makes this required one needless
    bool required() const { return option->get_required() || !unless.empty(); }
  };
  CLI::Option* Declared(CLI::Option* option, const std::string& value, const std::string& help,
                        const std::string& byDefault, bool repeated);
  // The first word left over that names no option, as "unknown option --x; did you mean --y?".
  std::string UnknownOption() const;

  std::string program_;
  CLI::App app_;
  std::vector<Entry> entries_;
};
