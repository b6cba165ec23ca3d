/*
 * Reads keypad answers out of one range of suffix array entries. Followers hops from run to run,
 * asking FollowerAt for the unit at each probed entry, and calls AnyAdmitted on a run before
 * taking its unit; DistinctIds collects the ids themselves. The same Admission can be handed to
 * all of these calls, so an answer the filter gave in one pass is reused in the next.
 */
#include "sfx/range_scan.h"

#include <algorithm>

namespace Query {
namespace Internal {
namespace Base {

bool Admission::operator()(uint32_t nameId) {
  if (!SuffixQuery::InIdRanges(*filter_.ranges, nameId)) return false;
  if (filter_.filter == nullptr) return true;
  auto found = asked_.find(nameId);
  if (found != asked_.end()) return found->second;
  const bool accepted = filter_.filter->Accept(nameId);
  asked_.emplace(nameId, accepted);
  return accepted;
}

int32_t RangeScan::FollowerAt(SuffixQuery::SearchContext& c, uint32_t keyBytes, uint32_t i) {
  SuffixEntry entry;
  if (!c.index->Read(i, 1, &entry)) return kError;
  uint8_t text[SuffixQuery::kNameBytes];
  const int m = c.names->Read(entry.nameId, text, sizeof text);
  if (m < 0) return kError;
  const uint64_t at = uint64_t{entry.bytePos} + keyBytes;
  if (at > static_cast<uint64_t>(m)) return kError;
  // With the suffix at byte 4 and a key of 6 bytes, at is 10: a text of 10 bytes gives kEnd, one
  // of 12 or more a unit, and one of 11 an error, because half a unit is left.
  if (at + 2 > static_cast<uint64_t>(m)) return at == static_cast<uint64_t>(m) ? kEnd : kError;
  return static_cast<int32_t>(uint32_t{text[at]} << 8 | text[at + 1]);
}

bool RangeScan::AnyAdmitted(SuffixQuery::IndexData& index, Admission& admit, uint32_t begin,
                            uint32_t end, bool& ok) {
  ok = true;
  SuffixEntry block[SuffixQuery::kBlockEntries];
  for (uint32_t at = begin; at < end;) {
    const uint32_t k = std::min(end - at, SuffixQuery::kBlockEntries);
    if (!index.Read(at, k, block)) {
      ok = false;
      return false;
    }
    for (uint32_t j = 0; j < k; ++j)
      if (admit(block[j].nameId)) return true;
    at += k;
  }
  return false;
}

bool RangeScan::Followers(SuffixQuery::SearchContext& c, Admission& admit, uint32_t keyBytes,
                          uint32_t begin, uint32_t end, std::vector<char16_t>& next) {
  uint32_t pos = begin;
  while (pos < end) {
    const int32_t unit = FollowerAt(c, keyBytes, pos);
    if (unit == kError) return false;
    // The run of `unit` is [pos, runEnd): gallop for an entry past it,
    // then halve the gap. `low` is known to be in the run.
    uint32_t low = pos, high = end;
    // Steps count from pos, not from the last probe. For a run [10, 16) in a range ending at 100,
    // probes 11, 12 and 14 match and 18 does not; halving between 14 and 18 tries 16, then 15, and
    // ends with high at 16.
    for (uint64_t step = 1; pos + step < end; step *= 2) {
      const uint32_t probe = static_cast<uint32_t>(pos + step);
      const int32_t u = FollowerAt(c, keyBytes, probe);
      if (u == kError) return false;
      if (u != unit) {
        high = probe;
        break;
      }
      low = probe;
    }
    while (high - low > 1) {
      const uint32_t mid = low + (high - low) / 2;
      const int32_t u = FollowerAt(c, keyBytes, mid);
      if (u == kError) return false;
      if (u != unit) high = mid;
      else low = mid;
    }
    // A unit already in next, perhaps from an earlier range, needs no second scan for an admitted
    // entry.
    if (unit != kEnd && std::find(next.begin(), next.end(), static_cast<char16_t>(unit)) == next.end()) {
      bool ok = true;
      const bool admitted = AnyAdmitted(*c.index, admit, pos, high, ok);
      if (!ok) return false;
      if (admitted) next.push_back(static_cast<char16_t>(unit));
    }
    pos = high;
  }
  return true;
}

bool RangeScan::DistinctIds(SuffixQuery::IndexData& index, Admission& admit, uint32_t begin,
                            uint32_t end, uint32_t cap, std::unordered_set<uint32_t>& ids) {
  SuffixEntry block[SuffixQuery::kBlockEntries];
  // Ids already in the set on entry count towards cap, and once it is reached the filter is asked
  // nothing more.
  for (uint32_t at = begin; at < end && ids.size() < cap;) {
    const uint32_t k = std::min(end - at, SuffixQuery::kBlockEntries);
    if (!index.Read(at, k, block)) return false;
    for (uint32_t j = 0; j < k && ids.size() < cap; ++j)
      if (admit(block[j].nameId)) ids.insert(block[j].nameId);
    at += k;
  }
  return true;
}

}  // namespace Base
}  // namespace Internal
}  // namespace Query
