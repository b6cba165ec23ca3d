// vnsearch search: a keypad search typed one key at a time, as an
// application's keypad would drive it.
#include <cstdio>
#include <exception>

#include "tools/result_output.h"
#include "tools/search_session.h"
#include "tools/terminal_text.h"
#include "tools/vnsearch_commands.h"

namespace VnTool {
namespace {

const char* InputName(int method) {
  return method == 1 ? "pinyin" : method == 2 ? "english" : method == 3 ? "fullpinyin" : "hanzi";
}

int Search(const SearchOptions& options) {
  KeypadSession session;
  std::u16string keys;
  std::string error;
  if (!session.Open(options, keys, error) || !session.CheckKeys(keys, error)) {
    std::fprintf(stderr, "vnsearch search: %s\n", error.c_str());
    return 1;
  }
  const bool crossroad = session.type() == VN_SEARCH_CROSSROAD;
  TableColumns columns;
  columns.adminCode = session.type() == VN_SEARCH_ADA;

  // Said only when the search's files did not open: a search that opened
  // them prints what it always printed.
  const std::string startStatus = StatusWords(session.Status());
  std::vector<KeyAnswer> answers;
  if (!crossroad) {
    if (session.first().isNull) {
      if (!startStatus.empty()) std::fprintf(stderr, "vnsearch search: %s\n", startStatus.c_str());
      std::fprintf(stderr, "vnsearch search: the search could not start\n");
      return 1;
    }
    answers.push_back(session.first());
    std::u16string typed;
    for (size_t at = 0; at < keys.size();) {
      typed += KeyAt(keys, at);
      answers.push_back(session.Type(typed));
    }
  }
  const std::vector<ResultRow> rows = ToRows(session.Results());
  const std::string status = StatusWords(session.Status());

  if (options.json) {
    nlohmann::json doc = {{"search", options.type},
                          {"input", InputName(session.inputMethod())},
                          {"area", session.areaText()},
                          {"keys", UnitsToUtf8(keys)}};
    if (crossroad) doc["road"] = options.road;
    doc["keystrokes"] = nlohmann::json::array();
    for (const KeyAnswer& a : answers) doc["keystrokes"].push_back(KeystrokeJson(a));
    doc["matches"] = answers.empty() ? rows.size() : answers.back().matches;
    doc["results"] = nlohmann::json::array();
    for (const ResultRow& r : rows) doc["results"].push_back(RowJson(r, columns));
    if (!status.empty()) doc["status"] = status;
    PrintJson(doc);
    return 0;
  }

  if (!status.empty()) std::fprintf(stderr, "vnsearch search: %s\n", status.c_str());
  if (crossroad) {
    std::printf("crossroads of %s, %s input, %s\n", options.road.c_str(),
                InputName(session.inputMethod()), session.areaText().c_str());
  } else {
    std::printf("%s search, %s input, %s, keys \"%s\"\n", options.type.c_str(),
                InputName(session.inputMethod()), session.areaText().c_str(),
                UnitsToUtf8(keys).c_str());
    PrintKeystrokeHeader();
    for (size_t i = 0; i < answers.size(); ++i) PrintKeystroke(i, answers[i]);
  }
  if (!answers.empty() && answers.back().matches > rows.size())
    std::printf("%u matches, the first %zu:\n", answers.back().matches, rows.size());
  else
    std::printf("%zu result%s:\n", rows.size(), rows.size() == 1 ? "" : "s");
  PrintResultTable(rows, columns);
  return 0;
}

}  // namespace

int RunSearch(const SearchOptions& options) {
  try {
    return Search(options);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vnsearch search: %s\n", e.what());
    return 1;
  }
}

}  // namespace VnTool
