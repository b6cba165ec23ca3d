#include "bench/bench_cases.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <tuple>
#include <unordered_map>

#include "bench/typed_texts.h"
#include "indexset/index_set_manifest.h"
#include "keyword/keyword_generator_config.h"

namespace vnbench {

namespace {

// The category column of a point of interest under the default rules: the
// digit after "P", 35 for "P899".
int CategoryOf(const Feature& f) {
  // The prefix test comes first because "P899" would otherwise give 8, the value the village cases
  // select.
  if (f.category.compare(0, 4, "P899") == 0) return 35;
  return f.category.size() > 1 ? f.category[1] - '0' : 0;
}

// The syllable starts of no text: the cases that need none.
struct NoStarts {
  // Collect's default for `starts`; the call is a template so that it fits both Feature and Area
  // items.
  template <typename Item>
  std::vector<bool> operator()(const Item&) const {
    return {};
  }
};

// One case over the features `keep` selects, each typed as `typed` gives
// (and, for Marks::kSyllables, its syllable starts as `starts` gives).
template <typename Item, typename Keep, typename Typed, typename Where, typename Starts = NoStarts>
SearchCase Collect(const std::vector<Item>& items, SearchCase c, size_t count, size_t maxKeys,
                   Keep keep, Typed typed, Where where, Starts starts = Starts()) {
  // picked[k] is the item texts[k] was typed from, so one drawn index finds both the keyword and
  // its position.
  std::vector<const Item*> picked;
  for (const Item& f : items) {
    if (!keep(f)) continue;
    std::u16string t = typed(f);
    // A name with nothing to type is left out of texts, starts and picked alike, which keeps their
    // indexes equal and gives every sequence at least one key.
    if (t.empty()) continue;
    c.texts.push_back(std::move(t));
    if (c.marks == Marks::kSyllables) c.starts.push_back(starts(f));
    picked.push_back(&f);
  }
  // Each case gets a new generator with the same seed, so changing one case leaves the draws of
  // the others as they were. Names are drawn with replacement and can repeat; when nothing was
  // picked there are no sequences.
  std::mt19937 random(12);
  for (size_t i = 0; i < count && !picked.empty(); ++i) {
    const size_t k = std::uniform_int_distribution<size_t>(0, picked.size() - 1)(random);
    c.sequences.push_back(c.texts[k].substr(0, maxKeys));
    c.positions.push_back(where(*picked[k]));
  }
  return c;
}

SearchCase Case(const char* name, VN_SearchStatusType type, int inputMethod, short category,
                Marks marks) {
  SearchCase c;
  c.name = name;
  c.type = type;
  c.inputMethod = inputMethod;
  c.category = category;
  c.marks = marks;
  return c;
}

// Up to four units packed: a key for the occurrence counts (no unit is 0).
uint64_t Pack(const char16_t* s, size_t n) {
  // Each unit takes 16 bits, so four fill the key and a fifth would push the first out. Without
  // zero units, pieces of different lengths cannot collide: u"A" gives 0x41 and u"AB" gives
  // 0x410042.
  uint64_t k = 0;
  for (size_t i = 0; i < n; ++i) k = k << 16 | s[i];
  return k;
}

// The keyword's segments by the search's rule, from the occurrence counts.
std::vector<std::u16string> Segments(const std::u16string& word,
                                     const std::unordered_map<uint64_t, unsigned>& occurrences) {
  return vntest::HanziSegments(word, [&occurrences](const std::u16string& piece) {
    const auto it = occurrences.find(Pack(piece.data(), piece.size()));
    return it == occurrences.end() ? 0u : it->second;
  });
}

// The terms of every keystroke of the Chinese-character cases, from the
// occurrences in `section` (every name of the Chinese-character index) of
// the keywords' pieces of up to four characters.
void SplitTerms(const std::vector<std::u16string>& section, std::vector<SearchCase*> cases) {
  // The keywords' pieces are entered at zero before the section is read, so the map holds just
  // those and not every piece of every name. A sequence of three different characters enters six
  // pieces: three of one, two of two and one of three.
  std::unordered_map<uint64_t, unsigned> occurrences;
  for (const SearchCase* c : cases)
    for (const std::u16string& q : c->sequences)
      for (size_t i = 0; i < q.size(); ++i)
        for (size_t n = 1; n <= 4 && i + n <= q.size(); ++n) occurrences[Pack(&q[i], n)] = 0;
  for (const std::u16string& s : section)
    for (size_t i = 0; i < s.size(); ++i)
      for (size_t n = 1; n <= 4 && i + n <= s.size(); ++n) {
        const auto it = occurrences.find(Pack(&s[i], n));
        // Counts positions, not names: a name "AAA" adds two to the piece "AA".
        if (it != occurrences.end()) ++it->second;
      }
  for (SearchCase* c : cases) {
    c->terms.resize(c->sequences.size());
    // Every prefix is split anew, since each one is a keystroke of its own with its own terms.
    for (size_t q = 0; q < c->sequences.size(); ++q)
      for (size_t n = 1; n <= c->sequences[q].size(); ++n)
        c->terms[q].push_back(Segments(c->sequences[q].substr(0, n), occurrences));
  }
}

// The codes of an area and its ancestors, from the area itself up.
class AreaTree {
 public:
  explicit AreaTree(const std::vector<Area>& areas) {
    for (const Area& a : areas) byCode_[a.code] = &a;
  }
  // The ancestor of level `level` of the area `code` (itself when of that
  // level); 0 when it has none.
  int32_t AncestorOf(int32_t code, int level) const {
    for (int steps = 0; steps < 8; ++steps) {
      const auto it = byCode_.find(code);
      if (it == byCode_.end()) return 0;
      if (it->second->level == level) return code;
      if (it->second->level < level) return 0;
      code = it->second->parent;
    }
    return 0;
  }

