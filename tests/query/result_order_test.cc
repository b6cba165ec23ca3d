// The page VNSearchGetResult delivers after every keystroke, against the
// order worked out from a generated source (tests/support/
// result_order_oracle.h): match class, then the rank of the search's rank
// file, then name id; the page is the first maxResults of ALL matching
// names, also when more than 4095 match. Every keypad kind and input
// method, with and without an area and a category, keywords of 1 to 8
// keys, pages of 10, 50 and 200. The source holds families of names that
// put thousands of matches of every class and equal ranks side by side,
// spread over the districts so that name ids differ from source order,
// explicit source ranks, and names of another category of one rank and
// smaller ids before those of a category searched. Pages are walked over
// the page minima as built, over minima without columns (as an older build
// wrote them) and read whole without minima.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "indexer/page_minima_writer.h"
#include "mapdata/data_reader.h"
#include "platform/code_page.h"
#include "sfx/suffix_index_stamp.h"
#include "tests/query/generated_source.h"
#include "tests/query/sample_data_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/result_order_oracle.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace Velnar;
using namespace vntest::generated;
using vntest::MatchClass;
using vntest::OrderedMatch;
using vntest::Text;

constexpr unsigned kCountCap = 4095;
constexpr int kPages[] = {10, 50, 200};
constexpr size_t kMaxKeys = 8;

std::string Utf8(const std::u16string& w) {
  std::vector<char> b(4 * w.size() + 4);
  if (!WcharToMbyte(65001, w.c_str(), b.data(), static_cast<unsigned>(b.size()))) return "?";
  return b.data();
}

// A feature of the source and the rank it carries there (-1: none).
struct Ranked {
  Feature f;
  int64_t rank;
};

// Where the feature written n-th lies (Json): its position gives it back.
size_t ItemAt(double lon, double lat) {
  const long long x = std::llround((lon - 116.0) / 0.0001), y = std::llround((lat - 39.0) / 0.0001);
  return x < 0 || x >= 1000 || y < 0 ? SIZE_MAX : static_cast<size_t>(y * 1000 + x);
}

