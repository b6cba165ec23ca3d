// The result readers: each turns one name id into a result record through
// the keypad query's feature attribute reader. They are stateless; the
// result container calls them through ReaderHolder<R> the first time an
// entry is asked for, and does not act on the answer.
//
// One template, ResultReader<Record, hit, names>, read as: a hit of kind
// `hit`, in the names of language `names`, into a `Record`. The names below
// are its instantiations, the ones the engine installs.
//
// Road search (Hit::kRoad):
// - RoadReader / Eng_RoadReader: ChineseFeatureFill / EnglishFeatureFill;
//   a "P899" feature becomes "P898" and is accepted, any other code is
//   refused with the record as filled.
// Point-of-interest search, road-like category (Hit::kRoadLikePoi):
// - PoiRoadReader / Eng_PoiRoadReader: the same fills, then "P899" becomes
//   "P898"; accepted whenever the fill was complete.
// Point-of-interest search of another category, and telephone search
// (Hit::kPoi):
// - PoiCsrdReader / Eng_PoiCsrdReader: the same fills, keeping "P899"; a
//   "P899" feature carries its crossing road ("xrd" / "exrd") in address
//   instead, empty when missing. Accepted whenever the fill was complete.
// Crossroad search (Hit::kCrossroad):
// - CsrdReader: position, code "P898", "OWN", "axid" (required) into
//   adminCode, "xrd" (required) into name, the initial of "pxrd". The
//   category-code attribute is not read; address and phone stay empty.
// - Eng_CsrdReader: position, code "P898", "ead" into own, "exrd"
//   (required) into name and its initial. adminCode, address and phone are
//   not set.
// Administrative-area search (Hit::kArea, into a Query::AdaPoi):
// - AdaPoiReader: code and name (category-code attribute), position,
//   "axid" (required) into adminCode, "ENM" into englishName, where exactly
//   "xianggang" becomes "HongKong" and exactly "aomen" becomes "Macao". An
//   area carries both its names, so there is only the Chinese reader.
//
// A failing step on the feature itself (feature ID, type code, map data,
// first point) ends the read with false and keeps what earlier steps
// stored; a name id without a feature answers false with nothing stored.
// A missing attribute ends nothing: every other attribute is still read
// (an index built without "OWN" delivers the rest), and a missing required
// one makes the answer false. Threads: as the fills (kpad/feature_fill.h).
#ifndef VN_KPAD_RESULT_READER_H_
#define VN_KPAD_RESULT_READER_H_

#include <cstdint>
#include <type_traits>

#include "kpad/result.h"

namespace Query {

class QueryDataReader;

// What a name id is found for, which decides the steps of its read.
enum class Hit { kRoad, kRoadLikePoi, kPoi, kCrossroad, kArea };

// The language of the names a reader delivers, which decides the
// attributes it reads them from.
enum class Names { kChinese, kEnglish };

template <typename Record, Hit hit, Names names>
struct ResultReader {
  static_assert(std::is_same<Record, AdaPoi>::value == (hit == Hit::kArea),
                "an area is read into an AdaPoi, every other hit into a Result");
  static_assert(hit != Hit::kArea || names == Names::kChinese, "an area has one reader");

  bool Read(Record& record, QueryDataReader& data, uint32_t nameId);
};

// Defined in kpad/result_reader.cc for these instantiations only.
using RoadReader = ResultReader<Result, Hit::kRoad, Names::kChinese>;
using Eng_RoadReader = ResultReader<Result, Hit::kRoad, Names::kEnglish>;
using PoiRoadReader = ResultReader<Result, Hit::kRoadLikePoi, Names::kChinese>;
using Eng_PoiRoadReader = ResultReader<Result, Hit::kRoadLikePoi, Names::kEnglish>;
using PoiCsrdReader = ResultReader<Result, Hit::kPoi, Names::kChinese>;
using Eng_PoiCsrdReader = ResultReader<Result, Hit::kPoi, Names::kEnglish>;
using CsrdReader = ResultReader<Result, Hit::kCrossroad, Names::kChinese>;
using Eng_CsrdReader = ResultReader<Result, Hit::kCrossroad, Names::kEnglish>;
using AdaPoiReader = ResultReader<AdaPoi, Hit::kArea, Names::kChinese>;

extern template struct ResultReader<Result, Hit::kRoad, Names::kChinese>;
extern template struct ResultReader<Result, Hit::kRoad, Names::kEnglish>;
extern template struct ResultReader<Result, Hit::kRoadLikePoi, Names::kChinese>;
extern template struct ResultReader<Result, Hit::kRoadLikePoi, Names::kEnglish>;
extern template struct ResultReader<Result, Hit::kPoi, Names::kChinese>;
extern template struct ResultReader<Result, Hit::kPoi, Names::kEnglish>;
extern template struct ResultReader<Result, Hit::kCrossroad, Names::kChinese>;
extern template struct ResultReader<Result, Hit::kCrossroad, Names::kEnglish>;
extern template struct ResultReader<AdaPoi, Hit::kArea, Names::kChinese>;

}  // namespace Query

#endif  // VN_KPAD_RESULT_READER_H_
