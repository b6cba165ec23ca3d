// Suffix array search over one section: the range of a keyword by binary
// search, the admitted name ids of a range, and the ordered multi-term
// search.
//
// Keywords and name texts are byte strings: 16-bit units high byte first,
// as the index orders them. Entries address (name id, byte position).
// Nothing here keeps state between calls; an output array is cleared first.
// The index and name sources are borrowed and used from one thread.
#ifndef VN_SFX_SECTION_SEARCH_H_
#define VN_SFX_SECTION_SEARCH_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "mapdata/feature_range_list.h"
#include "sfx/index_search_filter.h"

namespace Query {
namespace Internal {
namespace Base {

struct SuffixEntry {
  uint32_t nameId;
  uint32_t bytePos;  // 2 x the character position
};

// A growable array of name ids. Its capacity steers when the search sorts
// and removes duplicates, so it is reserved exactly (see Reserve).
using IdArray = std::vector<uint32_t>;

// Empties `out` and gives it exactly `capacity` ids of room. False when
// memory runs out.
bool ResetIdArray(IdArray& out, uint32_t capacity);

class SectionSearch {
 public:
  // One section's suffix array.
  class IndexData {
   public:
    virtual ~IndexData() = default;  // 0
    virtual uint32_t Count() = 0;    // 1
    // Decodes entries first .. first + count - 1 into `out`. count 0
    // succeeds; a null out or a range past Count() fails.
    virtual bool Read(uint32_t first, uint32_t count, SuffixEntry* out) = 0;  // 2
  };

  // The source of name texts.
  class NameData {
   public:
    virtual ~NameData() = default;  // 0
    virtual uint32_t Count() = 0;   // 1
    // Writes the search text of `nameId` (units high byte first) and
    // answers its length in bytes; -1 on failure or too small a buffer.
    virtual int Read(uint32_t nameId, uint8_t* buffer, uint32_t capacity) = 0;  // 2
  };

  struct SearchContext {
    NameData* names;
    IndexData* index;
    uint32_t lo;  // the entry range [lo, hi) found or still to consume
    uint32_t hi;
  };

  struct FilterContext {
    const FeatureRangeList* ranges;  // never null
    IndexSearchFilter* filter;       // may be null
  };

  struct Candidate {
    uint32_t nameId;
    uint16_t lo;  // byte position of the earliest term matched
    uint16_t hi;  // byte position of the latest term matched
  };

  static constexpr int kCompareError = 65535;
  static constexpr uint32_t kBlockEntries = 512;
  static constexpr uint32_t kNameBytes = 512;

  // 1 when the key sorts after the suffix of entry i, 0 when it is a prefix
  // of it, -1 when it sorts before; kCompareError when the entry or its text
  // cannot be read.
  static int CompareSuffix(SearchContext& context, const uint8_t* key, uint32_t keyLength,
                           uint32_t entry);

  // Sets context.lo/hi to the entries beginning with the key; the whole
  // index for an empty key. False when a probe cannot be read.
  static bool FindPrefixRange(SearchContext& context, const uint8_t* key, uint32_t keyLength);

  static bool InIdRanges(const FeatureRangeList& ranges, uint32_t nameId);
  static bool Admitted(const FilterContext& filter, uint32_t nameId);

  // Collects the admitted ids of [lo, hi), consuming the range, until at
  // least `limit` were gathered; keeps the first `limit`.
  static bool CollectIds(SearchContext& context, const FilterContext& filter, uint32_t limit,
                         IdArray& out);

  // Keeps the candidates that have an occurrence of a term (entries
  // [first, end) of context.index) after (forward) or before their match so
  // far, moving hi or lo to the nearest such occurrence.
  static bool NarrowCandidates(SearchContext& context, std::vector<Candidate>& candidates,
                               bool forward, uint32_t first, uint32_t end);

