/*
 * Reads road and crossroad hits, all delivered under the crossroad code. Road readers run a shared
 * fill and then reject a feature whose category is not a crossing. Crossroad readers skip the
 * category lookup: they locate the feature, set the code themselves and take the crossing road's
 * text as the record's name.
 */
#include "kpad/road_readers.h"

#include <cstring>
#include <string>

#include "kpad/feature_fill.h"
#include "mapdata/query_data_reader.h"

namespace Query {
namespace {

// A road feature is a crossing road ("P899"); it is delivered as "P898".
bool AcceptRoad(Result& record) {
  // Tested before the code is overwritten, so a rejected record keeps the category the fill found.
  if (!IsCrossingCode(record.code)) return false;
  std::memcpy(record.code, kCrossroadCode, kCategoryCodeSize);
  return true;
}

// The steps both crossroad readers begin with: the feature, the map link
// and the position.
bool LocateCrossroad(Result& record, QueryDataReader& data, uint32_t nameId) {
  // Only the lookup's success matters here; the id itself is not used further.
  _QDX_FEATURE_ID feature;
  if (!data.FeatureId(nameId, feature)) return false;
  if (data.mapFiles == nullptr) return false;
  return data.FeaturePosition(nameId, record.lon, record.lat);
}

}  // namespace

bool RoadReader::Read(Result& record, QueryDataReader& data, uint32_t nameId) {
  // The && keeps AcceptRoad from judging a record whose fill stopped part way.
  return NoThrow([&] { return ChineseFeatureFill(record, data, nameId) && AcceptRoad(record); });
}

bool Eng_RoadReader::Read(Result& record, QueryDataReader& data, uint32_t nameId) {
  return NoThrow([&] { return EnglishFeatureFill(record, data, nameId) && AcceptRoad(record); });
}

bool CsrdReader::Read(Result& record, QueryDataReader& data, uint32_t nameId) {
  return NoThrow([&] {
    if (!LocateCrossroad(record, data, nameId)) return false;
    if (!data.ReadAttributeString(nameId, "OWN", record.own)) return false;
    std::string text;
    if (!data.ReadAttributeString(nameId, "axid", text)) return false;
    record.adminCode = DecimalValue(text);
    record.initial = 0;
    // Set without asking for the feature's category; a read that stopped earlier leaves code as it
    // was.
    std::memcpy(record.code, kCrossroadCode, kCategoryCodeSize);
    // Required, unlike in the point-of-interest readers, because here the crossing road is the
    // record's name.
    if (!data.ReadAttributeString(nameId, "xrd", record.name)) return false;
    // The initial comes from "pxrd", not from the name just read; if it is missing or starts with
    // no ASCII letter, initial stays 0.
    if (data.ReadAttributeString(nameId, "pxrd", text)) SetLatinInitial(record.initial, text);
    return true;
  });
}

bool Eng_CsrdReader::Read(Result& record, QueryDataReader& data, uint32_t nameId) {
  return NoThrow([&] {
    if (!LocateCrossroad(record, data, nameId)) return false;
    // The English address, as the English fill keeps it.
    data.ReadAttributeString(nameId, "ead", record.own);
    record.initial = 0;
    std::memcpy(record.code, kCrossroadCode, kCategoryCodeSize);
    if (!data.ReadAttributeString(nameId, "exrd", record.name)) return false;
    // No separate attribute is read for the initial: an "exrd" of "main St" gives 'M', one
    // starting with a digit leaves 0.
    SetLatinInitial(record.initial, record.name);
    return true;
  });
}

}  // namespace Query
