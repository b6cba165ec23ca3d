/*
 * Turns a stream of JSON lines into areas and features, or into faults with line numbers.
 * SourceLineReader cuts the stream into lines through a fixed buffer, ParseSourceLine checks and
 * converts one line, and ReadSource joins the two and collects the results. Within a line, the
 * cheap checks of length and nesting come before the JSON parser, and the field helpers then
 * report the first problem through `error`. A record reaches the caller only once its whole line
 * has passed.
 */
#include "indexer/builder/source_parser.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <set>

#include <nlohmann/json.hpp>

#include "platform/qdx_format.h"

namespace Indexer {
namespace {

using Json = nlohmann::ordered_json;

// UnknownField refuses a line with a field outside its set, so a new field must be added here as
// well as to its parse function.
const std::set<std::string> kAreaFields = {"type", "code",   "parent",  "level",
                                           "name", "pinyin", "english", "bounds"};
const std::set<std::string> kFeatureFields = {"type", "layer", "category", "name",       "admin",
                                              "lon",  "lat",   "points",   "attributes", "rank"};

// Attribute keys the builder writes itself; a source may not set them.
bool ReservedKey(const std::string& key) {
  if (key == "axid" || key == "AXID") return true;
  // Exactly four bytes: "P012" and "p012" are reserved, "P12" and "P0123" are not. The casts are
  // needed because isdigit is undefined for negative char values.
  return key.size() == 4 && (key[0] == 'P' || key[0] == 'p') &&
         std::isdigit(static_cast<unsigned char>(key[1])) &&
         std::isdigit(static_cast<unsigned char>(key[2])) &&
         std::isdigit(static_cast<unsigned char>(key[3]));
}

// Stops at the first unknown field, so one message names one field even when there are more.
bool UnknownField(const Json& j, const std::set<std::string>& known, std::string& error) {
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (known.count(it.key()) == 0) {
      error = "unknown field \"" + it.key() + "\"";
      return true;
    }
  }
  return false;
}

// A text field: absent is fine unless `required`; NUL bytes are refused.
bool GetText(const Json& j, const char* key, bool required, std::string& out, std::string& error) {
  auto it = j.find(key);
  // An absent optional field succeeds and leaves `out` as the caller set it, so callers must
  // initialise it to the default they want.
  if (it == j.end()) {
    if (required) error = std::string("missing field \"") + key + "\"";
    return !required;
  }
  if (!it->is_string()) {
    error = std::string("field \"") + key + "\" must be a string";
    return false;
  }
  out = it->get<std::string>();
  if (out.find('\0') != std::string::npos) {
    error = std::string("field \"") + key + "\" holds a NUL character";
    return false;
  }
  if (required && out.empty()) {
    error = std::string("field \"") + key + "\" is empty";
    return false;
  }
  return true;
}

// Reads an integer within `lo` to `hi`; a number written as 2.0 is a float and is refused. `hi`
// must not be negative, as it is cast to unsigned below. `out` may be overwritten even when the
// result is false.
bool GetInt(const Json& j, const char* key, bool required, int64_t lo, int64_t hi, int64_t& out,
            std::string& error) {
  auto it = j.find(key);
  if (it == j.end()) {
    if (required) error = std::string("missing field \"") + key + "\"";
    return !required;
  }
  bool ok = it->is_number_integer();
  if (ok) {
    if (it->is_number_unsigned()) {
      uint64_t u = it->get<uint64_t>();
      // Compared while still unsigned: 18446744073709551615 would become -1 in the cast and could
      // pass for a small number where `lo` is negative.
      ok = u <= static_cast<uint64_t>(hi);
      out = static_cast<int64_t>(u);
    } else {
      out = it->get<int64_t>();
    }
    ok = ok && out >= lo && out <= hi;
  }
  if (!ok) {
    error = std::string("field \"") + key + "\" must be an integer from " + std::to_string(lo) +
            " to " + std::to_string(hi);
  }
  return ok;
}

// Takes exactly two numbers, longitude first. `p` is written before the range check, so it is only
// meaningful when the result is true.
bool GetPoint(const Json& pair, tagLonLat& p) {
  if (!pair.is_array() || pair.size() != 2 || !pair[0].is_number() || !pair[1].is_number()) {
    return false;
  }
  p.lon = pair[0].get<double>();
  p.lat = pair[1].get<double>();
  return QdxFormat::ValidPoint(p.lon, p.lat);
}

bool ParseArea(const Json& j, SourceArea& a, std::string& error) {
  if (UnknownField(j, kAreaFields, error)) return false;
  int64_t code = 0, parent = 0, level = 0;
  if (!GetInt(j, "code", true, 1, INT32_MAX, code, error) ||
      !GetInt(j, "parent", false, 0, INT32_MAX, parent, error) ||
      !GetInt(j, "level", true, 0, 2, level, error) || !GetText(j, "name", true, a.name, error) ||
      !GetText(j, "pinyin", false, a.pinyin, error) ||
      !GetText(j, "english", false, a.english, error)) {
    return false;
  }
  // Records presence, not content: a "pinyin" of "" gives true with an empty text, which
  // DeriveMissingTexts then leaves alone.
  a.hasPinyin = j.find("pinyin") != j.end();
  a.hasEnglish = j.find("english") != j.end();
  // An absent parent is 0, the root, and cannot trip this test because codes start at 1. Longer
  // cycles between areas need the other records and are not looked for here.
  if (parent == code) {
    error = "field \"parent\" names the area itself";
    return false;
  }
  auto b = j.find("bounds");
  if (b == j.end()) {
    error = "missing field \"bounds\"";
    return false;
  }
  tagLonLat sw{0, 0}, ne{0, 0};
  // The size is tested before the elements are indexed, since reading past the end of a const JSON
  // array is undefined. Equal edges pass, but a box across the 180 degree meridian, such as [170,
  // -10, -170, 10], is refused because its west exceeds its east.
  if (!b->is_array() || b->size() != 4 || !GetPoint(Json::array({(*b)[0], (*b)[1]}), sw) ||
      !GetPoint(Json::array({(*b)[2], (*b)[3]}), ne) || sw.lon > ne.lon || sw.lat > ne.lat) {
    error =
        "field \"bounds\" must be [west, south, east, north] in degrees, "
        "west <= east, south <= north";
    return false;
  }
  // The casts lose nothing, as GetInt has already held the values within the int32_t range.
  a.code = static_cast<int32_t>(code);
  a.parentCode = static_cast<int32_t>(parent);
  a.level = static_cast<int32_t>(level);
  a.southWest = sw;
  a.northEast = ne;
  return true;
}

bool ParseLayer(const std::string& text, SourceLayer& layer) {
  if (text == "poi")
    layer = SourceLayer::kPoi;
  else if (text == "road")
    layer = SourceLayer::kRoad;
  else if (text == "crossroad")
    layer = SourceLayer::kCrossroad;
  else
    return false;
  return true;
}

bool ParseFeature(const Json& j, SourceFeature& f, std::string& error) {
  if (UnknownField(j, kFeatureFields, error)) return false;
  std::string layer;
  int64_t admin = 0;
  if (!GetText(j, "layer", true, layer, error)) return false;
  if (!ParseLayer(layer, f.layer)) {
    error = "field \"layer\" must be \"poi\", \"road\" or \"crossroad\"";
    return false;
  }
  // The layer has to be parsed before this, because only a point of interest must give a category.
  if (!GetText(j, "category", f.layer == SourceLayer::kPoi, f.category, error) ||
      !GetText(j, "name", true, f.name, error) ||
      !GetInt(j, "admin", true, 0, INT32_MAX, admin, error)) {
    return false;
  }
  f.adminCode = static_cast<int32_t>(admin);
  // Empty here means a road or crossroad without a category; GetText has already refused that for
  // a point of interest.
  if (!f.category.empty() && !ReservedKey(f.category)) {
    error = "field \"category\" must be \"P\" and three digits";
    return false;
  }
  auto points = j.find("points");
  // Either field alone selects the lon/lat form, so a line with only "lat" is reported by the
  // position check below.
  bool hasLon = j.contains("lon") || j.contains("lat");
  // True when both forms are given or neither: with "points" and "lon" both sides are false, with
  // none of the fields both are true.
  if ((points == j.end()) == !hasLon) {
    error = "give the position either as \"lon\" and \"lat\" or as \"points\"";
    return false;
  }
  if (hasLon) {
    tagLonLat p{0, 0};
    // Both fields must be known to exist before they are indexed, because operator[] on a const
    // object requires the key.
    if (!j.contains("lon") || !j.contains("lat") ||
        !GetPoint(Json::array({j["lon"], j["lat"]}), p)) {
      error = "fields \"lon\" and \"lat\" must be a valid position in degrees";
      return false;
    }
    f.points.push_back(p);
  } else {
    if (!points->is_array() || points->empty()) {
      error = "field \"points\" must be a non-empty array of [lon, lat]";
      return false;
    }
    // One invalid position refuses the whole feature rather than shortening its shape.
    for (const Json& pair : *points) {
      tagLonLat p{0, 0};
      if (!GetPoint(pair, p)) {
        error = "field \"points\" holds an invalid position";
        return false;
      }
      f.points.push_back(p);
    }
  }
  auto attrs = j.find("attributes");
  if (attrs != j.end()) {
    if (!attrs->is_object()) {
      error = "field \"attributes\" must be an object of texts";
      return false;
    }
    // The ordered JSON type iterates in the order of the line, which keeps the attributes in
    // source order.
    for (auto it = attrs->begin(); it != attrs->end(); ++it) {
      const std::string& key = it.key();
      if (key.empty() || key.size() > QdxFormat::kMaxCodeLength ||
          key.find('\0') != std::string::npos) {
        error = "attribute key \"" + key + "\" must have 1 to 20 bytes";
        return false;
      }
      if (ReservedKey(key)) {
        error = "attribute \"" + key +
                "\" is written by the builder (use \"name\", \"category\" "
                "and \"admin\")";
        return false;
      }
      if (!it->is_string()) {
        error = "attribute \"" + key + "\" must be a string";
        return false;
      }
      std::string value = it->get<std::string>();
      if (value.find('\0') != std::string::npos) {
        error = "attribute \"" + key + "\" holds a NUL character";
        return false;
      }
      f.attributes.push_back({key, value});
    }
  }
  int64_t rank = 0;
  if (!GetInt(j, "rank", false, 0, UINT32_MAX, rank, error)) return false;
  // An absent rank and a rank of 0 both store 0; only this flag tells them apart.
  f.hasRank = j.contains("rank");
  f.rank = static_cast<uint32_t>(rank);
  return true;
}

// The deepest nesting of brackets and braces outside strings, counted
// before parsing so that no parser ever holds a deeper value.
uint32_t Nesting(const std::string& text) {
  // A text such as {"a":[[1,2]]} gives 3: depth rises to 3 at the second bracket and falls again,
  // while `deepest` stays.
  uint32_t depth = 0, deepest = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      // Skips the escaped character, so that \" does not end the string and expose the brackets
      // after it.
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      // Closing brackets without an opening one are ignored below, which keeps the unsigned depth
      // from wrapping; the parser reports such text.
      if (++depth > deepest) deepest = depth;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return deepest;
}

SourceLineKind ParseLine(const std::string& line, uint32_t lineNumber, SourceArea& area,
                         SourceFeature& feature, std::string& error) {
  std::string text = line;
  if (!text.empty() && text.back() == '\r') text.pop_back();
  // A UTF-8 byte order mark is dropped on the first line only, and before the blank test, so that
  // a first line holding nothing else counts as blank.
  if (lineNumber == 1 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    text.erase(0, 3);
  }
  if (text.find_first_not_of(" \t") == std::string::npos) {
    return SourceLineKind::kBlank;
  }
  // Measured after the trimming above: a line of 16777217 bytes passes when the last one is a CR
  // and is a fault otherwise.
  if (text.size() > kMaxSourceLineBytes) {
    error = SourceLineTooLongMessage();
    return SourceLineKind::kFault;
  }
  if (Nesting(text) > kMaxSourceNesting) {
    error = "nested more than " + std::to_string(kMaxSourceNesting) + " levels deep";
    return SourceLineKind::kFault;
  }
  Json j;
  try {
    j = Json::parse(text);
  } catch (const Json::exception& e) {
    error = std::string("not valid JSON: ") + e.what();
    return SourceLineKind::kFault;
  }
  if (!j.is_object()) {
    error = "not a JSON object";
    return SourceLineKind::kFault;
  }
  std::string type;
  if (!GetText(j, "type", true, type, error)) return SourceLineKind::kFault;
  if (type == "area") {
    // Parsed into a fresh local, so a fault leaves the caller's record untouched and no field of
    // an earlier line survives where this one gives none.
    SourceArea a;
    a.line = lineNumber;
    if (!ParseArea(j, a, error)) return SourceLineKind::kFault;
    area = std::move(a);
    return SourceLineKind::kArea;
  }
  if (type == "feature") {
    SourceFeature f;
    f.line = lineNumber;
    if (!ParseFeature(j, f, error)) return SourceLineKind::kFault;
    feature = std::move(f);
    return SourceLineKind::kFeature;
  }
  error = "field \"type\" must be \"area\" or \"feature\"";
  return SourceLineKind::kFault;
}

}  // namespace

