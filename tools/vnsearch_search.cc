// vnsearch search: a keypad search typed one key at a time, as an
// application's keypad would drive it.
#include <cstdio>
#include <exception>

#include "tools/command_status.h"
#include "tools/result_output.h"
#include "tools/search_session.h"
#include "tools/terminal_text.h"
#include "tools/vnsearch_commands.h"

namespace VnTool {
namespace {

// The area as JSON: null for the whole map.
nlohmann::json AreaJson(const KeypadSession& session) {
  if (session.areaLevel() < 0) return nullptr;
  return {{"code", session.areaCode()}, {"level", session.areaLevel()}};
}

// Opens a session, replays the keys as growing prefixes, then reads the results once, after the
// last key. A crossroad search skips the replay, so its answers stay empty and the later code
// tests for that.
int Search(const SearchOptions& options) {
  const char* command = "search";
  KeypadSession session;
  std::u16string keys;
  CommandError error;
  if (!session.Open(options, keys, error)) return Report(command, error, options.json);
  // CheckKeys fills in only the message, so it is wrapped in a Failure here, whereas Open supplies
  // a complete error.
  if (!session.CheckKeys(keys, error.message))
    return Report(command, Failure(error.message), options.json);
  const bool crossroad = session.type() == VN_SEARCH_CROSSROAD;
  TableColumns columns;
  columns.adminCode = session.type() == VN_SEARCH_ADA;
  const std::string input = InputShown(session.type(), session.inputMethod());

  // Said only when the search's files did not open: a search that opened
  // them prints what it always printed.
  const std::string startStatus = StatusWords(session.Status());
  std::vector<KeyAnswer> answers;
  if (!crossroad) {
    if (session.first().isNull) {
      return Report(command,
                    Failure(startStatus.empty() ? "the search could not start"
                                                : startStatus + ": the search could not start"),
                    options.json);
    }
    // Entry 0 is the answer before any key, so entry i belongs to the i-th key.
    answers.push_back(session.first());
    std::u16string typed;
    // KeyAt advances the position itself, which is why the loop has no increment. Type gets the
    // whole input so far, not the new key alone: with one-unit keys, "123" is sent as "1", "12"
    // and "123", giving four answers with the first.
    for (size_t at = 0; at < keys.size();) {
      typed += KeyAt(keys, at);
      answers.push_back(session.Type(typed));
    }
  }
  const std::vector<ResultRow> rows = ToRows(session.Results());
  // Read again after the typing and the results, so it can differ from startStatus, which serves
  // only the failure message above.
  const std::string status = StatusWords(session.Status());
  // The last keystroke's count covers the full input and may exceed the rows fetched; with no
  // keystrokes the rows are the only count there is.
  const unsigned matches =
      answers.empty() ? static_cast<unsigned>(rows.size()) : answers.back().matches;

  if (options.json) {
    nlohmann::json doc = {{"search", options.type}};
    if (!input.empty()) doc["input"] = input;
    doc["area"] = AreaJson(session);
    doc["keys"] = UnitsToUtf8(keys);
    if (crossroad) doc["road"] = options.road;
    doc["keystrokes"] = nlohmann::json::array();
    for (const KeyAnswer& a : answers) doc["keystrokes"].push_back(KeystrokeJson(a));
    doc["matches"] = matches;
    doc["capped"] = !answers.empty() && MatchesCapped(matches);
    doc["results"] = nlohmann::json::array();
    for (const ResultRow& r : rows) doc["results"].push_back(RowJson(r, columns));
    if (!status.empty()) doc["status"] = status;
    PrintJson(doc);
    return kExitOk;
  }

  // Goes to stderr so that standard output holds just the listing; in JSON the status is a member
  // of the document instead.
  if (!status.empty()) std::fprintf(stderr, "vnsearch search: %s\n", status.c_str());
  const std::string inputText = input.empty() ? "" : ", " + input + " input";
  if (crossroad) {
    std::printf("crossroads of %s%s, %s\n", options.road.c_str(), inputText.c_str(),
                session.areaText().c_str());
  } else {
    std::printf("%s search%s, %s, keys \"%s\"\n", options.type.c_str(), inputText.c_str(),
                session.areaText().c_str(), UnitsToUtf8(keys).c_str());
    PrintKeystrokeHeader();
    for (size_t i = 0; i < answers.size(); ++i) PrintKeystroke(i, answers[i]);
  }
  // With 350 matches and 20 rows the heading speaks of the first 20; when the rows cover the
  // matches, or for crossroads, it gives the row count alone.
  if (!answers.empty() && matches > rows.size())
    std::printf("%s matches, the first %zu:\n", MatchesText(matches).c_str(), rows.size());
  else
    std::printf("%zu result%s:\n", rows.size(), rows.size() == 1 ? "" : "s");
  PrintResultTable(rows, columns);
  return kExitOk;
}

}  // namespace

int RunSearch(const SearchOptions& options) {
  try {
    return Search(options);
  } catch (const std::exception& e) {
    return Report("search", Failure(e.what()), options.json);
  }
}

}  // namespace VnTool