 private:
  std::unordered_map<int32_t, const Area*> byCode_;
};

// The area of level `level` that holds the most features `keep` admits.
template <typename Keep>
int32_t BusiestArea(const Source& source, const AreaTree& tree, int level, Keep keep) {
  std::unordered_map<int32_t, size_t> counts;
  for (const Feature& f : source.features)
    if (keep(f)) ++counts[tree.AncestorOf(f.admin, level)];
  int32_t best = 0;
  size_t most = 0;
  for (const auto& [code, n] : counts)
    if (code != 0 && (n > most || (n == most && code < best))) {
      best = code;
      most = n;
    }
  return best;
}

}  // namespace

std::vector<SearchCase> MakeCases(const Source& source, bool world, size_t count,
                                  const std::string& hanziGenerator) {
  std::vector<SearchCase> out;
  auto road = [](const Feature& f) { return f.layer == Layer::kRoad; };
  auto poi = [](const Feature& f) { return f.layer == Layer::kPoi; };
  auto village = [](const Feature& f) { return f.layer == Layer::kPoi && CategoryOf(f) == 8; };
  auto city = [](const Feature& f) { return f.layer == Layer::kPoi && CategoryOf(f) == 1; };
  auto initials = [](const Feature& f) { return Initials(f.pnm); };
  auto full = [](const Feature& f) { return vntest::FullPinyin(f.pnm); };
  auto syllables = [](const Feature& f) {
    std::vector<bool> starts;
    vntest::FullPinyin(f.pnm, &starts);
    return starts;
  };
  // The text of the Chinese-character index: the name, or on a folding
  // index the name as the generator reads a typed keyword (a-z
  // upper-cased, traditional characters folded by its table).
  auto registry = std::make_shared<Query::Internal::KeywordGeneratorConfig>();
  Query::Internal::KeywordGenerator* generator =
      registry->FindGenerator(hanziGenerator.c_str(), "Pxxx", nullptr);
  auto hanzi = [registry, generator](const Feature& f) {
    std::u16string t = Utf16(f.name);
    if (generator != nullptr && !t.empty())
      generator->TypedInIndexForm(&t[0], static_cast<uint32_t>(t.size()));
    return t;
  };
  auto english = [](const Feature& f) { return EnglishWords(f.enm); };
  auto phone = [](const Feature& f) { return TelephoneDigits(f.tel); };
  auto at = [](const Feature& f) { return f.position; };
  // The area search without an area lists the areas of the first level.
  auto top = [](const Area& a) { return a.level == 0; };
  auto areaAt = [](const Area& a) { return a.centre; };
  if (!world) {
    out.push_back(Collect(source.features,
                          Case("road-pinyin", VN_SEARCH_ROAD, 1, 0, Marks::kEverywhere), count, 8,
                          road, initials, at));
    out.push_back(Collect(source.features, Case("road-hanzi", VN_SEARCH_ROAD, 0, 0, Marks::kTerms),
                          count, 6, road, hanzi, at));
    out.push_back(Collect(source.features,
                          Case("poi-pinyin", VN_SEARCH_POI, 1, 8, Marks::kEverywhere), count, 8,
                          village, initials, at));
    out.push_back(Collect(source.features, Case("poi-hanzi", VN_SEARCH_POI, 0, 8, Marks::kTerms),
                          count, 6, village, hanzi, at));
    out.push_back(Collect(source.features,
                          Case("poi-english", VN_SEARCH_POI, 2, 8, Marks::kWordStarts), count, 10,
                          village, english, at));
    out.push_back(Collect(
        source.areas, Case("area-pinyin", VN_SEARCH_ADA, 1, 0, Marks::kStart), count, 6, top,
        [](const Area& a) { return Initials(a.pinyin); }, areaAt));
    out.push_back(Collect(source.features,
                          Case("telephone", VN_SEARCH_TELEPHONE, 0, 0, Marks::kStart), count, 12,
                          poi, phone, at));
    out.push_back(Collect(source.features,
                          Case("road-fullpinyin", VN_SEARCH_ROAD, 3, 0, Marks::kSyllables), count,
                          12, road, full, at, syllables));
    out.push_back(Collect(source.features,
                          Case("poi-fullpinyin", VN_SEARCH_POI, 3, 8, Marks::kSyllables), count, 12,
                          village, full, at, syllables));
    std::vector<std::u16string> section;
    for (const Feature& f : source.features) section.push_back(hanzi(f));
    SplitTerms(section, {&out[1], &out[3]});
    // Chinese characters in an area: the busiest province and city of the
    // kind typed. The index gives each province a section of its own
    // (the builder's default "sectionLevel" 0), which a city's search
    // reads too: the terms come from the province's names.
    const AreaTree tree(source.areas);
    for (const auto& [name, kind, category, keep] :
         {std::tuple{"road-hanzi", VN_SEARCH_ROAD, short{0},
                     +[](const Feature& f) { return f.layer == Layer::kRoad; }},
          std::tuple{"poi-hanzi", VN_SEARCH_POI, short{8}, +[](const Feature& f) {
                       return f.layer == Layer::kPoi && CategoryOf(f) == 8;
                     }}}) {
      for (const VN_AdaLevel level : {VN_ADA_LEVEL0, VN_ADA_LEVEL1}) {
        const int32_t code = BusiestArea(source, tree, level, keep);
        const int32_t province = tree.AncestorOf(code, 0);
        SearchCase c =
            Case((std::string(name) + (level == VN_ADA_LEVEL0 ? "-province" : "-city")).c_str(),
                 kind, 0, category, Marks::kTerms);
        c.level = level;
        c.adminCode = code;
        bool (*const admits)(const Feature&) = keep;
        auto inArea = [&tree, admits, level, code](const Feature& f) {
          return admits(f) && tree.AncestorOf(f.admin, level) == code;
        };
        out.push_back(Collect(source.features, c, count, 6, inArea, hanzi, at));
        std::vector<std::u16string> names;
        for (const Feature& f : source.features)
          if (tree.AncestorOf(f.admin, 0) == province) names.push_back(hanzi(f));
        SplitTerms(names, {&out.back()});
      }
    }
    // Areas by Chinese characters: the provinces (no area set) and the
    // cities of the province with the most (the area search lists the
    // level below the one set), terms from the areas' names of the
    // section read (the root's, the province's).
    auto areaName = [hanzi](const Area& a) {
      Feature f;
      f.name = a.name;
      return hanzi(f);
    };
    out.push_back(Collect(source.areas, Case("area-hanzi", VN_SEARCH_ADA, 0, 0, Marks::kTerms),
                          count, 6, top, areaName, areaAt));
    std::vector<std::u16string> allAreas;
    for (const Area& a : source.areas) allAreas.push_back(areaName(a));
    SplitTerms(allAreas, {&out.back()});
    std::unordered_map<int32_t, size_t> cities;
    for (const Area& a : source.areas)
      if (a.level == 1) ++cities[a.parent];
    int32_t busiest = 0;
    size_t most = 0;
    for (const auto& [code, n] : cities)
      if (n > most || (n == most && code < busiest)) {
        busiest = code;
        most = n;
      }
    SearchCase inProvince = Case("area-hanzi-province", VN_SEARCH_ADA, 0, 0, Marks::kTerms);
    inProvince.level = VN_ADA_LEVEL0;
    inProvince.adminCode = busiest;
    out.push_back(Collect(
        source.areas, inProvince, count, 6,
        [busiest](const Area& a) { return a.level == 1 && a.parent == busiest; }, areaName,
        areaAt));
    std::vector<std::u16string> provinceAreas;
    for (const Area& a : source.areas)
      if (tree.AncestorOf(a.code, 0) == busiest) provinceAreas.push_back(areaName(a));
    SplitTerms(provinceAreas, {&out.back()});
  } else {
    auto latin = [](const Feature& f) { return LatinFold(Utf16(f.enm)); };
    out.push_back(Collect(source.features,
                          Case("poi-english", VN_SEARCH_POI, 2, 1, Marks::kWordStarts), count, 10,
                          city, latin, at));
    out.push_back(Collect(source.features, Case("poi-prefix", VN_SEARCH_POI, 1, 1, Marks::kStart),
                          count, 10, city, latin, at));
    out.push_back(Collect(
        source.areas, Case("area-prefix", VN_SEARCH_ADA, 1, 0, Marks::kStart), count, 8, top,
        [](const Area& a) { return LatinFold(Utf16(a.pinyin)); }, areaAt));
  }
  return out;
}

void* OpenSearch(const std::string& indexDir, const SearchCase& c, int maxResults) {
  void* h = Velnar::VNSearchCreate();
  Velnar::SEARCH_SETTING s;
  std::memset(&s, 0, sizeof s);
  std::snprintf(s.indexPath, sizeof s.indexPath, "%s", indexDir.c_str());
  std::snprintf(s.mapPath, sizeof s.mapPath, "%s/%s", indexDir.c_str(),
                Query::FileName(Query::IndexFile::kPoiMapData));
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
