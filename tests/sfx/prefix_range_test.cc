// The range of a key in a suffix array found with guessed probes, against
// a scan of every suffix, on texts spread evenly, skewed, and sharing long
// prefixes.
#include "sfx/prefix_range.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/sfx/memory_suffix_index.h"

namespace {

using Query::Internal::Base::FindGuessedPrefixRange;
using Query::Internal::Base::SectionSearch;
using vntest::Bytes;
using vntest::MemoryNames;
using vntest::MemorySection;
using vntest::Wide;

// Draws with rng() % size, so a letter repeated in the alphabet is drawn that much more often:
// "AAAAAAABBCZ" has 11 places, seven of them A, so about 7 draws in 11 give A.
std::string RandomText(std::mt19937& rng, const std::string& alphabet, size_t length) {
  std::string t;
  for (size_t i = 0; i < length; ++i) t.push_back(alphabet[rng() % alphabet.size()]);
  return t;
}

struct TextSet {
  const char* name;
  std::vector<std::string> texts;
};

std::vector<TextSet> TextSets() {
  // The fixed seed gives the same texts on each run. The three sets draw from one generator in
  // turn, so changing the count or length of one set changes the texts of those after it.
  std::mt19937 rng(7);
  std::vector<TextSet> sets;
  TextSet digits{"telephone-like digits", {}};
  for (int i = 0; i < 1500; ++i) digits.texts.push_back("0" + RandomText(rng, "0123456789", 9));
  sets.push_back(digits);
  TextSet skewed{"skewed letters", {}};
  for (int i = 0; i < 600; ++i) {
    // Most texts start alike; a few letters are far more common.
    const std::string head = i % 3 == 0 ? "AAAA" : i % 3 == 1 ? "AAB" : "";
    skewed.texts.push_back(head + RandomText(rng, "AAAAAAABBCZ", 2 + rng() % 5));
  }
  sets.push_back(skewed);
  TextSet shared{"prefixes longer than the bytes kept", {}};
  // Forty equal letters in front make suffixes that differ only near their end, so comparing two
  // of them has to go far into the text.
  const std::string stem(40, 'K');
  for (int i = 0; i < 300; ++i)
    shared.texts.push_back(stem + RandomText(rng, "KLM", 1 + rng() % 4));
  sets.push_back(shared);
  return sets;
}

// Keys: prefixes of texts' suffixes, keys no suffix begins, keys before
// and after every suffix, keys longer than every text.
std::vector<std::string> Keys(const std::vector<std::string>& texts) {
  std::mt19937 rng(11);
  std::vector<std::string> keys = {"0", "00", "A", "Z", "ZZZZ", "\x01", "\x7f", "\x7f\x7f"};
  for (int i = 0; i < 150; ++i) {
    const std::string& t = texts[rng() % texts.size()];
    const size_t from = rng() % t.size();
    // The bound lets n run one past the suffix, where substr cuts it back. For "ABC" from 1 the
    // keys are "B", "BC" and "BC" again, so the whole suffix is among them.
    for (size_t n = 1; from + n <= t.size() + 1; ++n) keys.push_back(t.substr(from, n));
    // No alphabet used here has both 9 and Z, so no suffix begins with this key and its range must
    // be empty.
    keys.push_back(t.substr(from) + "9Z");
  }
  return keys;
}

TEST(GuessedPrefixRange, EqualsAScanOfEverySuffix) {
  for (const TextSet& set : TextSets()) {
    MemoryNames names(set.texts);
    MemorySection section(names, 0);
    std::vector<std::string> suffixes;
    for (const std::string& t : set.texts)
      for (size_t p = 0; p < t.size(); ++p) suffixes.push_back(Bytes(Wide(t.substr(p))));
    std::sort(suffixes.begin(), suffixes.end());
    for (const std::string& word : Keys(set.texts)) {
      const std::string key = Bytes(Wide(word));
      // Suffixes that begin with the key sort together, starting where the key itself would stand.
      // The count of smaller suffixes is therefore the expected lower bound.
      const uint32_t before = static_cast<uint32_t>(
          std::lower_bound(suffixes.begin(), suffixes.end(), key) - suffixes.begin());
      const uint32_t holding = static_cast<uint32_t>(
          std::count_if(suffixes.begin(), suffixes.end(),
                        [&](const std::string& s) { return s.compare(0, key.size(), key) == 0; }));
      // The bounds start at 9 rather than 0, so a search that left them untouched would fail for a
      // range beginning at 0.
      SectionSearch::SearchContext c{&names, &section, 9, 9};
      ASSERT_TRUE(FindGuessedPrefixRange(c, reinterpret_cast<const uint8_t*>(key.data()),
                                         static_cast<uint32_t>(key.size())))
          << set.name << " " << word;
      if (holding == 0) {
        // For an absent key the two bounds need only be equal; where they meet is left open.
        EXPECT_EQ(c.lo, c.hi) << set.name << " " << word;
      } else {
        EXPECT_EQ(before, c.lo) << set.name << " " << word;
        EXPECT_EQ(before + holding, c.hi) << set.name << " " << word;
      }
    }
  }
}

// 4000 texts of 10 digits give 40000 suffixes. Halving is then reckoned as 2 * 16 = 32 reads a
// search, or 6400 for 200 searches, and the guessed probes must stay under half of that, 3200.
TEST(GuessedPrefixRange, EvenTextsTakeFewerProbesThanHalving) {
  std::mt19937 rng(3);
  std::vector<std::string> texts;
  for (int i = 0; i < 4000; ++i) texts.push_back(RandomText(rng, "0123456789", 10));
  MemoryNames names(texts);
  MemorySection section(names, 0);
  const uint32_t count = section.Count();
  int searches = 0;
  for (int i = 0; i < 200; ++i) {
    // The first five digits of an existing text, so the range sought holds at least one suffix.
    const std::string key = Bytes(Wide(texts[rng() % texts.size()].substr(0, 5)));
    SectionSearch::SearchContext c{&names, &section, 0, 0};
    ASSERT_TRUE(FindGuessedPrefixRange(c, reinterpret_cast<const uint8_t*>(key.data()),
                                       static_cast<uint32_t>(key.size())));
    ++searches;
  }
  // Halving reads about two texts per doubling for the two bounds.
  const double halving = 2 * std::ceil(std::log2(count)) * searches;
  EXPECT_LT(names.reads, halving / 2) << names.reads << " probes for " << searches << " searches";
}

}  // namespace
