// The order in which a keypad search delivers the names that match its
// keyword, worked out from the source alone: the class of the match (the
// whole text, its start, a later marked position, the Chinese-character
// terms apart), then the rank of the search's rank file, then the name id.
// The page is the first maxResults names of that order over all matches.
#ifndef VN_TESTS_SUPPORT_RESULT_ORDER_ORACLE_H_
#define VN_TESTS_SUPPORT_RESULT_ORDER_ORACLE_H_

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/support/typed_text_rules.h"

namespace vntest {

// How a name matches a keyword, the best first.
enum class MatchClass : int {
  kWhole = 0,    // the search text is the keyword
  kAtStart = 1,  // the keyword begins the text
  kLater = 2,    // it begins at a later marked position
  kApart = 3,    // Chinese characters: the terms in order, not together
  kNone = 4,     // no match
};

inline char ClassLetter(MatchClass c) { return static_cast<char>('a' + static_cast<int>(c)); }

// The best class of `key` in `text`, where `marks` flags the positions at
// which a keyword may begin; kNone when no marked position begins it.
inline MatchClass ContiguousClass(const std::u16string& text, const std::vector<bool>& marks,
                                  const std::u16string& key) {
  MatchClass best = MatchClass::kNone;
  if (key.empty()) return best;
  for (size_t i = 0; i + key.size() <= text.size(); ++i) {
    if (!marks[i] || text.compare(i, key.size(), key) != 0) continue;
    if (i == 0) return key.size() == text.size() ? MatchClass::kWhole : MatchClass::kAtStart;
    best = MatchClass::kLater;
  }
  return best;
}

// The class of a Chinese-character text, every position marked, for `key`
// split into `terms` (HanziSegments): contiguous when it can be, else
// apart when the terms begin in order.
inline MatchClass HanziClass(const std::u16string& text, const std::u16string& key,
                             const std::vector<std::u16string>& terms) {
  const MatchClass c = ContiguousClass(text, std::vector<bool>(text.size(), true), key);
  if (c != MatchClass::kNone) return c;
  return HoldsInOrder(text, terms) ? MatchClass::kApart : MatchClass::kNone;
}

// A rank file's rank of a feature (docs/index-set.md, "Ranks"): its source
// rank, else the length in UTF-16 units of the text the file ranks by.
inline uint32_t RankOf(bool hasRank, uint32_t sourceRank, const std::u16string& rankedText) {
  return hasRank ? sourceRank : static_cast<uint32_t>(rankedText.size());
}

// The columns of "Poi_Ac.fid" that are no point-of-interest category.
constexpr uint32_t kCrossroadColumn = 32;
constexpr uint32_t kRoadColumn = 33;

// The column of a point of interest under the default category rules
// (the longest matching prefix: "P899" 35, "P1" ... "P9" 1 ... 9).
inline uint32_t DefaultPoiColumn(const std::string& code) {
  if (code.compare(0, 4, "P899") == 0) return 35;
  return code.size() > 1 && code[1] >= '1' && code[1] <= '9' ? static_cast<uint32_t>(code[1] - '0')
                                                             : 0;
}

// The records of "query.ada" by area code: the root (code 0) is record 0,
// the areas follow in depth-first pre-order, children in source order.
// `areas` are (code, parent code) in source order.
inline std::map<int32_t, uint32_t> AreaRecords(
    const std::vector<std::pair<int32_t, int32_t>>& areas) {
  std::multimap<int32_t, size_t> children;  // parent code -> source position
  for (size_t i = 0; i < areas.size(); ++i) children.emplace(areas[i].second, i);
  std::map<int32_t, uint32_t> records{{0, 0}};
  std::vector<int32_t> stack{0};
  while (!stack.empty()) {
    const int32_t code = stack.back();
    stack.pop_back();
    if (code != 0) records.emplace(code, static_cast<uint32_t>(records.size()));
    std::vector<int32_t> kids;
    const auto range = children.equal_range(code);
    for (auto it = range.first; it != range.second; ++it) kids.push_back(areas[it->second].first);
    // equal_range keeps source order; pushed last first, so popped first.
    stack.insert(stack.end(), kids.rbegin(), kids.rend());
  }
  return records;
}

// Name ids of names given as (column, area record) in source order: by
// column, then area record, then source order (docs/index-set.md, "Area
// records and name ids"). The area map's features are one per area
// record but the root, in the column of the area's level.
inline std::vector<uint32_t> NameIds(const std::vector<std::pair<uint32_t, uint32_t>>& keys) {
  std::vector<size_t> order(keys.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return keys[a] < keys[b]; });
  std::vector<uint32_t> ids(keys.size());
  for (size_t id = 0; id < order.size(); ++id) ids[order[id]] = static_cast<uint32_t>(id);
  return ids;
}

// A matching name: where the caller keeps it, and its sort key.
struct OrderedMatch {
  size_t item;
  MatchClass cls;
  uint64_t rank;  // 0 for every name of a search without a rank file
  uint32_t nameId;
};

inline bool DeliveredBefore(const OrderedMatch& a, const OrderedMatch& b) {
  return std::tie(a.cls, a.rank, a.nameId) < std::tie(b.cls, b.rank, b.nameId);
}

// The first `page` matches in delivery order.
inline std::vector<OrderedMatch> FirstInOrder(std::vector<OrderedMatch> matches, size_t page) {
  const size_t n = std::min(page, matches.size());
  std::partial_sort(matches.begin(), matches.begin() + static_cast<std::ptrdiff_t>(n),
                    matches.end(), DeliveredBefore);
  matches.resize(n);
  return matches;
}

}  // namespace vntest

#endif  // VN_TESTS_SUPPORT_RESULT_ORDER_ORACLE_H_
