// Search results and keystroke answers as a readable table or as JSON.
// Texts arrive in the map data's code page and leave as UTF-8.
#ifndef VN_TOOLS_RESULT_OUTPUT_H_
#define VN_TOOLS_RESULT_OUTPUT_H_

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/search_session.h"
#include "velnar/vnsearch.h"

namespace VnTool {

// A result with its texts in UTF-8.
struct ResultRow {
  std::string name, englishName, code, phone, own, address;
  double lon = 0, lat = 0;
  int adminCode = 0;
  int distance = 0;
};

ResultRow ToRow(const Velnar::SearchResult& r);
std::vector<ResultRow> ToRows(const std::vector<Velnar::SearchResult>& r);

// The most matches the library counts: 4095 stands for 4095 or more.
constexpr unsigned kMatchCountCap = 4095;
// "12", or "4095+" at the cap.
std::string MatchesText(unsigned matches);
bool MatchesCapped(unsigned matches);

// "12.345678, 45.678901"
std::string PositionText(double lon, double lat);
// A coordinate rounded to the 6 decimals the text shows, for JSON.
double CoordinateJson(double degrees);
// The next characters, separated by spaces ("-" when there are none).
std::string NextKeysText(const std::u16string& next);

// Columns of the result table.
struct TableColumns {
  bool distance = false;   // position searches
  bool adminCode = false;  // area searches
};
void PrintResultTable(const std::vector<ResultRow>& rows, const TableColumns& columns);
// The per-keystroke table's header and one line per answer.
void PrintKeystrokeHeader();
void PrintKeystroke(size_t keys, const KeyAnswer& answer);

nlohmann::json RowJson(const ResultRow& row, const TableColumns& columns);
nlohmann::json KeystrokeJson(const KeyAnswer& answer);
// The document on stdout, invalid UTF-8 replaced.
void PrintJson(const nlohmann::json& document);

}  // namespace VnTool

#endif  // VN_TOOLS_RESULT_OUTPUT_H_
