#include "bench/typed_texts.h"

#include <vector>

#include "platform/code_page.h"

namespace vnbench {

std::u16string Utf16(const std::string& utf8) {
  std::vector<char16_t> w(utf8.size() + 1);
  if (!MbyteToWchar(65001, utf8.c_str(), w.data(), static_cast<unsigned>(2 * w.size())))
    return u"";
  return std::u16string(w.data());
}

std::string Utf8(const std::u16string& text) {
  std::vector<char> b(3 * text.size() + 4);
  if (!WcharToMbyte(65001, text.c_str(), b.data(), static_cast<unsigned>(b.size()))) return "";
  return std::string(b.data());
}

}  // namespace vnbench
