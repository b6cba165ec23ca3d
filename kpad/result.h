// The internal result records that the result readers fill from one name
// id each and the query engine turns into the public result records.
//
// Plain values, copyable member by member. A new record is all zero with
// empty strings; a reader sets what it finds, so a record whose reader gave
// up part way holds zeros and empty strings where it stopped. Strings are
// the map data's bytes as the feature reader delivers them (its multibyte
// code page), not converted.
#ifndef VN_KPAD_RESULT_H_
#define VN_KPAD_RESULT_H_

#include <cstdint>
#include <string>

namespace Query {

// Category code text: "P" and three digits, with the terminator.
constexpr size_t kCategoryCodeSize = 5;

// One hit of a point-of-interest, road or crossroad search.
struct Result {
  char code[kCategoryCodeSize] = {};  // category code, e.g. "P899"
  int32_t adminCode = 0;              // atoi of "axid" (Chinese readers)
  double lon = 0.0;                   // first point, degrees
  double lat = 0.0;
  int32_t initial = 0;  // upper-case Latin initial 'A'..'Z', or 0
  std::string own;      // "OWN" (Chinese) or "ead" (English) text
  std::string name;     // display name, per reader
  std::string address;  // "ADD", or the crossing road of a crossroad
  std::string phone;    // "TEL"
};

// One hit of an administrative-area search.
struct AdaPoi {
  int32_t adminCode = 0;  // atoi of "axid": the area's code
  double lon = 0.0;       // first point of the area feature, degrees
  double lat = 0.0;
  char code[kCategoryCodeSize] = {};  // category code
  std::string name;                   // native name
  std::string englishName;            // "ENM", with the two fixed renamings
};

}  // namespace Query

#endif  // VN_KPAD_RESULT_H_
