#include "app/Options.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "game/control/AutoPlayPolicy.h"

const char* Options::Usage() {
  return "usage: factory [--headless] [--autoplay] [--seconds N] [--data DIR] [--remote-config URL|FILE]\n"
         "               [--ads FILE] [--screenshot FILE.png] [--scene MainScene|AlterScene]\n"
         "               [--size WxH] [--seed S] [--bot greedy|tapper|idle|ads]\n";
}

std::string DefaultDataDir() {
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/factory";
  if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/factory";
  return "./factory-data";
}

std::optional<Options> Options::Parse(int argc, char** argv) {
  Options o;
  o.dataDir = DefaultDataDir();
  auto fail = [](const std::string& why) -> std::optional<Options> {
    std::fprintf(stderr, "factory: %s\n%s", why.c_str(), Usage());
    return std::nullopt;
  };
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    auto value = [&](const char* name) -> const char* {
      if (i + 1 >= argc) return nullptr;
      (void)name;
      return argv[++i];
    };
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--autoplay") {
      o.autoplay = true;
    } else if (a == "--seconds" || a == "--data" || a == "--remote-config" || a == "--ads" ||
               a == "--screenshot" || a == "--scene" || a == "--size" || a == "--seed" || a == "--bot") {
      const char* v = value(argv[i]);
      if (!v) return fail(std::string(a) + " needs a value");
      const std::string s = v;
      char* end = nullptr;
      if (a == "--seconds") {
        o.seconds = std::strtod(v, &end);
        if (*end || o.seconds < 0) return fail("--seconds takes a number of seconds");
      } else if (a == "--data") {
        o.dataDir = s;
      } else if (a == "--remote-config") {
        o.remoteConfig = s;
      } else if (a == "--ads") {
        o.ads = s;
      } else if (a == "--screenshot") {
        o.screenshot = s;
      } else if (a == "--scene") {
        o.scene = s;
      } else if (a == "--bot") {
        if (!AutoPlayPolicy::StyleNamed(s)) return fail("--bot takes greedy, tapper, idle or ads");
        o.bot = s;
        o.autoplay = true;
      } else if (a == "--seed") {
        o.seed = static_cast<unsigned>(std::strtoul(v, &end, 10));
        if (*end) return fail("--seed takes a whole number");
      } else {
        if (std::sscanf(v, "%dx%d", &o.width, &o.height) != 2 || o.width < 64 || o.height < 64)
          return fail("--size takes WIDTHxHEIGHT");
      }
    } else if (a == "--help" || a == "-h") {
      std::fputs(Usage(), stdout);
      std::exit(0);
    } else {
      return fail("unknown option " + std::string(a));
    }
  }
  return o;
}
