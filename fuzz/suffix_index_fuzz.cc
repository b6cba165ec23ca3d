// The suffix index file (IndexFile::kPinyinSuffixIndex): the generator texts of
// its header, opening it with the fixture's area data, SelectArea over the
// first areas and searches of several keywords (whole and split into words),
// the names regenerated from the fixture's map data. Input: the file.
#include <cstdint>
#include <string>

#include "fuzz/fixture_source.h"
#include "sfx/index_search.h"
#include "sfx/suffix_index_reader.h"

namespace {

const char16_t* const kKeywords[] = {u"",    u"C",        u"CAJ",          u"B",
                                     u"010", u"CHANG AN", u"\u957f\u5b89", u"ZZZZZZZZ"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace Query::Internal;
  static const std::string path =
      vnfuzz::PathIn(vnfuzz::ScratchDir(), Query::IndexFile::kPinyinSuffixIndex);
  static const std::string area =
      vnfuzz::PathIn(vnfuzz::FixtureIndex(), Query::IndexFile::kAreaData);
  Query::QueryDataReader& source = vnfuzz::FixtureSource();
  if (!vnfuzz::WriteFileAtomically(path, data, size)) return 0;
  SuffixIndexGeneratorTexts texts;
  ReadSuffixIndexGeneratorTexts(path.c_str(), texts);

  SuffixIndexReader reader;
  if (reader.Open(path.c_str(), area.c_str()).ok()) {
    for (int32_t a = -2; a < 12; ++a) {
      if (!reader.SelectArea(a)) continue;
      for (uint32_t s = 0; s < reader.SectionCount(); ++s) {
        SuffixIndexReader::IndexData* section = reader.Section(s);
        const uint32_t n = section->Count();
        Query::Internal::Base::SuffixEntry entries[4];
        section->Read(0, n < 4 ? n : 4, entries);
        if (n > 4) section->Read(n - 4, 4, entries);
        const uint8_t key[] = {0, 'C', 0, 'A', 0, 'J'};
        uint32_t length = sizeof key, begin = 0, end = 0;
        // begin and end are compared as signed numbers (sfx/suffix_index_reader.h).
        if (section->PrefixRange(key, length, begin, end) &&
            (static_cast<int32_t>(begin) > static_cast<int32_t>(end) || end > n))
          __builtin_trap();
      }
    }
  }

  IndexSearch query;
  if (!query.Open(path.c_str(), &source, area.c_str()).ok()) return 0;
  Query::Internal::Base::IdArray ids;
  for (int32_t a : {0, 1, 3}) {
    query.area = a;
    query.category = -1;
    query.rangesValid = false;
    for (const char16_t* k : kKeywords) {
      const std::u16string w(k);
      query.keywordLength = static_cast<uint32_t>(w.size());
      std::copy(w.begin(), w.end(), query.keyword);
      for (bool split : {false, true}) {
        query.splitWords = split;
        query.DoQuery(ids, 64);
      }
    }
  }
  return 0;
}