class OrderIndex {
 public:
  OrderIndex() {
    Generator g(20270102);
    for (int i = 0; i < 12000; ++i) {
      Feature f = g.Random();
      // Every sixth feature carries a source rank, often equal to others'
      // and to the lengths of other names.
      const int64_t rank = g.Below(6) == 0 ? int64_t{g.Below(10)} : -1;
      features.push_back({f, rank});
    }
    // Category 4, every district, the districts in an order other than
    // their records': thousands of equal names of each class.
    auto add = [&](unsigned count, const char* name, const char* pnm, const char* english,
                   const char* tel, auto rankOf) {
      for (unsigned i = 0; i < count; ++i) {
        Feature f{false, 4, kDistricts[(5 * i + 3) % 6], pnm, english, tel, name};
        features.push_back({f, rankOf(i)});
      }
    };
    // Starts the keyword: some ranked first by source rank, some last.
    add(4200, "西西西西安", "XiXiXiXiAn", "Xi Xi Xi Xi An", "0952-1234567", [](unsigned i) {
      return i % 50 == 7 ? 1 : i % 70 == 3 ? 90 : -1;
    });
    // Is the keyword: half ranked after every other name, yet first.
    add(40, "西西西", "XiXiXi", "Xi Xi Xi", "0951", [](unsigned i) { return i % 2 ? 100 : -1; });
    // Holds it later: ranked before every other name, yet after those.
    add(40, "安西西西西", "AnXiXiXiXi", "An Xi Xi Xi Xi", "09511", [](unsigned) { return 0; });
    // The characters 西 and 安 apart.
    add(40, "西波安", "XiBoAn", "Xi Bo An", "095111", [](unsigned i) { return i % 3; });
    // Category 2, ids below category 4's: names of one rank that lead the
    // runs of the keyword's range, none of them admitted by a search of
    // category 4 (nor the names above by one of category 2).
    for (unsigned i = 0; i < 3000; ++i) {
      const Feature f{false, 2, kDistricts[(5 * i + 1) % 6], "XiXi", "Xi Xi", "", "西西"};
      features.push_back({f, -1});
    }
    const std::string source = dir.File("source.jsonl");
    std::ofstream out(source);
    for (const Area& a : kAreas) {
      out << "{\"type\":\"area\",\"code\":" << a.code << ",\"parent\":" << a.parent
          << ",\"level\":" << a.level << ",\"name\":\"" << a.name << "\",\"pinyin\":\"" << a.pinyin
          << "\",\"english\":\"" << a.english << "\",\"bounds\":[115,38,118,41]}\n";
    }
    for (size_t n = 0; n < features.size(); ++n)
      out << Json(features[n].f, n, features[n].rank) << "\n";
    out.close();
    Indexer::BuildOptions options;
    options.strict = true;
    summary = Indexer::BuildIndexDirectoryFromFile(source, dir.File("index"), options);
    if (!summary.ok) return;
    // A copy without the page minima, where every page is read whole.
    namespace fs = std::filesystem;
    fs::create_directory(WithoutMinima());
    for (const auto& e : fs::directory_iterator(Directory())) {
      const std::string name = e.path().filename().string();
      if (name.size() < 8 || name.compare(name.size() - 8, 8, "_min.idx") != 0)
        fs::copy_file(e.path(), WithoutMinima() + "/" + name);
    }
    // A copy whose page minima know no columns, as an older build wrote them.
    fs::copy(Directory(), WithoutColumns());
    for (const auto& e : fs::directory_iterator(WithoutColumns())) {
      const std::string path = e.path().string();
      if (path.size() < 8 || path.compare(path.size() - 8, 8, "_min.idx") != 0) continue;
      if (!RewriteWithoutColumns(path)) summary.ok = false;
    }

    // Name ids of both maps, from the area records.
    std::vector<std::pair<int32_t, int32_t>> tree;
    for (const Area& a : kAreas) tree.push_back({a.code, a.parent});
    const std::map<int32_t, uint32_t> records = vntest::AreaRecords(tree);
    std::vector<std::pair<uint32_t, uint32_t>> keys;
    for (const Ranked& r : features)
      keys.push_back({r.f.road ? vntest::kRoadColumn : static_cast<uint32_t>(r.f.category),
                      records.at(r.f.admin)});
    nameIds = vntest::NameIds(keys);
    keys.clear();
    for (const Area& a : kAreas)
      keys.push_back({static_cast<uint32_t>(a.level), records.at(a.code)});
    areaIds = vntest::NameIds(keys);
  }
  std::string Directory() const { return dir.File("index"); }
  std::string WithoutMinima() const { return dir.File("read-whole"); }
  std::string WithoutColumns() const { return dir.File("no-columns"); }

  // Writes the page minima file `path` (X_min.idx) again without columns,
  // for its suffix index and the rank file its header names.
  static bool RewriteWithoutColumns(const std::string& path) {
    const std::string head = vntest::ReadAll(path);
    if (head.size() < 72) return false;
    const std::string dirName = path.substr(0, path.rfind('/') + 1);
    const std::string index = path.substr(0, path.size() - 8) + "_sfx.idx";
    Indexer::PageMinimaInput in;
    if (!Query::Internal::SuffixIndexStamp(index.c_str(), in.suffixIndexSize, in.suffixIndexStamp))
      return false;
    in.rankFileName = head.substr(40, 16).c_str();
    std::vector<uint32_t> ranks;
    if (!in.rankFileName.empty()) {
      const std::string r = vntest::ReadAll(dirName + in.rankFileName);
      for (size_t at = 0; at + 4 <= r.size(); at += 4) ranks.push_back(vntest::U32At(r, at));
      in.ranks = &ranks;
    }
    Query::Utility::FileDataReader file;
    Indexer::SuffixIndexFileEntries entries;
    return file.Open(index.c_str()).ok() && entries.Attach(file) &&
           Indexer::WritePageMinima(path, in, entries).ok() &&
           vntest::U32At(vntest::ReadAll(path), 4) == 1;
  }

