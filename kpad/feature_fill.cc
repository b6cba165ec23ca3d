/*
 * Resolves a name id to a feature ID, looks up that feature's type code, then reads its position
 * and text attributes into the caller's record. The Chinese and English variants share this path
 * and differ in which attributes they read and where the initial comes from. A record may be
 * partly written when kNoFeature comes back, because the type code lookup stores into it before
 * the later checks.
 */
#include "kpad/feature_fill.h"

#include <cstring>

#include "mapdata/query_data_reader.h"

namespace Query {

const char kCrossroadCode[kCategoryCodeSize] = "P898";
const char kCrossingCode[kCategoryCodeSize] = "P899";

bool IsCrossingCode(const char (&code)[kCategoryCodeSize]) {
  return std::memcmp(code, kCrossingCode, kCategoryCodeSize) == 0;
}

int32_t DecimalValue(const std::string& text) {
  size_t i = 0;
  const size_t n = text.size();
  // The blanks isspace accepts in the C locale.
  while (i < n && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // Accumulated as a negative number, whose range reaches INT32_MIN.
  int64_t value = 0;
  constexpr int64_t kLowest = -int64_t{2147483647} - 1;
  for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 - (text[i] - '0');
    // Clamping after each digit keeps the 64-bit value far from overflow, however many digits
    // follow.
    if (value < kLowest) {
      value = kLowest;
      if (!negative) return 2147483647;
      break;
    }
  }
  if (negative) return static_cast<int32_t>(value);
  // Positive 2147483648 arrives here as exactly kLowest, which the loop does not treat as too low;
  // negating it would not fit 32 bits, so it becomes 2147483647.
  return value < -int64_t{2147483647} ? 2147483647 : static_cast<int32_t>(-value);
}

void SetLatinInitial(int32_t& initial, const std::string& text) {
  if (text.empty()) return;
  const unsigned char c = static_cast<unsigned char>(text[0]);
  if (c >= 'A' && c <= 'Z')
    initial = c;
  else if (c >= 'a' && c <= 'z')
    initial = c - 'a' + 'A';
}

FillAnswer ChineseFeatureFill(Result& record, QueryDataReader& data, uint32_t nameId) {
  _QDX_FEATURE_ID feature;
  if (!data.FeatureId(nameId, feature)) return FillAnswer::kNoFeature;
  if (!data.FindTypeCode(feature, record.code, record.name)) return FillAnswer::kNoFeature;
  if (data.mapFiles == nullptr) return FillAnswer::kNoFeature;
  if (!data.FeaturePosition(nameId, record.lon, record.lat)) return FillAnswer::kNoFeature;
  data.ReadAttributeString(nameId, "OWN", record.own);
  data.ReadAttributeString(nameId, "ADD", record.address);
  std::string text;
  const bool hasAreaCode = data.ReadAttributeString(nameId, "axid", text);
  // Must run before "pnm" is read, which reuses text.
  if (hasAreaCode) record.adminCode = DecimalValue(text);
  // SetLatinInitial writes nothing for a non-letter, so without this reset a reused record would
  // keep its previous initial.
  record.initial = 0;
  if (data.ReadAttributeString(nameId, "pnm", text)) SetLatinInitial(record.initial, text);
  data.ReadAttributeString(nameId, "TEL", record.phone);
  return hasAreaCode ? FillAnswer::kComplete : FillAnswer::kWithoutAreaCode;
}

FillAnswer EnglishFeatureFill(Result& record, QueryDataReader& data, uint32_t nameId) {
  _QDX_FEATURE_ID feature;
  if (!data.FeatureId(nameId, feature)) return FillAnswer::kNoFeature;
  if (!data.FindTypeCode(feature, record.code, record.name)) return FillAnswer::kNoFeature;
  // A missing attribute empties its target, so a name found in neither
  // stays empty.
  if (!data.ReadAttributeString(nameId, "ENM", record.name)) {
    data.ReadAttributeString(nameId, "pnm", record.name);
  }
  if (data.mapFiles == nullptr) return FillAnswer::kNoFeature;
  if (!data.FeaturePosition(nameId, record.lon, record.lat)) return FillAnswer::kNoFeature;
  data.ReadAttributeString(nameId, "ead", record.own);
  record.initial = 0;
  // Depends on the final name, so it must follow both name reads: "main St" gives 77, the code of
  // 'M'.
  SetLatinInitial(record.initial, record.name);
  data.ReadAttributeString(nameId, "TEL", record.phone);
  return FillAnswer::kComplete;
}

}  // namespace Query
