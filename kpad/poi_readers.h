// Result readers of point-of-interest and administrative-area searches.
// Stateless, called through ReaderHolder<R> like the road readers
// (kpad/road_readers.h).
//
// - PoiRoadReader / Eng_PoiRoadReader: ChineseFeatureFill /
//   EnglishFeatureFill, then "P899" becomes "P898"; accepted whenever the
//   fill succeeded.
// - PoiCsrdReader / Eng_PoiCsrdReader: the same fills, keeping "P899"; a
//   "P899" feature carries its crossing road ("xrd" / "exrd") in address
//   instead, empty when missing. The Chinese one answers what its fill
//   answered; both answer false when the name id has no feature.
// - AdaPoiReader (Query::AdaPoi): code and name (category-code attribute),
//   position, "axid" (required) into adminCode, "ENM" into englishName,
//   where exactly "xianggang" becomes "HongKong" and exactly "aomen"
//   becomes "Macao".
//
// A failing step ends the read with false and keeps what earlier steps
// stored. Threads: as the fills (kpad/feature_fill.h).
#ifndef VN_KPAD_POI_READERS_H_
#define VN_KPAD_POI_READERS_H_

#include <cstdint>

#include "kpad/result.h"

namespace Query {

class QueryDataReader;

struct PoiRoadReader {
  bool Read(Result& record, QueryDataReader& data, uint32_t nameId);
};

struct Eng_PoiRoadReader {
  bool Read(Result& record, QueryDataReader& data, uint32_t nameId);
};

struct PoiCsrdReader {
  bool Read(Result& record, QueryDataReader& data, uint32_t nameId);
};

struct Eng_PoiCsrdReader {
  bool Read(Result& record, QueryDataReader& data, uint32_t nameId);
};

struct AdaPoiReader {
  bool Read(AdaPoi& record, QueryDataReader& data, uint32_t nameId);
};

}  // namespace Query

#endif  // VN_KPAD_POI_READERS_H_