  vntest::TempDir dir;
  std::vector<Ranked> features;
  std::vector<uint32_t> nameIds, areaIds;
  Indexer::BuildSummary summary;
};

enum class Kind {
  kHanzi,
  kPinyin,
  kFullPinyin,
  kEnglish,
  kTelephone,
  kAreaPinyin,
  kAreaFullPinyin,
  kAreaHanzi,
  kAreaEnglish
};

struct Case {
  Kind kind;
  bool road;
  int32_t area;  // 0: the whole map; areas: the area whose children are listed
  int category;  // points of interest: 0 every category
  const char* label;
};

bool IsArea(Kind k) {
  return k == Kind::kAreaPinyin || k == Kind::kAreaFullPinyin || k == Kind::kAreaHanzi ||
         k == Kind::kAreaEnglish;
}
bool IsHanzi(Kind k) { return k == Kind::kHanzi || k == Kind::kAreaHanzi; }

int LevelOf(int32_t code) {
  for (const Area& a : kAreas)
    if (a.code == code) return a.level;
  return -1;
}

// The names a case searches: their texts, ranks and name ids, and the
// texts whose counts split a Chinese-character keyword.
struct Candidates {
  std::vector<size_t> items;  // features, or areas of kAreas
  std::vector<Text> texts;
  std::vector<uint64_t> ranks;
  std::vector<uint32_t> ids;
  std::vector<std::u16string> section;  // Chinese characters: the section's texts
};

Candidates CandidatesOf(const Case& c, const OrderIndex& index) {
  Candidates out;
  if (IsArea(c.kind)) {
    for (size_t i = 0; i < std::size(kAreas); ++i) {
      const Area& a = kAreas[i];
      // The areas' Chinese-character index has a section per province.
      if (c.kind == Kind::kAreaHanzi && InArea(a.code, c.area / 10000 * 10000))
        out.section.push_back(vntest::Utf16(a.name));
      if (a.level != LevelOf(c.area) + 1 || !InArea(a.code, c.area)) continue;
      out.items.push_back(i);
      switch (c.kind) {
        case Kind::kAreaPinyin:
          out.texts.push_back(vntest::MarkFirst(vntest::Initials(a.pinyin)));
          break;
        case Kind::kAreaHanzi:
          out.texts.push_back(vntest::MarkAll(vntest::Utf16(a.name)));
          break;
        case Kind::kAreaEnglish:
          out.texts.push_back(vntest::MarkWords(vntest::EnglishWords(a.english)));
          break;
        default:
          out.texts.push_back(vntest::MarkSyllables(a.pinyin));
          break;
      }
      out.ranks.push_back(0);  // no rank file
      out.ids.push_back(index.areaIds[i]);
    }
    return out;
  }
  // The Chinese-character index has a section per province.
  const int32_t section = c.area / 10000 * 10000;
  for (size_t i = 0; i < index.features.size(); ++i) {
    const Feature& f = index.features[i].f;
    if (c.kind == Kind::kHanzi && InArea(f.admin, section))
      out.section.push_back(vntest::Utf16(f.name));
    const bool held = c.kind == Kind::kTelephone
                          ? !f.road && !f.tel.empty()
                          : InArea(f.admin, c.area) && f.road == c.road &&
                                (f.road || c.category == 0 || f.category == c.category);
    if (!held) continue;
    out.items.push_back(i);
    switch (c.kind) {
      case Kind::kHanzi:
        out.texts.push_back(vntest::MarkAll(vntest::Utf16(f.name)));
        break;
      case Kind::kPinyin:
        out.texts.push_back(vntest::MarkAll(vntest::Initials(f.pnm)));
        break;
      case Kind::kFullPinyin:
        out.texts.push_back(vntest::MarkSyllables(f.pnm));
        break;
      case Kind::kEnglish:
        out.texts.push_back(vntest::MarkWords(vntest::EnglishWords(f.english)));
        break;
      default:
        out.texts.push_back(vntest::MarkFirst(vntest::TelephoneDigits(f.tel)));
        break;
    }
    // name.rnk ranks by the name, enm.rnk by "ENM"; telephone has none.
    const int64_t rank = index.features[i].rank;
    const std::u16string ranked = vntest::Utf16(c.kind == Kind::kEnglish ? f.english : f.name);
    const uint32_t source = rank >= 0 ? static_cast<uint32_t>(rank) : 0;
    out.ranks.push_back(c.kind == Kind::kTelephone ? 0 : vntest::RankOf(rank >= 0, source, ranked));
    out.ids.push_back(index.nameIds[i]);
  }
  return out;
}

