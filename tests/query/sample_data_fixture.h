// The prepared sample sources (scripts/data/prepare.sh small DIR), built
// into index directories once per test suite, and the text rules of their
// indexes written out independently of the keyword generators, so that
// expected answers come from a scan of the source lines.
#ifndef VN_TESTS_QUERY_SAMPLE_DATA_FIXTURE_H_
#define VN_TESTS_QUERY_SAMPLE_DATA_FIXTURE_H_

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "indexer/builder/build_config.h"
#include "indexer/builder/index_builder.h"
#include "indexer/builder/source_parser.h"
#include "keyword/hanzi_fold.h"
#include "tests/query/engine_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/result_order_oracle.h"
#include "tests/support/source_dir.h"
#include "tests/support/temp_dir.h"
#include "tests/support/typed_text_rules.h"

namespace vntest {

// VN_SAMPLE_DIR, or build-sample/ in the source tree (where scripts/test.sh
// prepares it).
inline std::string SampleDirectory() {
  if (const char* dir = std::getenv("VN_SAMPLE_DIR")) return dir;
  return SourceDir() + "/build-sample";
}

// VN_FULL_SAMPLE_DIR, or build-sample-full/ in the source tree: the full
// national sample (scripts/data/prepare.sh full build-sample-full), which
// no script prepares for the tests; its tests skip without it.
inline std::string FullSampleDirectory() {
  if (const char* dir = std::getenv("VN_FULL_SAMPLE_DIR")) return dir;
  return SourceDir() + "/build-sample-full";
}

// One prepared sample ("china" or "world"): its source records and the
// index directory built from them with its configuration.
class SampleIndex {
 public:
  explicit SampleIndex(const std::string& name, const std::string& directory = SampleDirectory()) {
    sourcePath = directory + "/" + name + ".jsonl";
    const std::string configPath = directory + "/" + name + ".config.json";
    present = std::ifstream(sourcePath).good() && std::ifstream(configPath).good();
    if (!present) return;
    read = Indexer::ReadSourceFile(sourcePath, true, source);
    Indexer::BuildOptions options;
    options.strict = true;
    // A small budget and several jobs: the files are the same as with the
    // defaults, so every answer checked here holds for such a build too.
    options.memoryBudget = 4 * Indexer::kMinMemoryBudget;
    options.jobs = 4;
    const VnBase::Status loaded = Indexer::LoadBuildConfig(configPath, options.config);
    if (!loaded.ok()) {
      configError = loaded.ToString();
      return;
    }
    config = options.config;
    summary = Indexer::BuildIndexDirectoryFromFile(sourcePath, dir.File("index"), options);
  }
  std::string Directory() const { return dir.File("index"); }
  const char* Missing() const { return "run scripts/data/prepare.sh [small|full] DIR first"; }

