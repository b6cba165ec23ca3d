/*
 * Filters category codes by a case-sensitive strcmp scan over a short fixed list, so "p901" and
 * "P9010" both pass as allowed.
 */
#include "mapdata/poi_code_allowed.h"

#include <cstring>

namespace Query {

namespace {

const char* const kExcludedCodes[] = {"P901", "P920", "P922", "P902",
                                      "P903", "P904", "P500", "P999"};

}  // namespace

bool PoiCodeAllowed(const char* code) {
  if (code == nullptr) return true;
  for (const char* excluded : kExcludedCodes) {
    if (std::strcmp(code, excluded) == 0) return false;
  }
  return true;
}

}  // namespace Query
