// The pad file (IndexFile::kPinyinPad): opening it beside the fixture's pinyin
// index, LookupPad for several areas, categories and keywords, and the next
// characters of a keypad step (pad first, suffix query when the pad cannot
// answer). Input: the file.
#include <cstdint>
#include <string>

#include "fuzz/fixture_source.h"
#include "kpad/keypad_search.h"

namespace {

const char16_t* const kKeywords[] = {u"", u"C", u"CA", u"CAJ", u"B", u"Z", u"0", u"\u957f"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace Query::Internal;
  static const std::string path =
      vnfuzz::PathIn(vnfuzz::ScratchDir(), Query::IndexFile::kPinyinPad);
  static const std::string index =
      vnfuzz::PathIn(vnfuzz::FixtureIndex(), Query::IndexFile::kPinyinSuffixIndex);
  static const std::string area =
      vnfuzz::PathIn(vnfuzz::FixtureIndex(), Query::IndexFile::kAreaData);
  Query::QueryDataReader& source = vnfuzz::FixtureSource();
  if (!vnfuzz::WriteFileAtomically(path, data, size)) return 0;
  KeypadSearch query;
  if (!query.Open(path.c_str(), index.c_str(), &source, area.c_str()).ok()) return 0;
  for (int32_t a : {-1, 0, 1, 2, 5, 1000}) {
    for (int32_t c : {-1, 0, 1, 7, 255}) {
      for (const char16_t* k : kKeywords) {
        const std::u16string w(k);
        query.LookupPad(a, c, w.data(), static_cast<uint32_t>(w.size()));
      }
    }
  }
  query.area = 0;
  query.category = -1;
  query.rangesValid = false;
  for (const char16_t* k : kKeywords) {
    const std::u16string w(k);
    query.SetKeyword(w.data(), static_cast<uint32_t>(w.size()));
    query.dirty = true;
    query.ComputeNext();
    if (query.nextCount > KeypadSearch::kMaxNextChars || query.nextChars[query.nextCount] != 0)
      __builtin_trap();
  }
  return 0;
}
