// Whether a text can be an attribute of the map data: written in its code
// page, in at most 255 bytes (docs/source-format.md, "Checks after
// reading"). The builder leaves out a whole record for one text that does
// not fit; the importer drops such an attribute and keeps the feature.
#ifndef VN_IMPORTER_TEXT_FIT_H_
#define VN_IMPORTER_TEXT_FIT_H_

#include <cstdint>
#include <string>

namespace Importer {

constexpr size_t kMaxTextBytes = 255;

bool FitsMapData(const std::string& utf8, uint32_t codePage);

}  // namespace Importer

#endif  // VN_IMPORTER_TEXT_FIT_H_
