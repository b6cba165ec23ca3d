/*
 * Makes a large source out of a small one by recombining its features. The sample is read line by
 * line, area lines being kept as text and features parsed; the areas are written first, then the
 * requested number of generated features. Each generated feature takes a template for its
 * structure and a partner from the same layer and category for the end of its name. One random
 * sequence serves all choices, so adding, dropping or reordering a draw changes everything written
 * after it.
 */
#include "indexer/builder/synthetic_source.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "indexer/builder/source_parser.h"
#include "platform/qdx_format.h"

namespace Indexer {
namespace {

using Json = nlohmann::ordered_json;

// splitmix64: a fixed sequence for a seed on every platform.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    // The state moves by an odd constant and wraps at 2^64, so it visits every value before
    // repeating. The lines below only mix a copy and leave the state alone.
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // 0 .. n - 1 (n > 0).
  uint64_t Below(uint64_t n) { return Next() % n; }

 private:
  uint64_t state_;
};

// Splits before every byte that is not a continuation byte, so "aß" (3 bytes) gives two pieces.
// The pieces joined again are the input exactly. Cutting names only between them matters because
// the JSON writer throws on broken UTF-8.
std::vector<std::string> Utf8Characters(const std::string& s) {
  std::vector<std::string> out;
  for (size_t i = 0; i < s.size();) {
    size_t n = 1;
    while (i + n < s.size() && (static_cast<unsigned char>(s[i + n]) & 0xC0) == 0x80) {
      ++n;
    }
    out.push_back(s.substr(i, n));
    i += n;
  }
  return out;
}

// "BeiJingShi" as {"Bei", "Jing", "Shi"}; empty when it is not one
// capitalised syllable after another.
std::vector<std::string> Syllables(const std::string& s) {
  std::vector<std::string> out;
  for (char c : s) {
    if (c >= 'A' && c <= 'Z') {
      out.emplace_back(1, c);
    } else if (c >= 'a' && c <= 'z' && !out.empty()) {
      // A lower-case letter needs a syllable to join, so "beiJing" is refused as a whole, as is a
      // text with a space, digit or apostrophe.
      out.back().push_back(c);
    } else {
      return {};
    }
  }
  return out;
}

// Joins the half-open range [from, to); `to` must not exceed the number of parts.
std::string Join(const std::vector<std::string>& parts, size_t from, size_t to) {
  std::string s;
  for (size_t i = from; i < to; ++i) s += parts[i];
  return s;
}

// The first attribute with the key wins. The pointer leads into `f` and is null when the key is
// absent.
const std::string* Attribute(const SourceFeature& f, const char* key) {
  for (const SourceAttribute& a : f.attributes) {
    if (a.key == key) return &a.value;
  }
  return nullptr;
}

const char* LayerName(SourceLayer layer) {
  switch (layer) {
    case SourceLayer::kPoi:
      return "poi";
    case SourceLayer::kRoad:
      return "road";
    case SourceLayer::kCrossroad:
      return "crossroad";
  }
  return "poi";
}

// `v` moved by up to 0.001 degrees, in whole millionths: the arithmetic is
// done on integers and the result read back from its decimal text, so the
// value is the same on every target (no floating-point rounding that may
// differ between them).
double Jitter(double v, double lo, double hi, Random& random) {
  char text[64];
  std::snprintf(text, sizeof text, "%.6f", v);
  const bool negative = text[0] == '-';
  long long micro = 0;
  for (const char* p = text + (negative ? 1 : 0); *p != '\0'; ++p) {
    // Skipping the point leaves millionths: "116.397000" is read as 116397000. With a draw of 1500
    // the line further down adds 500, and the text becomes "116.397500".
    if (*p >= '0' && *p <= '9') micro = micro * 10 + (*p - '0');
  }
  if (negative) micro = -micro;
  micro += static_cast<long long>(random.Below(2001)) - 1000;
  // The sign is handled apart because a negative remainder would spoil the text: -500 gives whole
  // 0 and part 500, written "-0.000500".
  const long long whole = (micro < 0 ? -micro : micro) / 1000000;
  const long long part = (micro < 0 ? -micro : micro) % 1000000;
  std::snprintf(text, sizeof text, "%s%lld.%06lld", micro < 0 ? "-" : "", whole, part);
  const double d = std::strtod(text, nullptr);
  // Both bounds are exclusive. A position moved onto or past one is returned as it was, though its
  // draw has been used.
  return d > lo && d < hi ? d : v;
}

// Borrows the sample, which must outlive it and hold at least one feature before Feature is
// called.
class Generator {
 public:
  Generator(const SourceData& sample, uint64_t seed) : sample_(sample), random_(seed) {
    for (size_t i = 0; i < sample.features.size(); ++i) {
      const SourceFeature& f = sample.features[i];
      // Every feature enters a group, itself included, so the group looked up for a template is
      // never empty; a feature alone in its group is its own partner.
      groups_[{static_cast<int>(f.layer), f.category}].push_back(i);
    }
  }

