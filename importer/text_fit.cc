/*
 * Tests a text by converting it from UTF-8 to UTF-16 and on to the code page, discarding the
 * bytes.
 */
#include "importer/text_fit.h"

#include <vector>

#include "platform/code_page.h"

namespace Importer {

bool FitsMapData(const std::string& utf8, uint32_t codePage) {
  if (utf8.empty()) return true;
  // UTF-8 never has fewer bytes than the text has UTF-16 units; one more for the terminator.
  std::vector<char16_t> units(utf8.size() + 1);
  if (!MbyteToWchar(65001, utf8.c_str(), units.data(), static_cast<unsigned>(2 * units.size()))) {
    return false;
  }
  char bytes[kMaxTextBytes + 1];
  return WcharToMbyte(codePage, units.data(), bytes, sizeof bytes);
}

}  // namespace Importer