SourceLineKind ParseSourceLine(const std::string& line, uint32_t lineNumber, SourceArea& area,
                               SourceFeature& feature, std::string& error) {
  try {
    return ParseLine(line, lineNumber, area, feature, error);
  } catch (const std::exception&) {
    // Out of memory for this line's values (a line within the length
    // limit may still describe more than memory holds).
    error = "too large to read";
    return SourceLineKind::kFault;
  }
}

std::string SourceLineTooLongMessage() {
  return "line longer than " + std::to_string(kMaxSourceLineBytes) + " bytes";
}

// Moves unread bytes to the front and reads as much as fits behind them. False means that nothing
// was added: the buffer is full, the stream has already failed or it has no more bytes.
bool SourceLineReader::Fill() {
  if (begin_ > 0) {
    std::copy(buffer_.begin() + begin_, buffer_.begin() + end_, buffer_.begin());
    end_ -= begin_;
    begin_ = 0;
  }
  if (end_ == buffer_.size() || !in_) return false;
  in_.read(buffer_.data() + end_, buffer_.size() - end_);
  // The last read usually comes up short and sets the stream's fail state, yet its bytes count;
  // only the next call then returns false.
  const size_t got = static_cast<size_t>(in_.gcount());
  end_ += got;
  return got > 0;
}

