/*
 * Fills the caller's record from one name id's attributes, with the steps fixed at compile time by
 * hit kind and name language. ResultReader::Read picks one of five step functions; four take a
 * Language type, which supplies the fill, the crossing-road attribute and the crossroad's own
 * steps, so one body serves both languages. Road and point-of-interest hits run the language's
 * fill and then look at the category code it left, while crossroads and areas read their
 * attributes one by one. Nothing is kept between calls, and a false answer does not undo what was
 * stored.
 */
#include "kpad/result_reader.h"

#include <cstring>
#include <string>

#include "kpad/feature_fill.h"
#include "mapdata/query_data_reader.h"

namespace Query {
namespace {

// The attributes and fill of each language's names.
template <Names names>
struct Language;

template <>
struct Language<Names::kChinese> {
  static FillAnswer Fill(Result& record, QueryDataReader& data, uint32_t nameId) {
    return ChineseFeatureFill(record, data, nameId);
  }
  // The crossing road of a crossroad.
  static constexpr const char* kCrossingRoad = "xrd";
  // A crossroad's "OWN" and "axid" into adminCode; false without "axid",
  // after "OWN" was read.
  static bool ReadCrossroadOwner(Result& record, QueryDataReader& data, uint32_t nameId) {
    data.ReadAttributeString(nameId, "OWN", record.own);
    std::string text;
    if (!data.ReadAttributeString(nameId, "axid", text)) return false;
    record.adminCode = DecimalValue(text);
    return true;
  }
  // The Latin initial of the crossing road's pinyin.
  static void SetCrossroadInitial(Result& record, QueryDataReader& data, uint32_t nameId) {
    std::string text;
    if (data.ReadAttributeString(nameId, "pxrd", text)) SetLatinInitial(record.initial, text);
  }
};

template <>
struct Language<Names::kEnglish> {
  static FillAnswer Fill(Result& record, QueryDataReader& data, uint32_t nameId) {
    return EnglishFeatureFill(record, data, nameId);
  }
  static constexpr const char* kCrossingRoad = "exrd";
  // The English address, as the English fill keeps it; English names carry
  // no area code.
  static bool ReadCrossroadOwner(Result& record, QueryDataReader& data, uint32_t nameId) {
    data.ReadAttributeString(nameId, "ead", record.own);
    return true;
  }
  // The English name is Latin itself.
  static void SetCrossroadInitial(Result& record, QueryDataReader&, uint32_t) {
    SetLatinInitial(record.initial, record.name);
  }
};

// A crossing road feature ("P899") is delivered as a crossroad ("P898").
bool DeliverCrossingAsCrossroad(Result& record) {
  if (!IsCrossingCode(record.code)) return false;
  // Five bytes: the four characters of the code and its terminator.
  std::memcpy(record.code, kCrossroadCode, kCategoryCodeSize);
  return true;
}

template <typename L>
bool ReadRoad(Result& record, QueryDataReader& data, uint32_t nameId) {
  const FillAnswer filled = L::Fill(record, data, nameId);
  if (filled == FillAnswer::kNoFeature) return false;
  // The code is rewritten before completeness is tested, so an incomplete fill that left "P899"
  // still shows "P898" although the answer is false. With the operands swapped it would keep
  // "P899".
  return DeliverCrossingAsCrossroad(record) && filled == FillAnswer::kComplete;
}

template <typename L>
bool ReadRoadLikePoi(Result& record, QueryDataReader& data, uint32_t nameId) {
  const FillAnswer filled = L::Fill(record, data, nameId);
  if (filled == FillAnswer::kNoFeature) return false;
  // The answer is dropped, unlike in ReadRoad: another category code stays as filled and does not
  // refuse the hit.
  DeliverCrossingAsCrossroad(record);
  return filled == FillAnswer::kComplete;
}

template <typename L>
bool ReadPoi(Result& record, QueryDataReader& data, uint32_t nameId) {
  const FillAnswer filled = L::Fill(record, data, nameId);
  if (filled == FillAnswer::kNoFeature) return false;
  // Has to follow the fill, which sets the code tested here and whose address this read replaces.
  // A missing crossing road does not change the answer.
  if (IsCrossingCode(record.code))
    data.ReadAttributeString(nameId, L::kCrossingRoad, record.address);
  return filled == FillAnswer::kComplete;
}

template <typename L>
bool ReadCrossroad(Result& record, QueryDataReader& data, uint32_t nameId) {
  _QDX_FEATURE_ID feature;
  // The feature ID is not used further; asking for it refuses a name id without a feature before
  // the record is touched.
  if (!data.FeatureId(nameId, feature)) return false;
  if (data.mapFiles == nullptr) return false;
  if (!data.FeaturePosition(nameId, record.lon, record.lat)) return false;
  // No fill runs here, and the Chinese initial is set only when "pxrd" is found, so a reused
  // record would otherwise keep its old initial.
  record.initial = 0;
  std::memcpy(record.code, kCrossroadCode, kCategoryCodeSize);
  const bool owner = L::ReadCrossroadOwner(record, data, nameId);
  // Both answers are taken before they are combined: without "axid" the name and initial are still
  // delivered, and only the answer becomes false.
  const bool named = data.ReadAttributeString(nameId, L::kCrossingRoad, record.name);
  // Comes after the name is read, because the English initial is taken from record.name.
  L::SetCrossroadInitial(record, data, nameId);
  return owner && named;
}

bool ReadArea(AdaPoi& record, QueryDataReader& data, uint32_t nameId) {
  _QDX_FEATURE_ID feature;
  if (!data.FeatureId(nameId, feature)) return false;
  // Stores code and name before the position is known, so they remain when a later step fails.
  if (!data.FindTypeCode(feature, record.code, record.name)) return false;
  if (data.mapFiles == nullptr) return false;
  if (!data.FeaturePosition(nameId, record.lon, record.lat)) return false;
  std::string text;
  const bool hasAreaCode = data.ReadAttributeString(nameId, "axid", text);
  if (hasAreaCode) record.adminCode = DecimalValue(text);
  data.ReadAttributeString(nameId, "ENM", record.englishName);
  // The two areas whose romanised names are not their English names.
  if (record.englishName == "xianggang") {
    record.englishName = "HongKong";
  } else if (record.englishName == "aomen") {
    record.englishName = "Macao";
  }
  return hasAreaCode;
}

}  // namespace

template <typename Record, Hit hit, Names names>
bool ResultReader<Record, hit, names>::Read(Record& record, QueryDataReader& data,
                                            uint32_t nameId) {
  using L = Language<names>;
  return NoThrow([&] {
    // The branches must be discarded at compile time: ReadArea takes an AdaPoi and the others a
    // Result, so a plain if would not compile.
    if constexpr (hit == Hit::kRoad) {
      return ReadRoad<L>(record, data, nameId);
    } else if constexpr (hit == Hit::kRoadLikePoi) {
      return ReadRoadLikePoi<L>(record, data, nameId);
    } else if constexpr (hit == Hit::kPoi) {
      return ReadPoi<L>(record, data, nameId);
    } else if constexpr (hit == Hit::kCrossroad) {
      return ReadCrossroad<L>(record, data, nameId);
    } else {
      return ReadArea(record, data, nameId);
    }
  });
}

// Read is defined only in this file, so a reader added to the header needs its line here too, or
// its callers will not link.
template struct ResultReader<Result, Hit::kRoad, Names::kChinese>;
template struct ResultReader<Result, Hit::kRoad, Names::kEnglish>;
template struct ResultReader<Result, Hit::kRoadLikePoi, Names::kChinese>;
template struct ResultReader<Result, Hit::kRoadLikePoi, Names::kEnglish>;
template struct ResultReader<Result, Hit::kPoi, Names::kChinese>;
template struct ResultReader<Result, Hit::kPoi, Names::kEnglish>;
template struct ResultReader<Result, Hit::kCrossroad, Names::kChinese>;
template struct ResultReader<Result, Hit::kCrossroad, Names::kEnglish>;
template struct ResultReader<AdaPoi, Hit::kArea, Names::kChinese>;

}  // namespace Query
