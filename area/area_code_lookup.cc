#include "area/area_code_lookup.h"

#include <cstdio>
#include <cstring>

#include "area/area_data_format.h"
#include "area/area_hierarchy.h"
#include "mapdata/key_directory.h"
#include "mapdata/key_directory_format.h"
#include "mapdata/little_endian.h"

namespace Query {
namespace Internal {

int32_t FindAreaStep(Utility::DataSet& set, int32_t parentArea, const char* code,
                     uint32_t& length) {
  const uint32_t total = length;
  if (code == nullptr && total != 0) return kNoArea;

  // Candidate window [lo, hi): every record, or the parent's subtree.
  int64_t lo = 0;
  int64_t hi = set.isOpen ? set.header.recordCount : 0;
  if (parentArea >= 0) {
    const int32_t d = DescendantCount(set, parentArea);
    if (d < 0) return kNoArea;
    lo = static_cast<int64_t>(parentArea) + 1;
    hi = lo + d;
  }
  if (lo >= hi) return kNoArea;

  KeyDirectory directory;
  if (!directory.Attach(&set.secondSection).ok()) return kNoArea;

  int32_t best = kNoArea;
  int32_t bestDepth = 1000;
  uint32_t bestLength = total;
  // Signed: a match that took no bytes ends the loop instead of wrapping.
  int64_t m = total;
  while (m > 0 && best == kNoArea) {
    uint32_t consumed = static_cast<uint32_t>(m);
    const int32_t node = directory.FindLongestPrefix(code, consumed);
    if (node < 0) break;
    m = consumed;
    uint8_t value[KeyDirectoryFormat::kMaxValueLength];
    const int32_t v = directory.ReadValue(node, value, sizeof value);
    if (v <= 0) break;
    if (v % kAreaIndexSize != 0) return kNoArea;
    // From the last index to the first: the shallowest record wins, two
    // at its depth make the step ambiguous.
    for (int32_t i = v / kAreaIndexSize - 1; i >= 0; --i) {
      const uint32_t x = Utility::DecodeU32(value + i * kAreaIndexSize);
      if (x < lo || x >= hi || x > INT32_MAX) continue;
      const int32_t e = Depth(set, static_cast<int32_t>(x));
      if (best == kNoArea || e < bestDepth) {
        best = static_cast<int32_t>(x);
        bestDepth = e;
        bestLength = consumed;
      } else if (e == bestDepth) {
        best = kAmbiguousArea;
      }
    }
    --m;  // a strictly shorter prefix next
  }
  length = best >= 0 ? bestLength : total;
  return best;
}

int32_t FindAreaStep(int32_t parentArea, const char* code, uint32_t& length) {
  VnThread::ScopedLock lock(Utility::GlobalDataSetMutex());
  return FindAreaStep(Utility::GlobalDataSet(), parentArea, code, length);
}

int32_t FindAreaByCode(Utility::DataSet& set, const char* code) {
  if (!set.isOpen) return kNoArea;
  if (code == nullptr || code[0] == '\0') return kRootArea;
  const size_t size = std::strlen(code);
  if (size > UINT32_MAX) return kNoArea;
  uint32_t remaining = static_cast<uint32_t>(size);
  int32_t r = kNoArea;
  while (remaining > 0) {
    uint32_t length = remaining;
    r = FindAreaStep(set, r, code, length);
    if (r < 0) return r;
    if (length == 0) return kNoArea;  // no progress
    code += length;
    remaining -= length;
  }
  return r;
}

int32_t FindAreaByCode(const char* code) {
  VnThread::ScopedLock lock(Utility::GlobalDataSetMutex());
  return FindAreaByCode(Utility::GlobalDataSet(), code);
}

namespace {

// The lookup of `number` in `set`, or in the shared set when it is null.
int32_t LookupAreaNumber(Utility::DataSet* set, int32_t number) {
  if (number == -1) return kNoArea;
  if (number == 0) return kRootArea;
  char text[256];
  std::snprintf(text, sizeof text, "%d", static_cast<int>(number));
  return set != nullptr ? FindAreaByCode(*set, text) : FindAreaByCode(text);
}

}  // namespace

int32_t LookupAreaCode(Utility::DataSet& set, int32_t number) {
  return LookupAreaNumber(&set, number);
}

int32_t LookupAreaCode(int32_t number) { return LookupAreaNumber(nullptr, number); }

}  // namespace Internal
}  // namespace Query