// Gathers a line from as many buffer loads as it spans: one of 2.5 MiB that starts a full 1 MiB
// buffer arrives in three pieces.
bool SourceLineReader::Next(std::string& line, bool& tooLong) {
  line.clear();
  tooLong = false;
  bool any = false;
  for (;;) {
    const char* from = buffer_.data() + begin_;
    const void* nl = std::memchr(from, '\n', end_ - begin_);
    const size_t n = nl ? static_cast<const char*>(nl) - from : end_ - begin_;
    // Lets a last line without a line end be returned: "a\nb" gives two lines, while "a\n" gives
    // one and no empty line after it.
    if (n > 0) any = true;
    if (!tooLong) {
      // One byte more than the limit: room for the CR of a CR LF end,
      // which the parser drops before it checks the length itself.
      if (line.size() + n > kMaxSourceLineBytes + 1) {
        tooLong = true;
        line.clear();
        // clear() alone would keep the megabytes already gathered. The loop goes on without
        // storing, just to find the line end.
        line.shrink_to_fit();
      } else {
        line.append(from, n);
      }
    }
    begin_ += n;
    if (nl != nullptr) {
      ++begin_;  // the line end
      return true;
    }
    // The whole buffer is used up here, so Fill can load all of it anew.
    begin_ = end_ = 0;
    if (!Fill()) return any;
  }
}

