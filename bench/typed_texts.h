// What a user types for a name: pinyin initials, folded Latin letters,
// telephone digits. Written out here, apart from the keyword generators,
// so that the benchmark keywords come from the source text alone.
#ifndef VN_BENCH_TYPED_TEXTS_H_
#define VN_BENCH_TYPED_TEXTS_H_

#include <string>

namespace vnbench {

std::u16string Utf16(const std::string& utf8);
std::string Utf8(const std::u16string& text);
// "DongHuaMenJie" -> "DHMJ".
std::u16string Initials(const std::string& pinyin);
// Upper-case ASCII letters and digits, accents dropped, words one space apart.
std::u16string LatinFold(const std::u16string& name);
// The digits of the first of a list of numbers ("010-41035216;..." -> "01041035216").
std::u16string TelephoneDigits(const std::string& tel);

}  // namespace vnbench

#endif  // VN_BENCH_TYPED_TEXTS_H_
