// The pinyin the builder derives against the national sample's own: every
// area's `pinyin` and every feature's `pnm` of the full sample
// (scripts/data/prepare.sh full build-sample-full, or VN_FULL_SAMPLE_DIR)
// is set against what the builder derives from the name alone. The
// initials must agree for at least 99.5 % of the names; the characters
// behind the rest are printed, most frequent first. Skips without the
// full sample.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "indexer/builder/han_reading.h"
#include "indexer/builder/name_romaniser.h"
#include "indexer/builder/source_parser.h"
#include "tests/support/source_dir.h"
#include "tests/support/typed_text_rules.h"

namespace {

std::string FullSampleSource() {
  const char* dir = std::getenv("VN_FULL_SAMPLE_DIR");
  return std::string(dir != nullptr && *dir != 0 ? dir
                                                 : vntest::SourceDir() + "/build-sample-full") +
         "/china.jsonl";
}

// The code points of a UTF-8 text (valid UTF-8: the source parser checked it).
std::vector<uint32_t> CodePoints(const std::string& s) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    uint32_t cp = n == 1 ? c : c & (0xFF >> (n + 1));
    for (int k = 1; k < n && i + k < s.size(); ++k) cp = (cp << 6) | (s[i + k] & 0x3F);
    out.push_back(cp);
    i += n;
  }
  return out;
}

std::string Utf8(uint32_t cp) {
  std::string s;
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    s += static_cast<char>(0xC0 | (cp >> 6));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    s += static_cast<char>(0xE0 | (cp >> 12));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (cp >> 18));
    s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return s;
}

// CJK ideographs as the sample writes names (the basic block and
// extension A): one initial each in both pinyin texts.
bool IsIdeograph(uint32_t cp) {
  return (cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0x3400 && cp <= 0x4DBF);
}

struct Tally {
  uint64_t names = 0;
  uint64_t initialsDiffer = 0;
  uint64_t pinyinDiffer = 0;
  std::map<std::string, uint64_t> blamed;  // character (or kind) -> names

  // Blames the characters whose initial differs when the two initials
  // line up with the name's ideographs (every other name: "unaligned").
  void Note(const std::string& name, const std::string& expected, const std::string& derived) {
    ++names;
    const std::u16string want = vntest::Initials(expected);
    const std::u16string got = vntest::Initials(derived);
    if (vntest::FullPinyin(expected) != vntest::FullPinyin(derived)) ++pinyinDiffer;
    if (want == got) return;
    ++initialsDiffer;
    const std::vector<uint32_t> cps = CodePoints(name);
    const bool allHan = std::all_of(cps.begin(), cps.end(), IsIdeograph);
    if (!allHan || want.size() != cps.size() || got.size() != cps.size()) {
      ++blamed[got.empty() ? "(nothing derived)" : "(unaligned)"];
      return;
    }
    std::string seen;
    for (size_t i = 0; i < cps.size(); ++i) {
      const std::string c = Utf8(cps[i]);
      if (want[i] != got[i] && seen.find(c) == std::string::npos) {
        ++blamed[c];
        seen += c;
      }
    }
  }
};

TEST(DerivedPinyinSample, InitialsAgreeWithTheNationalSample) {
  if (!Indexer::RomaniserAvailable()) {
    GTEST_SKIP() << "the builder is compiled without ICU: nothing derived";
  }
  const std::string path = FullSampleSource();
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    GTEST_SKIP() << path << " is missing: scripts/data/prepare.sh full build-sample-full";
  }
  Indexer::SourceLineReader lines(in);
  std::string line, error;
  bool tooLong = false;
  uint32_t number = 0;
  Tally tally;
  while (lines.Next(line, tooLong)) {
    ++number;
    Indexer::SourceArea area;
    Indexer::SourceFeature feature;
    const Indexer::SourceLineKind kind =
        Indexer::ParseSourceLine(line, number, area, feature, error);
    ASSERT_NE(Indexer::SourceLineKind::kFault, kind) << "line " << number << ": " << error;
    if (kind == Indexer::SourceLineKind::kArea && area.hasPinyin) {
      tally.Note(area.name, area.pinyin, Indexer::DerivedPinyin(area.name));
    } else if (kind == Indexer::SourceLineKind::kFeature) {
      for (const Indexer::SourceAttribute& a : feature.attributes) {
        if (a.key == "pnm") tally.Note(feature.name, a.value, Indexer::DerivedPinyin(feature.name));
      }
    }
  }
  ASSERT_GT(tally.names, 0u);
  std::vector<std::pair<uint64_t, std::string>> top;
  for (const auto& b : tally.blamed) top.emplace_back(b.second, b.first);
  std::sort(top.rbegin(), top.rend());
  std::string report;
  for (size_t i = 0; i < top.size() && i < 20; ++i) {
    report += " " + top[i].second + " " + std::to_string(top[i].first);
  }
  const double agree = 100.0 * static_cast<double>(tally.names - tally.initialsDiffer) /
                       static_cast<double>(tally.names);
  std::printf("names %llu, initials differ %llu (%.2f %% agree), pinyin differs %llu\n",
              static_cast<unsigned long long>(tally.names),
              static_cast<unsigned long long>(tally.initialsDiffer), agree,
              static_cast<unsigned long long>(tally.pinyinDiffer));
  std::printf("names with another initial, by character:%s\n", report.c_str());
  EXPECT_GE(agree, 99.5) << report;
}

}  // namespace