  Json Feature() {
    const SourceFeature& t = sample_.features[random_.Below(sample_.features.size())];
    const std::vector<size_t>& group = groups_[{static_cast<int>(t.layer), t.category}];
    const SourceFeature& p = sample_.features[group[random_.Below(group.size())]];
    // The first half of one name, the second half of the other.
    std::vector<std::string> tc = Utf8Characters(t.name);
    std::vector<std::string> pc = Utf8Characters(p.name);
    // Both halves round up. A template of 5 characters gives its first 3 and a partner of 3 its
    // last 2, so the new name has 5.
    const size_t tCut = (tc.size() + 1) / 2, pCut = pc.size() / 2;
    std::string name = Join(tc, 0, tCut) + Join(pc, pCut, pc.size());

    Json j;
    j["type"] = "feature";
    j["layer"] = LayerName(t.layer);
    if (!t.category.empty()) j["category"] = t.category;
    j["name"] = name;
    j["admin"] = t.adminCode;
    if (t.points.size() == 1) {
      j["lon"] = Jitter(t.points[0].lon, -180, 180, random_);
      j["lat"] = Jitter(t.points[0].lat, -90, 90, random_);
    } else {
      Json points = Json::array();
      for (const tagLonLat& q : t.points) {
        // The braces fix the order of the two draws, longitude first, which a plain function call
        // would not. Two numbers in braces become a JSON array.
        points.push_back({Jitter(q.lon, -180, 180, random_), Jitter(q.lat, -90, 90, random_)});
      }
      j["points"] = points;
    }
    Json attributes = Json::object();
    for (const SourceAttribute& a : t.attributes) {
      // A key repeated in the template keeps its first place but takes the last value.
      attributes[a.key] = AttributeValue(a, tc, tCut, p, pCut);
    }
    if (!attributes.empty()) j["attributes"] = attributes;
    if (t.hasRank) j["rank"] = t.rank;
    return j;
  }

 private:
  std::string AttributeValue(const SourceAttribute& a, const std::vector<std::string>& tc,
                             size_t tCut, const SourceFeature& p, size_t pCut) {
    if (a.key == "pnm") {
      // Joined like the name, when both split into a syllable per
      // character; otherwise the template's.
      const std::string* other = Attribute(p, "pnm");
      std::vector<std::string> ts = Syllables(a.value);
      std::vector<std::string> ps =
          other != nullptr ? Syllables(*other) : std::vector<std::string>();
      // The counts must match because the cuts were made in characters and are used here on
      // syllables. "BeiJingShi" cut at 2 and "ShangHai" cut at 1 give "BeiJingHai", in step with
      // the name.
      if (ts.size() == tc.size() && !ps.empty() && ps.size() == Utf8Characters(p.name).size()) {
        return Join(ts, 0, tCut) + Join(ps, pCut, ps.size());
      }
      return a.value;
    }
    if (a.key == "TEL") {
      std::string v = a.value;
      for (char& c : v) {
        // The first character is recognised by its address and kept, as are separators, so the
        // number keeps its length and shape.
        if (c >= '0' && c <= '9' && &c != &v[0]) {
          c = static_cast<char>('0' + random_.Below(10));
        }
      }
      return v;
    }
    return a.value;
  }

  const SourceData& sample_;
  Random random_;
  // Positions in the sample's features by layer and category. An ordered map and indexes taken in
  // sample order keep the choices repeatable.
  std::map<std::pair<int, std::string>, std::vector<size_t>> groups_;
};

SyntheticResult Write(std::istream& sample, uint64_t features, uint64_t seed, std::ostream& out) {
  SyntheticResult result;
  SourceData data;
  std::vector<std::string> areaLines;
  std::string line;
  uint32_t number = 0;
  while (std::getline(sample, line)) {
    ++number;
    SourceArea area;
    SourceFeature feature;
    std::string error;
    switch (ParseSourceLine(line, number, area, feature, error)) {
      case SourceLineKind::kArea:
        // Reading a line removes only the line feed, so a carriage return is dropped here to give
        // every output line the same ending.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        areaLines.push_back(line);
        break;
      case SourceLineKind::kFeature:
        data.features.push_back(std::move(feature));
        break;
      // Blank and faulty lines are passed over without a message, so they appear neither in the
      // output nor in the counts.
      case SourceLineKind::kBlank:
      case SourceLineKind::kFault:
        break;
    }
  }
  // Checked before anything is written, so this failure leaves the output untouched, even when no
  // features are asked for.
  if (data.features.empty()) {
    result.error = "the sample holds no feature";
    return result;
  }
  for (const std::string& a : areaLines) out << a << '\n';
  Generator generator(data, seed);
  for (uint64_t i = 0; i < features; ++i) {
    out << generator.Feature().dump() << '\n';
  }
  // Flushed first, so that an error in writing buffered bytes shows in the test below.
  out.flush();
  if (!out) {
    result.error = "cannot write the source";
    return result;
  }
  result.ok = true;
  result.areas = areaLines.size();
  result.features = features;
  return result;
}

}  // namespace

SyntheticResult WriteSyntheticSource(const std::string& samplePath, uint64_t features,
                                     uint64_t seed, std::ostream& out) {
  // Opened as binary so that line ends arrive unchanged on every platform.
  std::ifstream in(samplePath, std::ios::binary);
  if (!in) {
    SyntheticResult result;
    result.error = samplePath + ": cannot be opened";
    return result;
  }
  return Write(in, features, seed, out);
}

SyntheticResult WriteSyntheticSourceFromText(const std::string& sampleText, uint64_t features,
                                             uint64_t seed, std::ostream& out) {
  std::istringstream in(sampleText);
  return Write(in, features, seed, out);
}

}  // namespace Indexer
