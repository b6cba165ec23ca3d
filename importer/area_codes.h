// The areas of an import from its boundary relations: which are kept,
// their levels and their codes (docs/importing-osm.md, "The rules").
#ifndef VN_IMPORTER_AREA_CODES_H_
#define VN_IMPORTER_AREA_CODES_H_

#include <cstdint>
#include <string>
#include <vector>

#include "importer/area_geometry.h"
#include "importer/area_locator.h"
#include "importer/import_config.h"

namespace Importer {

// A boundary relation's area as assembled, before its level and code.
struct BoundaryCandidate {
  int64_t relationId = 0;
  std::string name;
  std::string english;
  std::string adminLevel;  // empty: no admin_level tag
  std::string codeTag;     // the first code tag's value, empty: none
  MultiPolygon shape;
};

// "relation 31 (Nord)": an object of the file for a note.
std::string Describe(const char* kind, int64_t id, const std::string& name);

// The areas of the boundaries whose admin_level the configuration maps,
// by relation id, with their codes: a code tag's where it is a whole number
// of 1 to 2147483647 not taken by a relation of a smaller id, else
// kDerivedCodeBase + the relation id. What is left out gets a note.
std::vector<ImportedArea> AreasOfBoundaries(std::vector<BoundaryCandidate> boundaries,
                                            const ImportConfig& config,
                                            std::vector<std::string>& notes);

}  // namespace Importer

#endif  // VN_IMPORTER_AREA_CODES_H_
