/*
 * Finds the names whose generated text holds a list of terms in order, starting from one term's
 * range of entries. Collect reads that range in blocks, reduces it to distinct admitted names in
 * ascending order, generates each name's text and lets HoldsInOrder decide. Matches gather in
 * `held` and reach the caller's `ids` by set union, which needs both lists sorted.
 */
#include "sfx/ordered_terms_by_text.h"

#include <algorithm>
#include <iterator>

namespace Query {
namespace Internal {

using Base::KeyedSectionSearch;
using Base::SectionSearch;
using Base::SuffixEntry;

bool OrderedTermsByText::HoldsInOrder(const Keyword& k,
                                      const std::vector<KeyedSectionSearch::Term>& terms) {
  const uint32_t n = std::min(k.length, kKeywordCapacity);
  int64_t after = -1;  // the start of the term matched before
  // Taking the earliest match of each term leaves the most room for the later ones, so no
  // backtracking is needed.
  for (const KeyedSectionSearch::Term& t : terms) {
    const uint32_t units = t.length / 2;
    bool found = false;
    // Only the starts must ascend, so matches may overlap: in ABC with every position marked, AB
    // matches at 0 and BC at 1.
    for (uint32_t p = static_cast<uint32_t>(after + 1); !found && p + units <= n; ++p) {
      if (k.suffixStart[p] == 0) continue;
      uint32_t i = 0;
      while (i < units && k.text[p + i] == (t.bytes[2 * i] << 8 | t.bytes[2 * i + 1])) ++i;
      if (i == units) {
        found = true;
        after = p;
      }
    }
    if (!found) return false;
  }
  return true;
}

bool OrderedTermsByText::Collect(SectionSearch::IndexData& section, uint32_t begin, uint32_t end,
                                 const SectionSearch::FilterContext& filter,
                                 KeywordGenerator& generator, AttributeSource& source,
                                 const std::vector<KeyedSectionSearch::Term>& terms, uint32_t cap,
                                 Base::IdArray& ids) {
  // The pivot's admitted names, each once.
  Base::IdArray names;
  SuffixEntry block[SectionSearch::kBlockEntries];
  for (uint32_t at = begin; at < end;) {
    const uint32_t k = std::min(end - at, SectionSearch::kBlockEntries);
    if (!section.Read(at, k, block)) return false;
    for (uint32_t j = 0; j < k; ++j)
      if (SectionSearch::Admitted(filter, block[j].nameId)) names.push_back(block[j].nameId);
    at += k;
  }
  // Ascending order keeps `held` sorted for the unions; dropping repeats means each text is
  // generated once.
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  Base::IdArray held;
  Keyword text;
  for (uint32_t id : names) {
    // The sum may count a name twice: with cap 10, 8 ids and 2 held of which one is a repeat merge
    // to 9, and the search goes on.
    if (ids.size() + held.size() >= cap && !held.empty()) {
      // Enough for the cap unless some are already counted: merge and see.
      Base::IdArray merged;
      std::set_union(ids.begin(), ids.end(), held.begin(), held.end(), std::back_inserter(merged));
      ids.swap(merged);
      held.clear();
      if (ids.size() >= cap) break;
    }
    // A name whose text cannot be generated is passed over and does not fail the call.
    if (generator.Generate(source, id, text, true) != 0) continue;
    if (HoldsInOrder(text, terms)) held.push_back(id);
  }
  Base::IdArray merged;
  std::set_union(ids.begin(), ids.end(), held.begin(), held.end(), std::back_inserter(merged));
  ids.swap(merged);
  // Passes the cap when `ids` came in full: 10 ids and one new name at cap 10 give 11, and the
  // largest id goes.
  if (ids.size() > cap) ids.resize(cap);
  return true;
}

}  // namespace Internal
}  // namespace Query