// Every match of `typed` with its sort key.
std::vector<OrderedMatch> Matches(const Case& c, const Candidates& cand,
                                  const std::u16string& typed) {
  std::vector<std::u16string> terms;
  if (IsHanzi(c.kind))
    terms = vntest::HanziSegments(
        typed, [&](const std::u16string& p) { return vntest::Occurrences(cand.section, p); });
  std::vector<OrderedMatch> out;
  for (size_t i = 0; i < cand.items.size(); ++i) {
    const Text& t = cand.texts[i];
    const MatchClass m = IsHanzi(c.kind) ? vntest::HanziClass(t.text, typed, terms)
                                         : vntest::ContiguousClass(t.text, t.marks, typed);
    if (m != MatchClass::kNone) out.push_back({cand.items[i], m, cand.ranks[i], cand.ids[i]});
  }
  return out;
}

std::string Describe(const OrderedMatch& m) {
  std::ostringstream s;
  s << "#" << m.item << " (class " << vntest::ClassLetter(m.cls) << ", rank " << m.rank << ", id "
    << m.nameId << ")";
  return s.str();
}

// What fixtures the pages reached, to show that the source puts every class,
// equal keys and the cap into play.
struct Reached {
  std::set<std::pair<Kind, MatchClass>> classes;
  std::set<Kind> beyondCap, tiedRanks, sourceRanks;
};

