/*
 * Reads point-of-interest and administrative-area hits into records. The four Result readers run a
 * shared feature fill first and then adjust what it stored, either recoding a crossing or putting
 * its crossing road into the address. The area reader fills its own record type step by step
 * instead. Each body runs inside NoThrow, so running out of memory ends the read with false.
 */
#include "kpad/poi_readers.h"

#include <cstring>
#include <string>

#include "kpad/feature_fill.h"
#include "mapdata/query_data_reader.h"

namespace Query {
namespace {

// Copies all five bytes, terminator included; a record with another code passes through unchanged.
void RenameCrossing(Result& record) {
  if (IsCrossingCode(record.code)) std::memcpy(record.code, kCrossroadCode, kCategoryCodeSize);
}

bool HasFeature(QueryDataReader& data, uint32_t nameId) {
  _QDX_FEATURE_ID feature;
  return data.FeatureId(nameId, feature);
}

}  // namespace

bool PoiRoadReader::Read(Result& record, QueryDataReader& data, uint32_t nameId) {
  return NoThrow([&] {
    if (!ChineseFeatureFill(record, data, nameId)) return false;
    RenameCrossing(record);
    return true;
  });
}

bool Eng_PoiRoadReader::Read(Result& record, QueryDataReader& data, uint32_t nameId) {
  return NoThrow([&] {
    if (!EnglishFeatureFill(record, data, nameId)) return false;
    RenameCrossing(record);
    return true;
  });
}

bool PoiCsrdReader::Read(Result& record, QueryDataReader& data, uint32_t nameId) {
  return NoThrow([&] {
    // The answer is kept rather than returned at once, so the feature lookup runs even after a
    // failed fill.
    const bool filled = ChineseFeatureFill(record, data, nameId);
    if (!HasFeature(data, nameId)) return false;
    // A fill that failed late may already have stored "P899", so the code alone is not enough to
    // go on. For a crossing, this read replaces the "ADD" text the fill put in address.
    if (filled && IsCrossingCode(record.code)) {
      data.ReadAttributeString(nameId, "xrd", record.address);
    }
    return filled;
  });
}

bool Eng_PoiCsrdReader::Read(Result& record, QueryDataReader& data, uint32_t nameId) {
  return NoThrow([&] {
    if (!EnglishFeatureFill(record, data, nameId)) return false;
    if (!HasFeature(data, nameId)) return false;
    // The English fill never writes address, so for a feature that is not a crossing the field
    // stays as the caller passed it.
    if (IsCrossingCode(record.code)) data.ReadAttributeString(nameId, "exrd", record.address);
    return true;
  });
}

bool AdaPoiReader::Read(AdaPoi& record, QueryDataReader& data, uint32_t nameId) {
  return NoThrow([&] {
    _QDX_FEATURE_ID feature;
    if (!data.FeatureId(nameId, feature)) return false;
    if (!data.FindTypeCode(feature, record.code, record.name)) return false;
    if (data.mapFiles == nullptr) return false;
    if (!data.FeaturePosition(nameId, record.lon, record.lat)) return false;
    std::string text;
    if (!data.ReadAttributeString(nameId, "axid", text)) return false;
    record.adminCode = DecimalValue(text);
    // Optional: a missing attribute leaves the name empty, which matches neither comparison below,
    // and the read still succeeds.
    data.ReadAttributeString(nameId, "ENM", record.englishName);
    // The two areas whose romanised names are not their English names.
    if (record.englishName == "xianggang") {
      record.englishName = "HongKong";
    } else if (record.englishName == "aomen") {
      record.englishName = "Macao";
    }
    return true;
  });
}

}  // namespace Query
