// Counting the names of an ordered multi-term search (the Chinese-character
// index) by their texts: when the rarest term has far fewer entries than
// the other terms together, regenerating the texts of its names and
// looking for the terms in them costs less than reading every entry of the
// other terms' ranges. The answer is the same: a name counts when its
// text holds every term at a marked position, each term starting after
// the start of the one before it.
#ifndef VN_SFX_ORDERED_TERMS_BY_TEXT_H_
#define VN_SFX_ORDERED_TERMS_BY_TEXT_H_

#include <cstdint>
#include <vector>

#include "keyword/keyword_generator.h"
#include "sfx/section_search.h"

namespace Query {
namespace Internal {

class OrderedTermsByText {
 public:
  // A text costs about as much as this many entries read from a range
  // (measured on the national sample: at 256 or 512 the median fell
  // further but the 99th percentile rose).
  static constexpr uint64_t kTextCost = 1024;

  // Whether the pivot's names are checked by text.
  static bool Cheaper(uint32_t pivotEntries, uint64_t otherEntries) {
    return uint64_t{pivotEntries} * kTextCost < otherEntries;
  }

  // True when the text of `k` holds `terms` (bytes, units high byte first)
  // at marked positions, each starting after the start of the one before.
  static bool HoldsInOrder(const Keyword& k,
                           const std::vector<Base::KeyedSectionSearch::Term>& terms);

  // Adds to `ids` (sorted, without repeats) the admitted names of the
  // pivot's entries [begin, end) whose text holds `terms`, until it holds
  // `cap`. False when an entry cannot be read.
  static bool Collect(Base::SectionSearch::IndexData& section, uint32_t begin, uint32_t end,
                      const Base::SectionSearch::FilterContext& filter, KeywordGenerator& generator,
                      AttributeSource& source,
                      const std::vector<Base::KeyedSectionSearch::Term>& terms, uint32_t cap,
                      Base::IdArray& ids);
};

}  // namespace Internal
}  // namespace Query

#endif  // VN_SFX_ORDERED_TERMS_BY_TEXT_H_
