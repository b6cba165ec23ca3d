#include "kpad/csrd_filter.h"

#include <cmath>
#include <new>

#include "keyword/keyword_generator.h"
#include "mapdata/query_data_reader.h"

namespace Velnar {

bool ToMicroDegrees(double degrees, int32_t& microDegrees) {
  // Rounded to a double before it is judged and truncated, so that a build
  // whose floating-point unit keeps wider intermediates (x87) forms the
  // same keys as every other build.
  volatile double product = degrees * 1000000.0;
  const double scaled = product;
  // Truncation keeps every value above -2^31 - 1 and below 2^31 in range;
  // the test is written so that NaN fails it too.
  if (!(scaled > -2147483649.0 && scaled < 2147483648.0)) return false;
  microDegrees = static_cast<int32_t>(scaled);
  return true;
}

bool CsrdFilter::Accept(Query::QueryDataReader& data, uint32_t nameId) {
  try {
    // Exact comparison: a road whose name merely contains the value is
    // another road; so is one that differs in letter case, unless both are
    // compared in the index's form.
    if (indexGenerator != nullptr) {
      Query::Internal::Keyword k;
      if (indexValue.empty() || indexGenerator->Generate(data, nameId, k, false) != 0 ||
          indexValue.compare(0, std::u16string::npos, k.text, k.length) != 0)
        return false;
    } else {
      std::string text;
      if (!data.ReadAttributeString(nameId, attrKey.c_str(), text) || text != value) return false;
    }
    double lon = 0.0, lat = 0.0;
    if (!data.FeaturePosition(nameId, lon, lat)) return false;
    std::string group;
    if (!data.ReadAttributeString(nameId, groupKey.c_str(), group)) return false;
    int32_t x = 0, y = 0;
    if (!ToMicroDegrees(lon, x) || !ToMicroDegrees(lat, y)) return false;
    return seen.emplace(x, y, std::move(group)).second;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace Velnar
