/*
 * Moves through the tree by decoding one record at a time, each fetched through ReadAreaRecord.
 * Going down relies on pre-order, where skipping a whole subtree lands on the next sibling; going
 * up follows the parent indexes.
 */
#include "area/area_hierarchy.h"

namespace Query {
namespace Internal {

bool ReadAreaRecord(Utility::DataSet& set, int64_t a, AreaRecord& record) {
  uint8_t bytes[kAreaRecordSize];
  if (!set.ReadRecord(a, bytes)) return false;
  record = DecodeAreaRecord(bytes);
  return true;
}

int32_t DescendantCount(Utility::DataSet& set, int32_t a) {
  AreaRecord r;
  return ReadAreaRecord(set, a, r) ? r.descendantCount : -1;
}

int32_t ChildCount(Utility::DataSet& set, int32_t a) {
  AreaRecord r;
  return ReadAreaRecord(set, a, r) ? r.childCount : -1;
}

bool Children(Utility::DataSet& set, int32_t a, std::vector<uint32_t>& out) {
  out.clear();
  if (!set.isOpen) return false;
  const int32_t n = ChildCount(set, a);
  if (n < 0) return false;
  out.reserve(static_cast<size_t>(n));
  int64_t c = static_cast<int64_t>(a) + 1;
  for (int32_t i = 0; i < n; ++i) {
    AreaRecord r;
    // The 64-bit index is checked before it is narrowed to uint32_t, and a failure part way drops
    // the children already found.
    if (c > UINT32_MAX || !ReadAreaRecord(set, c, r)) {
      out.clear();
      return false;
    }
    out.push_back(static_cast<uint32_t>(c));
    // If child 1 has 3 descendants, they fill 2 to 4 and the next sibling is 1 + 3 + 1 = 5.
    c += static_cast<int64_t>(r.descendantCount) + 1;
  }
  return true;
}

int32_t Depth(Utility::DataSet& set, int32_t a) {
  int32_t d = 0;
  int32_t g = a;
  for (;;) {
    // Counted before the read, so an unreadable record still counts; parents 5, 2, 0 give depth 3.
    ++d;
    AreaRecord r;
    if (g <= 0 || !ReadAreaRecord(set, g, r)) break;
    // Parents precede their children; anything else is damage.
    if (r.parent < 0 || r.parent >= g) break;
    g = r.parent;
  }
  return d;
}

}  // namespace Internal
}  // namespace Query
