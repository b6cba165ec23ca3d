/*
 * Reads a JSON Lines file into areas and features by searching the text of each line for quoted
 * keys, without building a JSON tree. ReadSource picks the record kind from "type", then fetches
 * fields through Text and Number, which both find their value with ValueOf; Text passes strings on
 * to StringAt to unescape. Because the lookup is textual, the colon must follow the key's closing
 * quote directly, and the first match wins at whatever depth it is nested. Records are appended to
 * the caller's Source, and lines of another type are skipped.
 */
#include "bench/source_lines.h"

#include <cstdlib>
#include <fstream>

namespace vnbench {

namespace {

void PutUtf8(std::string& out, uint32_t u) {
  if (u < 0x80) {
    out.push_back(static_cast<char>(u));
  } else if (u < 0x800) {
    out.push_back(static_cast<char>(0xC0 | u >> 6));
    out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | u >> 12));
    out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
  }
}

// The JSON string starting at line[at] (its opening quote), unescaped.
std::string StringAt(const std::string& line, size_t at) {
  std::string out;
  for (size_t i = at + 1; i < line.size() && line[i] != '"'; ++i) {
    // A backslash that ends the line has nothing after it to read, so it is copied as it is.
    if (line[i] != '\\' || i + 1 >= line.size()) {
      out.push_back(line[i]);
      continue;
    }
    const char e = line[++i];
    switch (e) {
      case 'n':
        out.push_back('\n');
        break;
      case 't':
        out.push_back('\t');
        break;
      case 'r':
        out.push_back('\r');
        break;
      case 'b':
        out.push_back('\b');
        break;
      case 'f':
        out.push_back('\f');
        break;
      case 'u':
        if (i + 4 < line.size()) {
          PutUtf8(out,
                  static_cast<uint32_t>(std::strtoul(line.substr(i + 1, 4).c_str(), nullptr, 16)));
          // Stops on the last hex digit, as the loop's own increment steps past it.
          i += 4;
        }
        break;
      default:
        // Quotes, backslashes and slashes stand for themselves; consumed here, an escaped quote
        // does not end the string.
        out.push_back(e);
    }
  }
  return out;
}

// Where the value of "key" begins in `line` (after `from`), or npos.
size_t ValueOf(const std::string& line, const char* key, size_t from = 0) {
  const std::string k = std::string("\"") + key + "\":";
  const size_t at = line.find(k, from);
  return at == std::string::npos ? at : at + k.size();
}

std::string Text(const std::string& line, const char* key, size_t from = 0) {
  const size_t at = ValueOf(line, key, from);
  return at != std::string::npos && at < line.size() && line[at] == '"' ? StringAt(line, at) : "";
}

// The fallback covers only a missing key; a value that is not a number gives 0.
double Number(const std::string& line, const char* key, double fallback = 0) {
  const size_t at = ValueOf(line, key);
  return at == std::string::npos ? fallback : std::strtod(line.c_str() + at, nullptr);
}

}  // namespace

bool ReadSource(const std::string& path, Source& out) {
  std::ifstream in(path);
  if (!in) return false;
  for (std::string line; std::getline(in, line);) {
    const std::string type = Text(line, "type");
    if (type == "area") {
      Area a;
      a.code = static_cast<int32_t>(Number(line, "code"));
      a.parent = static_cast<int32_t>(Number(line, "parent"));
      a.level = static_cast<int>(Number(line, "level"));
      a.name = Text(line, "name");
      a.pinyin = Text(line, "pinyin");
      const size_t b = ValueOf(line, "bounds");
      if (b != std::string::npos) {
        double v[4] = {0, 0, 0, 0};
        // The + 1 steps over the opening bracket, and end + 1 over each comma: [116,39,117,41]
        // gives the centre 116.5, 40.
        const char* p = line.c_str() + b + 1;
        for (double& x : v) {
          char* end = nullptr;
          x = std::strtod(p, &end);
          p = end + 1;
        }
        a.centre = {(v[0] + v[2]) / 2, (v[1] + v[3]) / 2};
      }
      out.areas.push_back(a);
    } else if (type == "feature") {
      Feature f;
      const std::string layer = Text(line, "layer");
      f.layer = layer == "road"        ? Layer::kRoad
                : layer == "crossroad" ? Layer::kCrossroad
                                       : Layer::kPoi;
      f.category = Text(line, "category");
      if (f.category.empty())
        f.category = f.layer == Layer::kRoad ? "P899" : f.layer == Layer::kCrossroad ? "P898" : "";
      f.name = Text(line, "name");
      f.admin = static_cast<int32_t>(Number(line, "admin"));
      const size_t attrs = ValueOf(line, "attributes");
      // Searching from the attributes onwards keeps an equal key earlier in the line from
      // matching.
      if (attrs != std::string::npos) {
        f.pnm = Text(line, "pnm", attrs);
        f.enm = Text(line, "ENM", attrs);
        f.tel = Text(line, "TEL", attrs);
      }
      const size_t points = ValueOf(line, "points");
      if (points != std::string::npos) {
        char* end = nullptr;
        // The + 2 steps over the two opening brackets, so only the first point of the list is
        // used.
        f.position.lon = std::strtod(line.c_str() + points + 2, &end);
        f.position.lat = std::strtod(end + 1, nullptr);
      } else {
        f.position = {Number(line, "lon"), Number(line, "lat")};
      }
      out.features.push_back(std::move(f));
    }
  }
  return true;
}

}  // namespace vnbench
