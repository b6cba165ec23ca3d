// Result readers of road and crossroad searches: each turns one name id
// into a Query::Result through the keypad query's feature attribute reader.
// They are stateless; the result container calls them through
// ReaderHolder<R> the first time an entry is asked for, and does not act on
// the answer.
//
// - RoadReader / Eng_RoadReader: ChineseFeatureFill / EnglishFeatureFill;
//   a "P899" feature becomes "P898" and is accepted, any other code is
//   refused with the record as filled.
// - CsrdReader: a crossroad, Chinese: position, "OWN" (required), "axid"
//   (required) into adminCode, code "P898", "xrd" (required) into name, the
//   initial of "pxrd". The category-code attribute is not read; address
//   and phone stay empty.
// - Eng_CsrdReader: a crossroad, English: position, "ead" into own, code
//   "P898", "exrd" (required) into name and its initial. adminCode,
//   address and phone are not set.
//
// A failing step ends the read with false and keeps what earlier steps
// stored. Threads: as the fills (kpad/feature_fill.h).
#ifndef VN_KPAD_ROAD_READERS_H_
#define VN_KPAD_ROAD_READERS_H_

#include <cstdint>

#include "kpad/result.h"

namespace Query {

class QueryDataReader;

struct RoadReader {
  bool Read(Result& record, QueryDataReader& data, uint32_t nameId);
};

struct Eng_RoadReader {
  bool Read(Result& record, QueryDataReader& data, uint32_t nameId);
};

struct CsrdReader {
  bool Read(Result& record, QueryDataReader& data, uint32_t nameId);
};

struct Eng_CsrdReader {
  bool Read(Result& record, QueryDataReader& data, uint32_t nameId);
};

}  // namespace Query

#endif  // VN_KPAD_ROAD_READERS_H_
