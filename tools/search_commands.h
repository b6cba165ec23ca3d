// The search subcommands of vnsearch: search, nearby, nearest and keypad.
// They drive the library only through its exported functions.
#ifndef VN_TOOLS_SEARCH_COMMANDS_H_
#define VN_TOOLS_SEARCH_COMMANDS_H_

#include <string>

#include <CLI/CLI.hpp>

#include "tools/search_session.h"

namespace VnTool {

// Options of `vnsearch nearby` and `vnsearch nearest`.
struct PositionOptions {
  std::string index;
  double lon = 0, lat = 0;
  std::string keyword;  // nearby: names holding it
  int category = -1;    // -1: every category
  int radius = 0;       // nearest: metres
  std::string mode;     // nearest: "0" category, "1", other: every object
  int maxResults = 20;
  double timeout = 30;  // seconds to wait for the end of the search
  bool json = false;
};

int RunSearch(const SearchOptions& options);
int RunNearby(const PositionOptions& options);
int RunNearest(const PositionOptions& options);
int RunKeypad(const SearchOptions& options);

// Adds the four subcommands to `app`; after parsing, Chosen() tells
// whether one of them was given and Run() runs it.
class SearchCommands {
 public:
  explicit SearchCommands(CLI::App& app);
  bool Chosen() const;
  int Run() const;

 private:
  // `types`: the search types the command offers, for its help.
  void AddKeypadOptions(CLI::App* command, SearchOptions& options, const std::string& types);
  void AddPositionOptions(CLI::App* command, PositionOptions& options);

  SearchOptions search_, keypad_;
  PositionOptions nearby_, nearest_;
  CLI::App* searchCommand_;
  CLI::App* nearbyCommand_;
  CLI::App* nearestCommand_;
  CLI::App* keypadCommand_;
};

}  // namespace VnTool

#endif  // VN_TOOLS_SEARCH_COMMANDS_H_