class ResultOrder : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { index_ = new OrderIndex(); }
  static void TearDownTestSuite() { delete index_; }
  void SetUp() override {
    ASSERT_TRUE(index_->summary.ok) << index_->summary.error;
    h = VNSearchCreate();
  }
  void TearDown() override { VNSearchDestroy(h); }

  void Configure(const Case& c, int page) {
    const int method = IsHanzi(c.kind)                                                  ? 0
                       : c.kind == Kind::kEnglish || c.kind == Kind::kAreaEnglish       ? 2
                       : c.kind == Kind::kFullPinyin || c.kind == Kind::kAreaFullPinyin ? 3
                                                                                        : 1;
    VNSearchSetSetting(h, vntest::SettingsFor(readWhole        ? index_->WithoutMinima()
                                              : withoutColumns ? index_->WithoutColumns()
                                                               : index_->Directory(),
                                              method, page));
    AdaInfo a{};
    a.adminCode = c.area;
    if (IsArea(c.kind)) {
      if (c.area == 0)
        VNSearchSetCountryID(h, 0);
      else
        VNSearchSetAdaInfo(h, static_cast<VN_AdaLevel>(LevelOf(c.area)), a);
      VNSearchSetType(h, VN_SEARCH_ADA);
      return;
    }
    VNSearchSetAdaInfo(h, c.area == 0 ? VN_ADA_LEVEL0 : static_cast<VN_AdaLevel>(LevelOf(c.area)),
                       a);
    VNSearchSetPOICategory(h, static_cast<short>(c.category));
    VNSearchSetType(h, c.kind == Kind::kTelephone ? VN_SEARCH_TELEPHONE
                       : c.road                   ? VN_SEARCH_ROAD
                                                  : VN_SEARCH_POI);
  }

  // The item a delivered record is, SIZE_MAX when it is none of the
  // candidates' (its name disagrees with its position).
  size_t Identify(const Case& c, const SearchResult& r) const {
    if (IsArea(c.kind)) {
      for (size_t i = 0; i < std::size(kAreas); ++i)
        if (kAreas[i].code == r.adminCode) return i;
      return SIZE_MAX;
    }
    const size_t n = ItemAt(r.lon, r.lat);
    if (n >= index_->features.size()) return SIZE_MAX;
    const Feature& f = index_->features[n].f;
    const std::string name = c.kind == Kind::kEnglish ? f.english : vntest::Gbk(f.name);
    return name == r.name ? n : SIZE_MAX;
  }

  // Types `keys` one at a time with pages of every size; each page must be
  // the first of the order over every match. Pages that differ are counted
  // and the first few described in `failures`.
  void TypeAndCheck(const Case& c, const Candidates& cand, const std::u16string& keys,
                    unsigned& checked, std::vector<std::string>& failures) {
    std::vector<SearchResult> page(200);
    for (int size : kPages) {
      Configure(c, size);
      vntest::Start(h);
      for (size_t n = 1; n <= keys.size() && n <= kMaxKeys; ++n) {
        const std::u16string typed = keys.substr(0, n);
        const std::vector<OrderedMatch> all = Matches(c, cand, typed);
        const vntest::KeyAnswer a = vntest::Step(h, typed);
        const std::string where = std::string(c.label) + ", page " + std::to_string(size) + ", " +
                                  Utf8(typed) + " (" + std::to_string(all.size()) + " match)";
        // The count is today's matching rule: the oracle's matches must be
        // the search's.
        ASSERT_EQ(std::min<size_t>(all.size(), kCountCap), a.resultCount) << where;
        const std::vector<OrderedMatch> expected = vntest::FirstInOrder(all, size);
        Note(c, all, expected);
        const short delivered = VNSearchGetResult(h, page.data());
        ++checked;
        std::vector<size_t> got;
        for (short i = 0; i < delivered; ++i) got.push_back(Identify(c, page[size_t(i)]));
        const std::string diff = Difference(all, expected, got);
        if (!diff.empty() && failures.size() < 1000) failures.push_back(where + ": " + diff);
        // Single results are the page's.
        for (short i : {short(0), short(delivered / 2), short(delivered - 1)}) {
          if (i < 0) continue;
          SearchResult one{};
          EXPECT_EQ(delivered, VNSearchGetSingleResult(h, one, i)) << where << ", result " << i;
          if (i >= delivered) continue;  // an empty page: nothing written to compare
          const SearchResult& p = page[size_t(i)];
          EXPECT_TRUE(one.lon == p.lon && one.lat == p.lat && one.adminCode == p.adminCode &&
                      std::string(one.name) == p.name)
              << where << ", result " << i;
        }
      }
    }
  }

  static std::string Difference(const std::vector<OrderedMatch>& all,
                                const std::vector<OrderedMatch>& expected,
                                const std::vector<size_t>& got) {
    std::vector<size_t> want;
    for (const OrderedMatch& m : expected) want.push_back(m.item);
    if (want == got) return "";
    auto describe = [&](size_t item) {
      for (const OrderedMatch& m : all)
        if (m.item == item) return Describe(m);
      return item == SIZE_MAX ? std::string("an unknown record")
                              : "#" + std::to_string(item) + " (no match)";
    };
    std::ostringstream s;
    s << got.size() << " delivered, " << want.size() << " expected";
    size_t first = 0;
    while (first < want.size() && first < got.size() && want[first] == got[first]) ++first;
    if (first < want.size() && first < got.size())
      s << "; first differs at " << first << ": expected " << describe(want[first]) << ", got "
        << describe(got[first]);
    const std::set<size_t> wanted(want.begin(), want.end());
    size_t outside = 0;
    for (size_t g : got) outside += wanted.count(g) == 0;
    if (outside > 0) s << "; " << outside << " delivered are not among the first " << want.size();
    return s.str();
  }

  void Note(const Case& c, const std::vector<OrderedMatch>& all,
            const std::vector<OrderedMatch>& expected) {
    if (all.size() > kCountCap) reached.beyondCap.insert(c.kind);
    for (size_t i = 0; i < expected.size(); ++i) {
      reached.classes.insert({c.kind, expected[i].cls});
      if (i > 0 && expected[i].cls == expected[i - 1].cls &&
          expected[i].rank == expected[i - 1].rank)
        reached.tiedRanks.insert(c.kind);
      if (!IsArea(c.kind) && index_->features[expected[i].item].rank >= 0)
        reached.sourceRanks.insert(c.kind);
    }
  }

  void Run(const Case& c, const std::vector<std::u16string>& fixed, int sampled) {
    SCOPED_TRACE(c.label);
    const Candidates cand = CandidatesOf(c, *index_);
    ASSERT_FALSE(cand.items.empty());
    std::vector<std::u16string> keywords = fixed;
    // Keywords read off random names at a marked position.
    Generator pick(static_cast<uint32_t>(keywords.size() * 31 + cand.items.size()));
    for (int k = 0; k < sampled; ++k) {
      const Text& t = cand.texts[pick.Below(static_cast<uint32_t>(cand.texts.size()))];
      std::vector<size_t> starts;
      for (size_t i = 0; i < t.text.size(); ++i)
        if (t.marks[i]) starts.push_back(i);
      if (!starts.empty())
        keywords.push_back(t.text.substr(starts[pick.Below(uint32_t(starts.size()))], kMaxKeys));
    }
    unsigned checked = 0;
    std::vector<std::string> failures;
    for (const std::u16string& keys : keywords) {
      TypeAndCheck(c, cand, keys, checked, failures);
      if (HasFatalFailure()) return;
    }
    std::ostringstream s;
    for (size_t i = 0; i < failures.size() && i < 5; ++i) s << "\n  " << failures[i];
    EXPECT_EQ(0u, failures.size()) << failures.size() << " of " << checked
                                   << " pages are not the first of the order:" << s.str();
  }

  static OrderIndex* index_;
  void* h = nullptr;
  bool readWhole = false;       // search the copy without page minima
  bool withoutColumns = false;  // search the copy whose minima know no columns
  Reached reached;
};

