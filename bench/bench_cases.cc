#include "bench/bench_cases.h"

#include <cstdio>
#include <cstring>
#include <random>

#include "bench/typed_texts.h"

namespace vnbench {

namespace {

using Indexer::SourceFeature;
using Indexer::SourceLayer;

std::string Attr(const SourceFeature& f, const char* key) {
  for (const auto& a : f.attributes)
    if (a.key == key) return a.value;
  return "";
}

// One case over the features `keep` selects, each typed as `typed` gives.
template <typename Keep, typename Typed>
SearchCase Collect(const Indexer::SourceData& source, SearchCase c, size_t count, size_t maxKeys,
                   Keep keep, Typed typed) {
  std::vector<const SourceFeature*> picked;
  for (const SourceFeature& f : source.features) {
    if (!keep(f)) continue;
    std::u16string t = typed(f);
    if (t.empty()) continue;
    c.texts.push_back(std::move(t));
    picked.push_back(&f);
  }
  std::mt19937 random(12);
  for (size_t i = 0; i < count && !picked.empty(); ++i) {
    const size_t k = std::uniform_int_distribution<size_t>(0, picked.size() - 1)(random);
    c.sequences.push_back(c.texts[k].substr(0, maxKeys));
    c.positions.push_back(picked[k]->points.empty() ? tagLonLat{0, 0} : picked[k]->points[0]);
  }
  return c;
}

SearchCase Case(const char* name, VN_SearchStatusType type, int inputMethod, short category) {
  SearchCase c;
  c.name = name;
  c.type = type;
  c.inputMethod = inputMethod;
  c.category = category;
  return c;
}

}  // namespace

std::vector<SearchCase> MakeCases(const Indexer::SourceData& source, bool world, size_t count) {
  std::vector<SearchCase> out;
  auto road = [](const SourceFeature& f) { return f.layer == SourceLayer::kRoad; };
  auto poi = [](const SourceFeature& f) { return f.layer == SourceLayer::kPoi; };
  auto village = [](const SourceFeature& f) {
    return f.layer == SourceLayer::kPoi && f.category.compare(0, 2, "P8") == 0;
  };
  auto initials = [](const SourceFeature& f) { return Initials(Attr(f, "pnm")); };
  auto hanzi = [](const SourceFeature& f) { return Utf16(f.name); };
  auto english = [](const SourceFeature& f) { return LatinFold(Utf16(Attr(f, "ENM"))); };
  auto phone = [](const SourceFeature& f) { return TelephoneDigits(Attr(f, "TEL")); };
  // Areas: one pseudo feature per area, so that Collect draws them alike.
  Indexer::SourceData areas;
  for (const auto& a : source.areas) {
    SourceFeature f;
    f.name = a.name;
    f.attributes.push_back({"pnm", a.pinyin});
    f.points.push_back({(a.southWest.lon + a.northEast.lon) / 2, (a.southWest.lat + a.northEast.lat) / 2});
    areas.features.push_back(f);
  }
  auto any = [](const SourceFeature&) { return true; };
  if (!world) {
    out.push_back(Collect(source, Case("road-pinyin", VN_SEARCH_ROAD, 1, 0), count, 8, road, initials));
    out.push_back(Collect(source, Case("road-hanzi", VN_SEARCH_ROAD, 0, 0), count, 6, road, hanzi));
    out.push_back(Collect(source, Case("poi-pinyin", VN_SEARCH_POI, 1, 8), count, 8, village, initials));
    out.push_back(Collect(source, Case("poi-hanzi", VN_SEARCH_POI, 0, 8), count, 6, village, hanzi));
    out.push_back(Collect(source, Case("poi-english", VN_SEARCH_POI, 2, 8), count, 10, village, english));
    out.push_back(Collect(areas, Case("area-pinyin", VN_SEARCH_ADA, 1, 0), count, 6, any, initials));
    out.push_back(Collect(source, Case("telephone", VN_SEARCH_TELEPHONE, 0, 0), count, 12, poi, phone));
  } else {
    auto latin = [](const SourceFeature& f) { return LatinFold(Utf16(f.name)); };
    auto areaLatin = [](const SourceFeature& f) { return LatinFold(Utf16(Attr(f, "pnm"))); };
    out.push_back(Collect(source, Case("poi-english", VN_SEARCH_POI, 2, 1), count, 10, poi, english));
    out.push_back(Collect(source, Case("poi-prefix", VN_SEARCH_POI, 1, 1), count, 10, poi, latin));
    out.push_back(Collect(areas, Case("area-prefix", VN_SEARCH_ADA, 1, 0), count, 8, any, areaLatin));
  }
  return out;
}

void* OpenSearch(const std::string& indexDir, const SearchCase& c, int maxResults) {
  void* h = Velnar::VNSearchCreate();
  Velnar::SEARCH_SETTING s;
  std::memset(&s, 0, sizeof s);
  std::snprintf(s.indexPath, sizeof s.indexPath, "%s", indexDir.c_str());
  std::snprintf(s.mapPath, sizeof s.mapPath, "%s/Poi_Ac.qdx", indexDir.c_str());
  s.inputMethod = c.inputMethod;
  s.maxResults = maxResults;
  Velnar::VNSearchSetSetting(h, s);
  Velnar::VNSearchSetCountryID(h, 0);
  Velnar::AdaInfo a;
  std::memset(&a, 0, sizeof a);
  a.adminCode = c.adminCode;
  Velnar::VNSearchSetAdaInfo(h, c.level, a);
  Velnar::VNSearchSetPOICategory(h, c.category);
  Velnar::VNSearchSetType(h, c.type);
  return h;
}

}  // namespace vnbench