  bool present = false;
  std::string sourcePath;
  std::string configError;
  Indexer::BuildConfig config;
  TempDir dir;
  Indexer::SourceReadResult read;
  Indexer::SourceData source;
  Indexer::BuildSummary summary;
};

inline std::string Attr(const Indexer::SourceFeature& f, const std::string& key) {
  for (const auto& a : f.attributes)
    if (a.key == key) return a.value;
  return "";
}

// What the Chinese-character index of sample `s` holds for a name, and what
// a keyword typed there reads as: the name as written, or, when the
// sample's configuration selects a folding generator
// ("CHN-hanzi-fold-gb-vordex..." or "CHN-hanzi-fold-vordex..."), a-z
// upper-cased and every traditional character folded by its table.
inline bool FoldsHanzi(const SampleIndex& s) {
  return s.config.hanzi.name.rfind("CHN-hanzi-fold-", 0) == 0;
}
inline std::u16string HanziText(const SampleIndex& s, const std::string& name) {
  std::u16string t = Utf16(name);
  if (!FoldsHanzi(s)) return t;
  for (char16_t& c : t) c = c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
  if (s.config.hanzi.name.rfind("CHN-hanzi-fold-gb-", 0) == 0) {
    Query::Internal::FoldHanziText(&t[0], static_cast<uint32_t>(t.size()));
  } else {
    Query::Internal::FoldHanziTextAsDictionary(&t[0], static_cast<uint32_t>(t.size()));
  }
  return t;
}

// A search text and the positions where a keyword may begin.
struct Text {
  std::u16string text;
  std::vector<bool> marks;
};

inline Text MarkAll(std::u16string t) { return {t, std::vector<bool>(t.size(), true)}; }

inline Text MarkFirst(std::u16string t) {
  Text x{t, std::vector<bool>(t.size(), false)};
  if (!t.empty()) x.marks[0] = true;
  return x;
}

inline Text MarkWords(std::u16string t) {
  Text x{t, std::vector<bool>(t.size(), false)};
  for (size_t i = 0; i < t.size(); ++i) x.marks[i] = i == 0 || (t[i] != u' ' && t[i - 1] == u' ');
  return x;
}

// A full-pinyin text, marked at the start of every syllable.
inline Text MarkSyllables(const std::string& pinyin) {
  Text x;
  x.text = FullPinyin(pinyin, &x.marks);
  return x;
}

// The texts holding `key` at a marked position, and what may follow it;
// `entries` counts the marked positions that match.
inline unsigned Scan(const std::vector<Text>& texts, const std::u16string& key,
                     std::set<char16_t>* next = nullptr, std::vector<size_t>* hits = nullptr,
                     unsigned* entries = nullptr) {
  unsigned count = 0;
  if (entries != nullptr) *entries = 0;
  for (size_t n = 0; n < texts.size(); ++n) {
    const Text& t = texts[n];
    bool hit = false;
    // An empty text has no marked position, not even for an empty key.
    for (size_t i = 0; i < t.text.size() && i + key.size() <= t.text.size(); ++i) {
      if (!t.marks[i] || t.text.compare(i, key.size(), key) != 0) continue;
      hit = true;
      if (entries != nullptr) ++*entries;
      if (next != nullptr && i + key.size() < t.text.size()) next->insert(t.text[i + key.size()]);
    }
    count += hit;
    if (hit && hits != nullptr) hits->push_back(n);
  }
  return count;
}

// Every position of a Chinese-character text is marked: the number of
// places where `p` begins in `names`.
inline unsigned Occurrences(const std::vector<std::u16string>& names, const std::u16string& p) {
  unsigned n = 0;
  for (const std::u16string& s : names)
    for (size_t at = s.find(p); at != std::u16string::npos; at = s.find(p, at + 1)) ++n;
  return n;
}

// The alphabet of a pad file (docs/formats/pad_file.md: a 16-byte header
// whose third word is the alphabet size, then the alphabet's 16-bit
// characters, little-endian); empty when the file cannot be read.
inline std::u16string PadAlphabet(const std::string& path) {
  const std::string bytes = ReadAll(path);
  if (bytes.size() < 16) return u"";
  const uint32_t size = U32At(bytes, 8);
  std::u16string alphabet;
  for (uint32_t i = 0; i < size && i < 256; ++i) {
    const size_t at = 16 + 2 * size_t{i};
    if (at + 2 > bytes.size()) return u"";
    alphabet.push_back(static_cast<char16_t>(U16At(bytes, at)));
  }
  return alphabet;
}

// `chars` in the order of `alphabet`, characters outside it after it in
// ascending order: the order in which the keypad offers them.
inline std::u16string InAlphabetOrder(const std::set<char16_t>& chars,
                                      const std::u16string& alphabet) {
  std::u16string out;
  for (char16_t c : alphabet)
    if (chars.count(c) != 0) out.push_back(c);
  for (char16_t c : chars)
    if (alphabet.find(c) == std::u16string::npos) out.push_back(c);
  return out;
}

// The keypad's answer after typing `typed` against the scan of `texts`:
// the count up to `cap`, exactly the characters that follow in the order
// of `alphabet`, and as many as it says.
inline void ExpectScannedAnswer(const KeyAnswer& a, const std::vector<Text>& texts,
                                const std::u16string& typed, const std::u16string& alphabet,
                                unsigned cap) {
  std::set<char16_t> next;
  const unsigned count = Scan(texts, typed, &next);
  ASSERT_FALSE(a.isNull);
  EXPECT_EQ(std::min(count, cap), a.resultCount);
  EXPECT_EQ(InAlphabetOrder(next, alphabet), a.next);
  EXPECT_EQ(a.next.size(), a.nextCount);
}

// The category column of a point of interest under the default rules: the
// digit after "P", 35 for "P899".
inline int DefaultCategoryOf(const Indexer::SourceFeature& f) {
  if (f.category.compare(0, 4, "P899") == 0) return 35;
  return f.category.size() > 1 ? f.category[1] - '0' : 0;
}

// The name id of every feature of `source` (in source order) under the
// default category rules: by column, then area record, then source order.
inline std::vector<uint32_t> SourceNameIds(const Indexer::SourceData& source) {
  std::vector<std::pair<int32_t, int32_t>> tree;
  for (const Indexer::SourceArea& a : source.areas) tree.push_back({a.code, a.parentCode});
  const std::map<int32_t, uint32_t> records = AreaRecords(tree);
  std::vector<std::pair<uint32_t, uint32_t>> keys;
  for (const Indexer::SourceFeature& f : source.features) {
    const uint32_t column = f.layer == Indexer::SourceLayer::kPoi
                                ? static_cast<uint32_t>(DefaultCategoryOf(f))
                            : f.layer == Indexer::SourceLayer::kRoad ? kRoadColumn
                                                                     : kCrossroadColumn;
    keys.push_back({column, records.at(f.adminCode)});
  }
  return NameIds(keys);
}

}  // namespace vntest

#endif  // VN_TESTS_QUERY_SAMPLE_DATA_FIXTURE_H_