OrderIndex* ResultOrder::index_ = nullptr;

TEST_F(ResultOrder, EveryKindAndInputMethodAtEveryDepth) {
  const struct {
    Case c;
    std::vector<std::u16string> fixed;  // typed besides the sampled keywords
  } cases[] = {
      {{Kind::kHanzi, false, 0, 0, "points of interest, Chinese characters"},
       {u"西西西", u"西安", u"中路", u"山街桥"}},
      {{Kind::kHanzi, false, 0, 4, "points of interest, Chinese characters, category 4"},
       {u"西西西西安", u"西安"}},
      {{Kind::kHanzi, false, 110000, 2, "points of interest, Chinese characters, a province"}, {}},
      {{Kind::kHanzi, false, 310102, 0, "points of interest, Chinese characters, a district"},
       {u"中山"}},
      {{Kind::kHanzi, true, 0, 0, "roads, Chinese characters"}, {u"中路"}},
      {{Kind::kPinyin, false, 0, 0, "points of interest, pinyin"}, {u"XXXXA", u"ZS"}},
      {{Kind::kPinyin, false, 0, 4, "points of interest, pinyin, category 4"}, {u"XXXA", u"XX"}},
      {{Kind::kPinyin, false, 110101, 1, "points of interest, pinyin, a district, category 1"}, {}},
      {{Kind::kPinyin, true, 0, 0, "roads, pinyin"}, {}},
      {{Kind::kPinyin, true, 310000, 0, "roads, pinyin, a province"}, {}},
      {{Kind::kFullPinyin, false, 0, 0, "points of interest, full pinyin"}, {u"XIXIXIXI"}},
      {{Kind::kFullPinyin, false, 110102, 4, "points of interest, full pinyin, a district"},
       {u"XIXIXI", u"ANXI"}},
      {{Kind::kFullPinyin, false, 0, 4, "points of interest, full pinyin, category 4"},
       {u"XI", u"XIXI", u"XIXIXI"}},
      {{Kind::kFullPinyin, false, 310000, 2,
        "points of interest, full pinyin, a province, "
        "category 2"},
       {u"XIXI", u"XI"}},
      {{Kind::kFullPinyin, true, 0, 0, "roads, full pinyin"}, {}},
      {{Kind::kEnglish, false, 0, 0, "points of interest, English"}, {u"XI XI XI", u"ZHONG"}},
      {{Kind::kEnglish, false, 310000, 3, "points of interest, English, a province, category 3"},
       {}},
      {{Kind::kEnglish, false, 110000, 4, "points of interest, English, a province, category 4"},
       {u"XI XI"}},
      {{Kind::kEnglish, true, 0, 0, "roads, English"}, {}},
      {{Kind::kEnglish, true, 310101, 0, "roads, English, a district"}, {}},
      {{Kind::kTelephone, false, 0, 0, "telephone"}, {u"095111", u"0952"}},
      {{Kind::kAreaPinyin, false, 0, 0, "provinces, pinyin"}, {u"BJS", u"S"}},
      {{Kind::kAreaPinyin, false, 310100, 0, "districts, pinyin"}, {u"X"}},
      {{Kind::kAreaFullPinyin, false, 0, 0, "provinces, full pinyin"}, {u"SHI"}},
      {{Kind::kAreaFullPinyin, false, 110000, 0, "cities, full pinyin"}, {u"BEIJING", u"JIAOQU"}},
      {{Kind::kAreaFullPinyin, false, 310100, 0, "districts, full pinyin"}, {u"QU", u"XUHUIQU"}},
      {{Kind::kAreaHanzi, false, 0, 0, "provinces, Chinese characters"},
       {u"北京市", u"市", u"北市"}},
      {{Kind::kAreaHanzi, false, 110000, 0, "cities, Chinese characters"},
       {u"北京城区", u"城区", u"北区", u"京郊"}},
      {{Kind::kAreaHanzi, false, 310100, 0, "districts, Chinese characters"}, {u"区", u"汇区"}},
      {{Kind::kAreaEnglish, false, 0, 0, "provinces, English"}, {u"SHANGHAI", u"B"}},
      {{Kind::kAreaEnglish, false, 110000, 0, "cities, English"},
       {u"BEIJING", u"CITY", u"SUBURBS"}},
      {{Kind::kAreaEnglish, false, 310100, 0, "districts, English"}, {u"XUHUI", u"H"}},
  };
  // With the page minima the pages are walked (over minima that know the
  // columns of the names, or over those that do not); without them, read
  // whole.
  for (const int directory : {0, 1, 2}) {
    SCOPED_TRACE(directory == 2   ? "pages read whole"
                 : directory == 1 ? "pages walked over minima without columns"
                                  : "pages walked over the minima");
    readWhole = directory == 2;
    withoutColumns = directory == 1;
    for (const auto& c : cases) Run(c.c, c.fixed, IsArea(c.c.kind) ? 2 : 6);
  }

  // The source put every class of each kind on a page, thousands of
  // matches beyond the cap, equal ranks and source ranks.
  const struct {
    Kind kind;
    const char* classes;
    bool manyAndRanked;
  } reaches[] = {
      {Kind::kHanzi, "abcd", true},          {Kind::kPinyin, "abc", true},
      {Kind::kFullPinyin, "abc", true},      {Kind::kEnglish, "abc", true},
      {Kind::kTelephone, "ab", true},        {Kind::kAreaPinyin, "ab", false},
      {Kind::kAreaFullPinyin, "abc", false}, {Kind::kAreaHanzi, "abcd", false},
      {Kind::kAreaEnglish, "abc", false},
  };
  for (const auto& r : reaches) {
    for (const char* k = r.classes; *k != 0; ++k)
      EXPECT_EQ(1u, reached.classes.count({r.kind, static_cast<MatchClass>(*k - 'a')}))
          << "kind " << static_cast<int>(r.kind) << ", class " << *k;
    if (!r.manyAndRanked) continue;
    EXPECT_EQ(1u, reached.beyondCap.count(r.kind)) << static_cast<int>(r.kind);
    EXPECT_EQ(1u, reached.tiedRanks.count(r.kind)) << static_cast<int>(r.kind);
    EXPECT_EQ(1u, reached.sourceRanks.count(r.kind)) << static_cast<int>(r.kind);
  }
}

}  // namespace
