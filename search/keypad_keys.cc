#include "search/keypad_keys.h"

#include "velnar/vnsearch.h"

namespace Velnar {
namespace {

bool FoldsCase(int type, int inputMethod) {
  const bool latinKeys = inputMethod == 1 || inputMethod == 2 || inputMethod == 3;
  const bool namedSearch = type == VN_SEARCH_ADA || type == VN_SEARCH_ROAD || type == VN_SEARCH_POI;
  return latinKeys && namedSearch;
}

}  // namespace

KeypadKeys::KeypadKeys(const char16_t* keyword, int type, int inputMethod) : text_(keyword) {
  folded_[0] = 0;
  if (keyword == nullptr || !FoldsCase(type, inputMethod)) return;
  size_t n = 0;
  bool lower = false;
  while (n <= kMaxUnits && keyword[n] != 0) {
    lower = lower || (keyword[n] >= u'a' && keyword[n] <= u'z');
    ++n;
  }
  if (n > kMaxUnits || !lower) return;
  for (size_t i = 0; i < n; ++i) {
    const char16_t c = keyword[i];
    folded_[i] = c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
  }
  folded_[n] = 0;
  text_ = folded_;
}

}  // namespace Velnar
