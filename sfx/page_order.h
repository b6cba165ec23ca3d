// The order of a keypad result page (docs/architecture.md, "Which names a
// result page holds"): the names that match a keyword by how they match it,
// then by rank (smaller first), then by name id.
//
//   kWhole   the name's search text is the keyword;
//   kStart   the keyword begins the text;
//   kInside  the keyword stands whole at a later position where a keyword
//            may begin (an entry of the suffix array);
//   kApart   Chinese characters only: the keyword's terms stand in order
//            but apart.
//
// A name that holds the keyword several times takes its best class.
#ifndef VN_SFX_PAGE_ORDER_H_
#define VN_SFX_PAGE_ORDER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "sfx/section_search.h"

namespace Query {
namespace Internal {

enum class MatchClass : uint8_t { kWhole = 0, kStart = 1, kInside = 2, kApart = 3 };

// The ranks a page is ordered by: the rank of a name id, 0 when unknown.
class NameRanks {
 public:
  virtual ~NameRanks() = default;
  virtual uint32_t RankOf(uint32_t nameId) = 0;
  // The rank file's name in its directory and its size ("" and 0 with
  // none), which files built from the ranks record.
  virtual std::string FileName() const = 0;
  virtual uint64_t FileSize() const = 0;
  // CharPostingsFormat::Stamp of the rank file's whole content, which
  // those files record too; 0 with none or when it cannot be read. May
  // read the whole file: asked only of a file whose name and size agree.
  virtual uint64_t FileStamp() = 0;
};

// The best class of every name met while one page is gathered. Its memory
// follows the names met, not the names of the map: a hash table of the ids
// met while it is smaller than a byte per id up to the largest id met, else
// that byte per id (a search that meets most names), which Clear releases.
// Used from one thread.
class ClassedNames {
 public:
  // Forgets the names met.
  void Clear();
  // Notes that `nameId` matches with `cls`; the best class stays. False
  // when memory runs out.
  bool Offer(uint32_t nameId, MatchClass cls);
  // The number of distinct names met.
  size_t Count() const { return met_.size(); }
  bool Holds(uint32_t nameId) const { return ClassOf(nameId) != kNone; }

  // Replaces `out` with the first `limit` names met by (class, rank, id).
  // Ranks are read only for the classes that reach the page; `ranks` null
  // orders by class, then id.
  void FirstInOrder(NameRanks* ranks, uint32_t limit, Base::IdArray& out) const;

 private:
  static constexpr uint8_t kNone = 0xFF;
  static constexpr uint32_t kEmpty = UINT32_MAX;  // a free slot of slotIds_
  static constexpr size_t kFirstSlots = 1024;
  // A table up to this size is kept between pages, a larger one released.
  static constexpr size_t kKeptSlots = size_t{1} << 16;
  uint8_t ClassOf(uint32_t nameId) const;
  // The slot of `nameId` in the hash table, or the free one it would take.
  size_t SlotOf(uint32_t nameId) const;
  // The table size for `count` ids (at most half full).
  static size_t SlotsFor(size_t count);
  // Moves the names met into a hash table of `slots`, or into a byte per
  // id up to `largest`.
  void ToTable(size_t slots);
  void ToBytes(uint32_t largest);

  std::vector<uint32_t> slotIds_;  // the hash table (size a power of two)
  std::vector<uint8_t> slotBest_;  // the class of each slot's id
  std::vector<uint8_t> best_;      // a byte per id once the table is larger
  uint32_t largest_ = 0;           // the largest id met
  std::vector<uint32_t> met_;
};

namespace PageOrder {

// The entries [begin, end) of the key's range in the section (`keyLength`
// bytes; an empty key: every entry), and `whole`: the end of those at its
// start whose suffix is the key itself. False when a read fails.
bool KeyRange(Base::KeyedSectionSearch::SearchContextEx& context, const uint8_t* key,
              uint32_t keyLength, uint32_t& begin, uint32_t& whole, uint32_t& end);

// Offers every admitted entry of the key's range in the section (`key`,
// `keyLength` bytes; an empty key: every entry) at byte position 0 to
// `names`, as kWhole or kStart, and appends the names of the others, which
// hold the key at a later position (kInside), to `inside`, repeats and
// all. False when an entry or a text cannot be read, or memory runs out.
bool ClassifyRange(Base::KeyedSectionSearch::SearchContextEx& context, const uint8_t* key,
                   uint32_t keyLength, const Base::SectionSearch::FilterContext& filter,
                   ClassedNames& names, std::vector<uint32_t>& inside);

}  // namespace PageOrder
}  // namespace Internal
}  // namespace Query

#endif  // VN_SFX_PAGE_ORDER_H_
