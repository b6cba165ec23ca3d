// Walking the area hierarchy of an area data set (area/area_data_format.h):
// records in depth-first pre-order, record 0 the root, the subtree of area
// a at records a + 1 .. a + descendantCount.
//
// Every operation reads the records it needs from the set's file; nothing
// is cached. Damaged files give the failure values below, never a read
// outside the record table or an endless walk.
//
// Threads: the caller serialises access to `set` (for the shared set,
// hold GlobalDataSetMutex).
#ifndef VN_AREA_AREA_HIERARCHY_H_
#define VN_AREA_AREA_HIERARCHY_H_

#include <cstdint>
#include <vector>

#include "area/area_data_format.h"
#include "mapdata/data_set.h"

namespace Query {
namespace Internal {

// Record `a` into `record`; false when the set is not open, a is outside
// 0 .. recordCount - 1, or the read fails (record left unspecified).
bool ReadAreaRecord(Utility::DataSet& set, int64_t a, AreaRecord& record);

// The record's descendantCount / childCount; -1 on the failures of
// ReadAreaRecord.
int32_t DescendantCount(Utility::DataSet& set, int32_t a);
int32_t ChildCount(Utility::DataSet& set, int32_t a);

// Replaces `out` with the direct children of `a` in order: a + 1, then
// each next sibling at the previous one + its descendantCount + 1. False
// with `out` empty when the set is not open, a's record cannot be read, or
// a child lies outside the record table or cannot be read.
bool Children(Utility::DataSet& set, int32_t a, std::vector<uint32_t>& out);

// Records on the path from `a` up to the root, a included: the root has
// depth 1, its children 2. The walk stops (counting what it has) at a
// record that cannot be read, at a negative parent, and at a parent index
// not smaller than its child's: a valid file lists every parent before its
// children, so a damaged one cannot make the walk circle. An area that
// cannot be read, and any a <= 0, has depth 1.
int32_t Depth(Utility::DataSet& set, int32_t a);

}  // namespace Internal
}  // namespace Query

#endif  // VN_AREA_AREA_HIERARCHY_H_
