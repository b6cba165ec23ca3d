/*
 * Turns the library's records into UTF-8 rows and prints rows and keystroke answers on stdout as
 * aligned text or as JSON. ToRow converts the texts once, and both the table and RowJson read the
 * converted row. The result table collects its cells before printing, because a column's width
 * depends on its longest cell. Keystroke lines have fixed widths instead, so one can be printed as
 * soon as its answer arrives.
 */
#include "tools/result_output.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "tools/terminal_text.h"

namespace VnTool {
namespace {

// A text field of a record, which the library cuts and terminates; the
// copy stops at the field's end in any case.
template <size_t N>
std::string Field(const char (&text)[N]) {
  return MapTextToUtf8(std::string(text, strnlen(text, N)).c_str());
}

std::string OrDash(const std::string& s) { return s.empty() ? "-" : s; }

// One table column with a cell per result. Widths count display columns rather than bytes, and
// maxWidth limits the cells but not the header, which may be wider.
struct Column {
  std::string header;
  size_t maxWidth;
  bool right;
  std::vector<std::string> cells;
};

}  // namespace

ResultRow ToRow(const Velnar::SearchResult& r) {
  ResultRow row;
  row.name = Field(r.name);
  row.englishName = Field(r.englishName);
  row.code = Field(r.code);
  row.phone = Field(r.phone);
  // RowJson delivers this field; the printed table has no column for it.
  row.own = Field(r.own);
  row.address = Field(r.address);
  row.lon = r.lon;
  row.lat = r.lat;
  row.adminCode = r.adminCode;
  row.distance = r.distance;
  return row;
}

std::vector<ResultRow> ToRows(const std::vector<Velnar::SearchResult>& r) {
  std::vector<ResultRow> rows;
  for (const Velnar::SearchResult& x : r) rows.push_back(ToRow(x));
  return rows;
}

bool MatchesCapped(unsigned matches) { return matches >= kMatchCountCap; }

std::string MatchesText(unsigned matches) {
  return std::to_string(matches) + (MatchesCapped(matches) ? "+" : "");
}

std::string PositionText(double lon, double lat) {
  char text[64];
  std::snprintf(text, sizeof text, "%.6f, %.6f", lon, lat);
  return text;
}

// Scales, rounds and scales back: 12.3456784 becomes 12345678.4, then 12345678, then 12.345678.
double CoordinateJson(double degrees) { return std::round(degrees * 1e6) / 1e6; }

std::string NextKeysText(const std::u16string& next) {
  std::string out;
  for (char16_t c : next) {
    if (!out.empty()) out += ' ';
    out += ShowKey(c);
  }
  return out.empty() ? "-" : out;
}

void PrintKeystrokeHeader() {
  std::printf("  %-4s  %s  %7s  %s\n", "keys", FitWidth("keyword", 16).c_str(), "matches",
              "may follow");
}

void PrintKeystroke(size_t keys, const KeyAnswer& a) {
  // An empty keyword gets a visible word, so that the first line of a session does not show a
  // blank column.
  const std::string keyword = a.keyword.empty() ? "(empty)" : UnitsToUtf8(a.keyword);
  std::printf("  %-4zu  %s  %7s  %s\n", keys, FitWidth(keyword, 16).c_str(),
              MatchesText(a.matches).c_str(), NextKeysText(a.next).c_str());
}

void PrintResultTable(const std::vector<ResultRow>& rows, const TableColumns& columns) {
  if (rows.empty()) {
    std::printf("no results\n");
    return;
  }
  std::vector<Column> table;
  // The columns added here and the cells filled in below must follow the same conditions in the
  // same order, since a cell finds its column by position alone.
  table.push_back({"#", 3, true, {}});
  if (columns.distance) table.push_back({"metres", 7, true, {}});
  table.push_back({"name", 24, false, {}});
  if (columns.adminCode) {
    table.push_back({"english name", 20, false, {}});
    table.push_back({"admin code", 10, true, {}});
  } else {
    table.push_back({"code", 4, false, {}});
  }
  table.push_back({"position", 23, false, {}});
  if (!columns.adminCode) {
    table.push_back({"address", 24, false, {}});
    table.push_back({"telephone", 16, false, {}});
  }
  for (size_t i = 0; i < rows.size(); ++i) {
    const ResultRow& r = rows[i];
    size_t c = 0;
    table[c++].cells.push_back(std::to_string(i + 1));
    if (columns.distance) table[c++].cells.push_back(std::to_string(r.distance));
    table[c++].cells.push_back(OrDash(r.name));
    if (columns.adminCode) {
      table[c++].cells.push_back(OrDash(r.englishName));
      table[c++].cells.push_back(std::to_string(r.adminCode));
    } else {
      table[c++].cells.push_back(OrDash(r.code));
    }
    table[c++].cells.push_back(PositionText(r.lon, r.lat));
    if (!columns.adminCode) {
      table[c++].cells.push_back(OrDash(r.address));
      table[c++].cells.push_back(OrDash(r.phone));
    }
  }
  std::vector<size_t> widths;
  for (const Column& col : table) {
    size_t w = DisplayWidth(col.header);
    for (const std::string& cell : col.cells) w = std::max(w, DisplayWidth(cell));
    // The longest cell sets the width, up to maxWidth, but the header has to fit. A name of 30
    // columns gives min(30, max(24, 4)) = 24, while names of at most 10 columns give 10.
    widths.push_back(std::min(w, std::max(col.maxWidth, DisplayWidth(col.header))));
  }
  // Takes a function that picks the cell of a column, so the header and the rows share one layout.
  // Blanks at the end of a line are dropped.
  auto line = [&](auto cellOf) {
    std::string out = " ";
    for (size_t c = 0; c < table.size(); ++c) {
      const std::string cell = cellOf(c);
      std::string fitted = FitWidth(cell, widths[c]);
      // Padding goes to the left for right-aligned columns: with 12 results "7" becomes " 7". A
      // cell that fills or exceeds the width keeps the result of FitWidth.
      if (table[c].right && DisplayWidth(cell) < widths[c])
        fitted = std::string(widths[c] - DisplayWidth(cell), ' ') + cell;
      out += ' ' + fitted;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    std::printf("%s\n", out.c_str());
  };
  line([&](size_t c) { return table[c].header; });
  for (size_t i = 0; i < rows.size(); ++i) line([&](size_t c) { return table[c].cells[i]; });
}

// Unlike the table, the object keeps code, address and telephone for area searches too; the two
// column flags just add fields.
nlohmann::json RowJson(const ResultRow& r, const TableColumns& columns) {
  nlohmann::json j = {{"name", r.name},
                      {"code", r.code},
                      {"lon", CoordinateJson(r.lon)},
                      {"lat", CoordinateJson(r.lat)},
                      {"address", r.address},
                      {"telephone", r.phone},
                      {"own", r.own}};
  if (columns.adminCode) {
    j["adminCode"] = r.adminCode;
    j["englishName"] = r.englishName;
  }
  if (columns.distance) j["distance"] = r.distance;
  return j;
}

nlohmann::json KeystrokeJson(const KeyAnswer& a) {
  nlohmann::json next = nlohmann::json::array();
  // Converts one UTF-16 unit at a time, so the array holds one string per key that may follow.
  for (char16_t c : a.next) next.push_back(UnitsToUtf8(std::u16string(1, c)));
  return {{"keyword", UnitsToUtf8(a.keyword)},
          {"matches", a.matches},
          {"capped", MatchesCapped(a.matches)},
          {"next", next}};
}

void PrintJson(const nlohmann::json& document) {
  std::printf("%s\n",
              document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
}

}  // namespace VnTool
