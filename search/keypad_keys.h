// The keys of a keypad keyword as the index holds them. Pinyin, full pinyin
// and English index keys are upper-case Latin letters, so a keyword typed
// in lower case for those input methods is taken as its upper-case letters
// in area, road and point-of-interest searches. Chinese-character and
// telephone keys, and every other search, are taken as typed.
#ifndef VN_SEARCH_KEYPAD_KEYS_H_
#define VN_SEARCH_KEYPAD_KEYS_H_

#include <cstddef>

namespace Velnar {

class KeypadKeys {
 public:
  // Longest keyword copied; a longer one is passed on as it is (the engine
  // refuses it).
  static constexpr size_t kMaxUnits = 128;

  // `keyword` (NUL-terminated or null) is borrowed until the last use of
  // text(); `type` is the search type, `inputMethod` the setting's.
  KeypadKeys(const char16_t* keyword, int type, int inputMethod);
  KeypadKeys(const KeypadKeys&) = delete;
  KeypadKeys& operator=(const KeypadKeys&) = delete;

  // The keyword to search for: the folded copy, or `keyword` itself when
  // nothing is folded.
  const char16_t* text() const { return text_; }

 private:
  const char16_t* text_;
  char16_t folded_[kMaxUnits + 1];
};

}  // namespace Velnar

#endif  // VN_SEARCH_KEYPAD_KEYS_H_