  // The name ids of a batch of candidates as a bit per id, so that the
  // entries of another term's range whose name is no candidate (most of
  // them) are passed over without a search among the candidates.
  class CandidateSet {
   public:
    // False when memory runs out (the set then holds nothing and every id
    // is looked up).
    bool Assign(const std::vector<Candidate>& candidates);
    bool MayHold(uint32_t nameId) const {
      return bits_.empty() ||
             (nameId / 64 < bits_.size() && (bits_[nameId / 64] >> (nameId % 64) & 1) != 0);
    }

   private:
    std::vector<uint64_t> bits_;
  };
  // The same, passing over the entries whose name `set` does not hold.
  static bool NarrowCandidates(SearchContext& context, std::vector<Candidate>& candidates,
                               bool forward, uint32_t first, uint32_t end, const CandidateSet& set);
};

class KeyedSectionSearch : public SectionSearch {
 public:
  // A section that can also map a key prefix to an entry range.
  class IndexData : public SectionSearch::IndexData {
   public:
    // On entry `length` is the key length in bytes; on success it is the
    // number of bytes the directory consumed and [begin, end) the entries
    // beginning with them.
    virtual bool PrefixRange(const uint8_t* key, uint32_t& length, uint32_t& begin,
                             uint32_t& end) = 0;  // 3
  };

  // The entries [begin, end) of another index, clipped to its count.
  class IndexDataBinder : public SectionSearch::IndexData {
   public:
    IndexDataBinder(SectionSearch::IndexData* inner, uint32_t begin, uint32_t end);
    uint32_t Count() override { return end - begin; }
    bool Read(uint32_t first, uint32_t count, SuffixEntry* out) override;

    SectionSearch::IndexData* inner;
    uint32_t begin;
    uint32_t end;
  };

  struct SearchContextEx {
    NameData* names;
    IndexData* index;
  };

  // A keyword as bytes.
  struct Term {
    const uint8_t* bytes;
    uint32_t length;
  };

  static bool FindRange(SearchContextEx& context, const uint8_t* key, uint32_t keyLength,
                        uint32_t& begin, uint32_t& end);
  static bool SearchTerm(SearchContextEx& context, const uint8_t* key, uint32_t keyLength,
                         const FilterContext& filter, uint32_t limit, IdArray& out);
  // The ids whose text holds every term, at increasing byte positions.
  static bool SearchTerms(const std::vector<Term>& terms, SearchContextEx& context,
                          const FilterContext& filter, IdArray& out, uint32_t limit);

  // The entry ranges of two or more terms and the pivot (the term with the
  // fewest entries, the earliest of equal ones); `empty` when a term occurs
  // nowhere (the terms after it are not looked up).
  struct TermRanges {
    std::vector<uint32_t> begins, ends;
    size_t pivot = 0;
    bool empty = false;
  };
  static bool FindTermRanges(const std::vector<Term>& terms, SearchContextEx& context,
                             TermRanges& ranges);
  // SearchTerms for two or more terms whose ranges are found. The pivot's
  // entries are taken in batches of this many; when they are one batch
  // (the pivot has no more entries), the answer is the smallest matching
  // ids.
  static constexpr uint32_t kBatchCandidates = 16384;
  // `batches`, when given, receives the matching ids of every batch taken
  // (ascending, without repeats), so that the answer for a smaller limit
  // can be had from them (AnswerFromBatches).
  static bool SearchTermRanges(const std::vector<Term>& terms, const TermRanges& ranges,
                               SearchContextEx& context, const FilterContext& filter, IdArray& out,
                               uint32_t limit, std::vector<IdArray>* batches = nullptr);
  // What SearchTermRanges answers for `limit` from the batches it recorded
  // with a limit of `recorded` or more: false (and `out` empty) when they
  // do not reach as far.
  static bool AnswerFromBatches(const std::vector<IdArray>& batches, bool allBatches,
                                uint32_t limit, IdArray& out);
};

}  // namespace Base
}  // namespace Internal
}  // namespace Query

#endif  // VN_SFX_SECTION_SEARCH_H_
