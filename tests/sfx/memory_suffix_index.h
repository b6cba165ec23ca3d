// In-memory suffix sections and name sources for search tests: texts are
// strings of letters standing for characters, every position is a suffix.
#ifndef VN_TESTS_SFX_MEMORY_SUFFIX_INDEX_H_
#define VN_TESTS_SFX_MEMORY_SUFFIX_INDEX_H_

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "sfx/section_search.h"

namespace vntest {

using Query::Internal::Base::KeyedSectionSearch;
using Query::Internal::Base::SectionSearch;
using Query::Internal::Base::SuffixEntry;

// Writes the high byte of each unit first, so u"A" gives 00 41 and n characters take 2n bytes.
inline std::string Bytes(const std::u16string& s) {
  std::string b;
  for (char16_t u : s) {
    b.push_back(static_cast<char>(u >> 8));
    b.push_back(static_cast<char>(u & 0xFF));
  }
  return b;
}

inline std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

class MemoryNames : public SectionSearch::NameData {
 public:
  explicit MemoryNames(std::vector<std::string> texts) : texts_(std::move(texts)) {}
  uint32_t Count() override { return static_cast<uint32_t>(texts_.size()); }
  // Returns the byte count, 0 for an empty text. An unknown id, the failing id, a null buffer or
  // one too small gives -1 with nothing written; failed calls count in `reads` too.
  int Read(uint32_t id, uint8_t* buffer, uint32_t capacity) override {
    ++reads;
    if (id >= texts_.size() || id == failingId) return -1;
    std::string b = Bytes(Wide(texts_[id]));
    if (buffer == nullptr || capacity < b.size()) return -1;
    std::copy(b.begin(), b.end(), buffer);
    return static_cast<int>(b.size());
  }
  const std::vector<std::string>& texts() const { return texts_; }
  int reads = 0;
  // Set this to an existing id to make its reads fail; the default makes no difference, as Count()
  // returns 32 bits and ids at or past it fail anyway.
  uint32_t failingId = 0xFFFFFFFF;

 private:
  std::vector<std::string> texts_;
};

// A section over `names`; its directory holds every prefix of up to
// `directoryChars` characters (0: no directory).
class MemorySection : public KeyedSectionSearch::IndexData {
 public:
  // `names` is needed only during construction, since the entries and their suffix bytes are kept
  // here.
  MemorySection(const MemoryNames& names, int directoryChars) : dirChars_(directoryChars) {
    const auto& t = names.texts();
    for (uint32_t id = 0; id < t.size(); ++id)
      for (uint32_t p = 0; p < t[id].size(); ++p) entries_.push_back({id, 2 * p});
    // Stable, so equal suffixes stay in order of name id, then position: for "AB" and "B", the
    // suffix "B" of name 0 comes before that of name 1.
    std::stable_sort(
        entries_.begin(), entries_.end(),
        [&](const SuffixEntry& a, const SuffixEntry& b) { return Suffix(t, a) < Suffix(t, b); });
    // Runs parallel to entries_, which lets PrefixRange return positions in one as entry numbers
    // of the other.
    for (const SuffixEntry& e : entries_) suffixes_.push_back(Suffix(t, e));
  }
  uint32_t Count() override { return static_cast<uint32_t>(entries_.size()); }
  bool Read(uint32_t first, uint32_t count, SuffixEntry* out) override {
    // Counted before the checks, so empty and refused reads show up as well.
    ++blockReads;
    firstsRead.insert(first);
    if (count == 0) return true;
    if (out == nullptr || first + count > entries_.size()) return false;
    std::copy(entries_.begin() + first, entries_.begin() + first + count, out);
    return true;
  }
  bool PrefixRange(const uint8_t* key, uint32_t& length, uint32_t& begin, uint32_t& end) override {
    // Cuts the key to the directory's depth and to whole characters: with dirChars_ 2, a length of
    // 7 becomes 4 and a length of 3 becomes 2. At 0 the empty prefix matches the whole section.
    uint32_t take = std::min<uint32_t>(length, 2 * dirChars_) & ~1u;
    if (take > 0 && key == nullptr) return false;
    std::string prefix(reinterpret_cast<const char*>(key), take);
    auto lo = std::lower_bound(suffixes_.begin(), suffixes_.end(), prefix);
    // Matches are adjacent in sorted order, so the walk ends at the first mismatch; without a
    // match, begin equals end.
    auto hi = lo;
    while (hi != suffixes_.end() && hi->compare(0, prefix.size(), prefix) == 0) ++hi;
    // Tells the caller how many key bytes the range accounts for, which may be fewer than it
    // passed.
    length = take;
    begin = static_cast<uint32_t>(lo - suffixes_.begin());
    end = static_cast<uint32_t>(hi - suffixes_.begin());
    return true;
  }
  int blockReads = 0;
  std::set<uint32_t> firstsRead;

 private:
  static std::string Suffix(const std::vector<std::string>& t, const SuffixEntry& e) {
    // Big-endian bytes order like 16-bit units; use them directly.
    return Bytes(Wide(t[e.nameId].substr(e.bytePos / 2)));
  }
  int dirChars_;
  std::vector<SuffixEntry> entries_;
  std::vector<std::string> suffixes_;
};

}  // namespace vntest

#endif  // VN_TESTS_SFX_MEMORY_SUFFIX_INDEX_H_
