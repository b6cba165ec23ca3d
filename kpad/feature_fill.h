// The feature fills that the road and point-of-interest readers share: they
// turn one name id into the common fields of a Query::Result through the
// keypad query's feature attribute reader, and the two text helpers they
// use.
//
// The steps on the feature itself (its feature ID, type code, map data and
// first point) end a fill at the first that fails, keeping what the earlier
// ones stored. An attribute never ends it: every attribute is read whether
// or not the others exist, so that a feature without "OWN" (an index built
// from a source that lacks it) still delivers its address, area code and
// telephone; a missing one leaves its field as it was. Nothing is reported;
// the fills let std::bad_alloc from their strings pass, and the readers
// turn it into false (NoThrow).
//
// Threads: a fill runs on the thread that reads the container's entry,
// under the container's mutex; the map file set serialises the map reads.
#ifndef VN_KPAD_FEATURE_FILL_H_
#define VN_KPAD_FEATURE_FILL_H_

#include <cstdint>
#include <new>
#include <string>

#include "kpad/result.h"

namespace Query {

class QueryDataReader;

// The category code every crossroad record carries.
extern const char kCrossroadCode[kCategoryCodeSize];  // "P898"
// The category code of crossroad features themselves.
extern const char kCrossingCode[kCategoryCodeSize];  // "P899"

// True when `code` holds exactly "P899" and its terminator.
bool IsCrossingCode(const char (&code)[kCategoryCodeSize]);

// Decimal value of `text` the way atoi reads it: leading blanks, an optional
// sign, the leading digits; 0 when there are none. A value outside the
// 32-bit range saturates at INT32_MIN or INT32_MAX instead of overflowing.
int32_t DecimalValue(const std::string& text);

// When `text` begins with an ASCII letter, sets `initial` to the code of
// its upper-case form; otherwise leaves `initial` as it is. Bytes 128 to 255
// are never letters.
void SetLatinInitial(int32_t& initial, const std::string& text);

// How far a fill got.
enum class FillAnswer {
  kNoFeature,        // a step on the feature itself failed
  kWithoutAreaCode,  // every field read, but the feature has no "axid"
  kComplete,
};

// Chinese names: code and name (category-code attribute), position, "OWN",
// "ADD", "axid" into adminCode, the initial of "pnm", "TEL".
FillAnswer ChineseFeatureFill(Result& record, QueryDataReader& data, uint32_t nameId);

// English names: code (category-code attribute), name from "ENM", else
// "pnm", else empty; position; "ead" into own; the initial of the name;
// "TEL". Sets neither adminCode nor address, so never kWithoutAreaCode.
FillAnswer EnglishFeatureFill(Result& record, QueryDataReader& data, uint32_t nameId);

// Runs `read`; its answer, or false when memory ran out on the way. Keeps
// readers from throwing into the result container.
template <typename F>
bool NoThrow(F&& read) {
  try {
    return read();
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace Query

#endif  // VN_KPAD_FEATURE_FILL_H_
