/*
 * Ranks the characters that follow a match of ordered terms by how many names they follow. OfText
 * finds one text's characters; Add stores them as character and id pairs or, under EachNameOnce,
 * as counts in a table. Take merges both stores into one ranking and empties them, while Clear
 * just empties them. The table is reset through touched_, which must therefore list each unit with
 * a non-zero count.
 */
#include "sfx/term_followers.h"

#include <algorithm>

namespace Query {
namespace Internal {

void TermFollowers::OfText(const std::u16string& text, const std::vector<std::u16string>& terms,
                           std::vector<char16_t>& out) {
  out.clear();
  if (terms.empty()) return;
  // The earliest match of the terms before the last one leaves the most
  // room for the last: every later occurrence of it completes a match.
  size_t from = 0;
  for (size_t t = 0; t + 1 < terms.size(); ++t) {
    const size_t at = text.find(terms[t], from);
    if (at == std::u16string::npos) return;
    // Terms may overlap but not start together: for "AB", "B" in "ABC" the last term matches at 1
    // and gives C.
    from = at + 1;
  }
  const std::u16string& last = terms.back();
  if (last.empty()) return;
  // Stepping by one also finds overlapping matches: "AA" in "AAAB" gives A and B.
  for (size_t at = text.find(last, from); at != std::u16string::npos;
       at = text.find(last, at + 1)) {
    if (at + last.size() < text.size()) out.push_back(text[at + last.size()]);
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
}

void TermFollowers::Add(uint32_t id, const std::u16string& text,
                        const std::vector<std::u16string>& terms) {
  OfText(text, terms, scratch_);
  if (!once_) {
    for (char16_t c : scratch_) pairs_.push_back({c, id});
    return;
  }
  // One slot for each 16-bit unit, so no character can index past the table.
  if (counts_.empty() && !scratch_.empty()) counts_.assign(0x10000, 0);
  for (char16_t c : scratch_)
    if (counts_[c]++ == 0) touched_.push_back(c);
}

void TermFollowers::Clear() {
  for (char16_t c : touched_) counts_[c] = 0;
  touched_.clear();
  pairs_.clear();
}

void TermFollowers::Take(size_t limit, std::vector<char16_t>& out) {
  out.clear();
  std::vector<Counted> counted;
  std::sort(touched_.begin(), touched_.end());
  for (char16_t c : touched_) {
    counted.push_back({c, counts_[c]});
    counts_[c] = 0;
  }
  touched_.clear();
  std::sort(pairs_.begin(), pairs_.end(), [](const Pair& a, const Pair& b) {
    return a.unit != b.unit ? a.unit < b.unit : a.id < b.id;
  });
  std::vector<Counted> fromPairs;
  for (size_t i = 0; i < pairs_.size(); ++i) {
    // Sorting made repeats adjacent: (A,1), (A,1), (A,2) count as two names for A.
    if (i > 0 && pairs_[i].unit == pairs_[i - 1].unit && pairs_[i].id == pairs_[i - 1].id)
      continue;  // the same name met again (another section)
    if (fromPairs.empty() || fromPairs.back().unit != pairs_[i].unit)
      fromPairs.push_back({pairs_[i].unit, 0});
    ++fromPairs.back().names;
  }
  pairs_.clear();
  // Both lists are in code order; a unit in both adds its names.
  std::vector<Counted> merged;
  size_t a = 0, b = 0;
  while (a < counted.size() || b < fromPairs.size()) {
    // The smaller unit goes first, which keeps `merged` in code order for the stable sort below.
    if (b == fromPairs.size() || (a < counted.size() && counted[a].unit < fromPairs[b].unit)) {
      merged.push_back(counted[a++]);
    } else if (a == counted.size() || fromPairs[b].unit < counted[a].unit) {
      merged.push_back(fromPairs[b++]);
    } else {
      merged.push_back({counted[a].unit, counted[a].names + fromPairs[b].names});
      ++a;
      ++b;
    }
  }
  // Stable: equal counts stay in code order.
  std::stable_sort(merged.begin(), merged.end(),
                   [](const Counted& x, const Counted& y) { return x.names > y.names; });
  const size_t n = std::min(limit, merged.size());
  for (size_t i = 0; i < n; ++i) out.push_back(merged[i].unit);
}

}  // namespace Internal
}  // namespace Query