SourceReadResult ReadSource(std::istream& in, bool strict, SourceData& data) {
  SourceReadResult result;
  result.ok = true;
  std::string line;
  SourceArea area;
  SourceFeature feature;
  SourceLineReader reader(in);
  bool tooLong = false;
  while (reader.Next(line, tooLong)) {
    // Blank and faulty lines count too, so this is also the number of the current line.
    ++result.lines;
    std::string error;
    SourceLineKind kind = tooLong ? SourceLineKind::kFault
                                  : ParseSourceLine(line, result.lines, area, feature, error);
    if (tooLong) error = SourceLineTooLongMessage();
    switch (kind) {
      case SourceLineKind::kBlank:
        break;
      case SourceLineKind::kArea:
        data.areas.push_back(std::move(area));
        break;
      case SourceLineKind::kFeature:
        data.features.push_back(std::move(feature));
        break;
      case SourceLineKind::kFault:
        ++result.skipped;
        result.issues.push_back({result.lines, error});
        if (strict) {
          result.ok = false;
          // Records read before the fault stay in `data`, so a strict caller must look at `ok`
          // before using it.
          return result;
        }
        break;
    }
  }
  // A device error ends the loop just like the normal end of the stream, and only this check tells
  // them apart.
  if (reader.bad()) {
    result.ok = false;
    result.issues.push_back({result.lines, "read error"});
  }
  return result;
}

SourceReadResult ReadSourceFile(const std::string& path, bool strict, SourceData& data) {
  // Binary mode keeps the bytes as they are on every platform, leaving CR LF to the parser.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    SourceReadResult result;
    // `ok` is still false by default here.
    result.issues.push_back({0, "cannot open the source file"});
    return result;
  }
  return ReadSource(in, strict, data);
}

}  // namespace Indexer
