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
    from = at + 1;
  }
  const std::u16string& last = terms.back();
  if (last.empty()) return;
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
  for (char16_t c : scratch_) pairs_.push_back({c, id});
}

void TermFollowers::Take(size_t limit, std::vector<char16_t>& out) {
  out.clear();
  std::sort(pairs_.begin(), pairs_.end(), [](const Pair& a, const Pair& b) {
    return a.unit != b.unit ? a.unit < b.unit : a.id < b.id;
  });
  struct Counted {
    char16_t unit;
    uint32_t names;
  };
  std::vector<Counted> counted;
  for (size_t i = 0; i < pairs_.size(); ++i) {
    if (i > 0 && pairs_[i].unit == pairs_[i - 1].unit && pairs_[i].id == pairs_[i - 1].id)
      continue;  // the same name met again (another section)
    if (counted.empty() || counted.back().unit != pairs_[i].unit)
      counted.push_back({pairs_[i].unit, 0});
    ++counted.back().names;
  }
  pairs_.clear();
  // Stable: equal counts stay in code order.
  std::stable_sort(counted.begin(), counted.end(),
                   [](const Counted& a, const Counted& b) { return a.names > b.names; });
  const size_t n = std::min(limit, counted.size());
  for (size_t i = 0; i < n; ++i) out.push_back(counted[i].unit);
}

}  // namespace Internal
}  // namespace Query
