// What a user types for a name: pinyin initials, folded Latin letters,
// telephone digits. Written out here, apart from the keyword generators,
// so that the benchmark keywords come from the source text alone.
#ifndef VN_BENCH_TYPED_TEXTS_H_
#define VN_BENCH_TYPED_TEXTS_H_

#include <string>

#include "tests/support/typed_text_rules.h"

namespace vnbench {

std::u16string Utf16(const std::string& utf8);
std::string Utf8(const std::u16string& text);
// The typing rules the tests use too.
using vntest::EnglishWords;
using vntest::Initials;
using vntest::LatinFold;
using vntest::TelephoneDigits;

}  // namespace vnbench

#endif  // VN_BENCH_TYPED_TEXTS_H_
