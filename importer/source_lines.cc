#include "importer/source_lines.h"

#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

namespace Importer {
namespace {

// A JSON string. Bytes that are no UTF-8 are replaced rather than refused.
std::string Quoted(const std::string& text) {
  return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Degrees to seven decimals, trailing zeros left out: written as text, since
// a double printed back may show a digit of noise in the last place.
std::string Degrees(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.7f", v);
  std::string s = text;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  if (s == "-0") s = "0";
  return s;
}

std::string Position(const Point& p) { return "[" + Degrees(p.x()) + "," + Degrees(p.y()) + "]"; }

}  // namespace

std::string AreaLine(const ImportedArea& area) {
  std::string line = "{\"type\":\"area\",\"code\":" + std::to_string(area.code);
  if (area.parentCode != 0) line += ",\"parent\":" + std::to_string(area.parentCode);
  line += ",\"level\":" + std::to_string(area.level) + ",\"name\":" + Quoted(area.name);
  if (!area.english.empty()) line += ",\"english\":" + Quoted(area.english);
  line += ",\"bounds\":[" + Degrees(area.bounds.min_corner().x()) + "," +
          Degrees(area.bounds.min_corner().y()) + "," + Degrees(area.bounds.max_corner().x()) +
          "," + Degrees(area.bounds.max_corner().y()) + "]}";
  return line;
}

std::string FeatureLine(const FeatureRecord& f) {
  std::string line = "{\"type\":\"feature\",\"layer\":" + Quoted(f.layer);
  if (!f.category.empty()) line += ",\"category\":" + Quoted(f.category);
  line += ",\"name\":" + Quoted(f.name) + ",\"admin\":" + std::to_string(f.admin);
  if (f.points.size() == 1) {
    line += ",\"lon\":" + Degrees(f.points[0].x()) + ",\"lat\":" + Degrees(f.points[0].y());
  } else {
    line += ",\"points\":[";
    for (size_t i = 0; i < f.points.size(); ++i) line += (i ? "," : "") + Position(f.points[i]);
    line += "]";
  }
  std::string attributes;
  for (const auto& a : f.attributes) {
    if (a.second.empty()) continue;
    attributes += (attributes.empty() ? "" : ",") + Quoted(a.first) + ":" + Quoted(a.second);
  }
  if (!attributes.empty()) line += ",\"attributes\":{" + attributes + "}";
  return line + "}";
}

}  // namespace Importer
