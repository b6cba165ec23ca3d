/*
 * Declares the four search subcommands with CLI11 and starts the one that was parsed. The options
 * are bound by reference to this object's members, so the object must stay in place and alive
 * until parsing is over. The two keypad-style commands share one set of options and the two
 * position commands another, but each command fills its own structure. Parsing checks presence and
 * number format; the ranges named in the help texts are not enforced here.
 */
#include "tools/search_commands.h"

namespace VnTool {

SearchCommands::SearchCommands(CLI::App& app) {
  searchCommand_ =
      app.add_subcommand("search",
                         "Types KEYS one at a time into a keypad search and prints each answer "
                         "(keyword, keys that may follow, matches), then the results");
  AddKeypadOptions(searchCommand_, search_, "ada (or area), road, poi, tel or crossroad");
  searchCommand_->add_option("--road", search_.road,
                             "crossroad: the road whose crossroads are listed");
  searchCommand_->add_flag("--json", search_.json,
                           "machine-readable output; faults too, as one JSON object on stderr");
  // A positional argument that is not marked as required, because a crossroad search runs without
  // keys.
  searchCommand_->add_option("KEYS", search_.keys,
                             "the keys typed, in order (letters are upper-cased for pinyin, "
                             "fullpinyin and english input); none for a crossroad search");

  keypadCommand_ =
      app.add_subcommand("keypad",
                         "Interactive keypad: type keys (a key that may not follow is refused), "
                         "see the keys that may follow, the matches and the first results "
                         "(arrows pick, Enter shows, Esc quits); for hanzi input any character "
                         "is typed and the characters that follow are a pick list "
                         "(Left/Right pick, Tab adds)");
  // The list of types is help text and restricts nothing: the value of --type is stored as it was
  // typed.
  AddKeypadOptions(keypadCommand_, keypad_, "ada (or area), road, poi or tel");

  nearbyCommand_ =
      app.add_subcommand("nearby",
                         "Objects around a position: of one category in growing rings, or "
                         "whose names hold a keyword; nearest first");
  AddPositionOptions(nearbyCommand_, nearby_);
  nearbyCommand_->add_option("--keyword", nearby_.keyword,
                             "names holding this text (any category)");

  nearestCommand_ =
      app.add_subcommand("nearest", "Objects within a radius of a position, nearest first");
  AddPositionOptions(nearestCommand_, nearest_);
  nearestCommand_->add_option("--radius", nearest_.radius, "radius in metres")->required();
  // Kept as text, so an option left out stays an empty string and differs from a typed 0. The
  // default can therefore depend on whether --category was given.
  nearestCommand_->add_option(
      "--mode", nearest_.mode,
      "objects listed: 0 the category of --category, 1 the first object type "
      "of the map's second group, anything else every object (default: 0 "
      "with --category, otherwise 2)");
}

void SearchCommands::AddKeypadOptions(CLI::App* c, SearchOptions& o, const std::string& types) {
  c->add_option("--index", o.index, "index directory (vnsearch build)")->required();
  c->add_option("--type", o.type, types)->required();
  c->add_option("--input", o.input,
                "hanzi, pinyin (initials), fullpinyin or english (default pinyin)");
  // The callback records that --area was given, which the number cannot tell, as code 0 is a valid
  // value for the whole map. With --area 0 a --level is accepted; without --area
  // KeypadSession::Open refuses it. Capturing o by reference is sound after this method returns,
  // because o refers to a member of SearchCommands.
  c->add_option("--area", o.area,
                "administrative code of the area searched (default: the "
                "whole map); for ada (area), the areas one level below it are listed")
      ->each([&o](const std::string&) { o.hasArea = true; });
  c->add_option("--level", o.level, "level of --area (0-2; default: found from the area tree)");
  c->add_option("--category", o.category, "poi: the point-of-interest category (1-31, 34-36)");
  c->add_option("--max", o.maxResults, "most results (1-200, default 20)");
}

void SearchCommands::AddPositionOptions(CLI::App* c, PositionOptions& o) {
  c->add_option("--index", o.index, "index directory (vnsearch build)")->required();
  c->add_option("--lon", o.lon, "longitude in degrees, east positive")->required();
  c->add_option("--lat", o.lat, "latitude in degrees, north positive")->required();
  c->add_option("--category", o.category,
                "point-of-interest category (1-31, 34-36; default every one)");
  c->add_option("--max", o.maxResults, "most results (1-200, default 20)");
  c->add_option("--timeout", o.timeout, "seconds to wait for the end of the search (default 30)");
  c->add_flag("--json", o.json,
              "machine-readable output; faults too, as one JSON object on stderr");
}

// Meaningful after the application has parsed its arguments; before that no subcommand counts as
// parsed.
bool SearchCommands::Chosen() const {
  return searchCommand_->parsed() || nearbyCommand_->parsed() || nearestCommand_->parsed() ||
         keypadCommand_->parsed();
}

// Call it after Chosen() has answered true: the keypad is the fallback, so without a parsed
// subcommand it would start with unfilled options. If several were parsed, the first in this order
// would run alone.
int SearchCommands::Run() const {
  if (searchCommand_->parsed()) return RunSearch(search_);
  if (nearbyCommand_->parsed()) return RunNearby(nearby_);
  if (nearestCommand_->parsed()) return RunNearest(nearest_);
  return RunKeypad(keypad_);
}

}  // namespace VnTool
