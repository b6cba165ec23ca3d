// Turning an area code, as the caller knows it (a number such as 110105),
// into an area index of the area data set: a record index, 0 the root,
// kNoArea (-1) when nothing matches or the data cannot be read,
// kAmbiguousArea (-2) when a code names several areas equally well.
//
// A code is read as a sequence of keys of the set's code directory: the
// longest prefix that names a record comes first, and what follows it is
// looked up only among the records of the subtree found so far.
//
// The overloads without a set work on the shared set (GlobalDataSet) and
// hold its mutex while they read, so that a reload on another thread
// never overlaps them; the caller must not hold that mutex. The overloads
// with a set leave serialising to the caller. The search looks codes up
// in the area data of the index set it opened (the suffix index reader's
// copy), never in the shared set, which another instance may reload.
#ifndef VN_AREA_AREA_CODE_LOOKUP_H_
#define VN_AREA_AREA_CODE_LOOKUP_H_

#include <cstdint>

#include "mapdata/data_set.h"

namespace Query {
namespace Internal {

constexpr int32_t kRootArea = 0;
constexpr int32_t kNoArea = -1;
constexpr int32_t kAmbiguousArea = -2;

// One key of `code` (its first `length` bytes), among the records of the
// subtree of `parentArea` (every record when parentArea < 0). The longest
// prefix that names a record of that window wins; among the records it
// names, the one nearest to the root; two at that same depth give
// kAmbiguousArea. A shorter prefix is tried only while no record has been
// found. On return `length` is the number of bytes the found key took;
// it is left at its entry value when the result is negative. kNoArea when
// the window is empty, the directory cannot be read, or a value's length
// is not a multiple of 4.
int32_t FindAreaStep(Utility::DataSet& set, int32_t parentArea, const char* code, uint32_t& length);
int32_t FindAreaStep(int32_t parentArea, const char* code, uint32_t& length);

// The area of the NUL-terminated `code`, step by step. kNoArea when the
// set is not open; kRootArea for a null or empty code; kNoArea also when
// a step takes no bytes of the remaining code (only a damaged directory
// names records by the empty key).
int32_t FindAreaByCode(Utility::DataSet& set, const char* code);
int32_t FindAreaByCode(const char* code);

// -1 gives kNoArea and 0 gives kRootArea without a lookup; any other
// number is looked up by its decimal text ("%d", a minus sign for
// negatives) in `set`, or in the shared set.
int32_t LookupAreaCode(Utility::DataSet& set, int32_t number);
int32_t LookupAreaCode(int32_t number);

}  // namespace Internal
}  // namespace Query

#endif  // VN_AREA_AREA_CODE_LOOKUP_H_
