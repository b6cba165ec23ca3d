// The optional files beside the fixture's Chinese-character index, past
// the check that they were written for it: the fuzzed file gets the index's
// size and stamp in its header, so that the readers parse the rest.
// Input: one byte choosing the file (0 name texts, 1 character postings,
// 2 page minima, 3 term followers, 4 area term followers, 5 range keys, of
// the pinyin index: the Chinese-character one has none), then the file.
// Each is opened as the search opens it and read as a search reads it:
// every name's text; the postings of several keywords; every section's
// minima tree and walks of a page over it, of every name and of the first
// ones (by their columns); the answers of several keywords over every
// span, over the first span and (area term followers) in every area's
// part; the lookups of keywords of every length in every section, each
// range and run read.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fixture_source.h"
#include "mapdata/data_reader.h"
#include "mapdata/feature_range_list.h"
#include "sfx/area_term_next_file.h"
#include "sfx/area_term_next_format.h"
#include "sfx/char_postings.h"
#include "sfx/char_postings_format.h"
#include "sfx/name_texts.h"
#include "sfx/name_texts_format.h"
#include "sfx/page_minima.h"
#include "sfx/page_minima_format.h"
#include "sfx/page_walk.h"
#include "sfx/range_keys.h"
#include "sfx/range_keys_format.h"
#include "sfx/suffix_index_reader.h"
#include "sfx/suffix_index_stamp.h"
#include "sfx/term_next_file.h"
#include "sfx/term_next_format.h"

namespace {

using namespace Query::Internal;

// Every optional file records the index's size at 8 and stamp at 16.
static_assert(NameTextsFormat::kSuffixIndexSizeOffset == 8 &&
                  CharPostingsFormat::kSuffixIndexSizeOffset == 8 &&
                  PageMinimaFormat::kSuffixIndexSizeOffset == 8 &&
                  TermNextFormat::kSuffixIndexSizeOffset == 8 &&
                  AreaTermNextFormat::kSuffixIndexSizeOffset == 8 &&
                  RangeKeysFormat::kSectionCountOffset == 24,
              "the size the target writes");
static_assert(NameTextsFormat::kSuffixIndexStampOffset == 16 &&
                  CharPostingsFormat::kSuffixIndexStampOffset == 16 &&
                  PageMinimaFormat::kSuffixIndexStampOffset == 16 &&
                  TermNextFormat::kSuffixIndexStampOffset == 16 &&
                  AreaTermNextFormat::kSuffixIndexStampOffset == 16,
              "the stamp the target writes");

// Every name offered: the walk's keys are only bounds, so a fuzzed tree
// may order a page wrongly, but never make it read outside the index.
Query::Internal::FeatureRangeList Everything() {
  Query::Internal::FeatureRangeList list;
  const Query::Internal::FeatureRange all{0, 1 << 24};
  list.AssignRanges(&all, 1);
  return list;
}

void Put64(std::string& file, uint32_t at, uint64_t v) {
  for (int i = 0; i < 8; ++i) file[at + i] = static_cast<char>(v >> (8 * i));
}

void ReadTexts(const std::string& path, Query::Utility::FileDataReader& index, int64_t names) {
  NameTexts texts;
  if (!texts.Open(path.c_str(), index, names).ok()) return;
  uint8_t buffer[2 * 257];
  for (int64_t id = 0; id < names + 2; ++id)
    texts.Read(static_cast<uint32_t>(id), buffer, sizeof buffer);
}

void ReadPostings(const std::string& path, Query::Utility::FileDataReader& index, int64_t names) {
  CharPostings postings;
  if (!postings.Open(path.c_str(), index, names).ok()) return;
  const FeatureRangeList all = Everything();
  const std::vector<std::vector<std::u16string>> keywords = {
      {u"\u4e1c"}, {u"\u4e1c", u"\u6765"}, {u"\u996d\u5e84"}, {u"A", u"\uffff"}, {u"\u8def"}};
  Base::IdArray ids;
  for (const auto& terms : keywords) {
    uint32_t rarest = 0;
    postings.RarestFirst(terms, rarest);
    postings.Collect(terms, all, 64, ids, &rarest);
  }
}

// The keywords a keystroke asks the file for (held by the seed's file and
// not, of 1 to 9 units: one past the most it holds) over the spans of every
// name, of the fixture's first column, of its next two and of names that
// end inside a span. It stops on an answer past the cap or the limit.
void AskTermNext(TermNextFile& file) {
  const Query::Internal::FeatureRange bounds[][1] = {{{0, 1 << 24}}, {{0, 5}}, {{5, 14}}, {{0, 7}}};
  const std::u16string keywords[] = {u"\u4e1c",
                                     u"\u8def",
                                     u"\u957f\u5b89",
                                     u"\u957f\u5b89\u8857",
                                     u"\u957f\u8857",
                                     u"\u996d\u5e84",
                                     u"\u4e00\u4e8c\u4e09\u56db\u4e94\u516d\u4e03\u516b",
                                     u"\u4e00\u4e8c\u4e09\u56db\u4e94\u516d\u4e03\u516b\u4e5d",
                                     u"A"};
  std::vector<uint32_t> spans;
  std::vector<char16_t> followers;
  for (const auto& b : bounds) {
    FeatureRangeList ranges;
    ranges.AssignRanges(b, 1);
    if (!file.SpansOf(ranges, spans)) continue;
    for (const std::u16string& k : keywords) {
      bool held = false;
      uint32_t count = 0;
      const bool read = file.Answer(k.data(), static_cast<uint32_t>(k.size()), spans, 256, 4095,
                                    held, count, followers);
      // An answer keeps to the cap and the limit asked for.
      if (read && held && (count > 4095 || followers.size() > 256)) __builtin_trap();
    }
  }
}

void ReadTermNext(const std::string& path, Query::Utility::FileDataReader& index, int64_t names) {
  TermNextFile file;
  if (file.Open(path.c_str(), index, names).ok()) AskTermNext(file);
}

// Every area's part of the file that opens (the fixture's areas, and a
// few past them), each asked as above.
void ReadAreaTermNext(const std::string& path, Query::Utility::FileDataReader& index,
                      int64_t names) {
  AreaTermNextFile file;
  if (!file.Open(path.c_str(), index, names).ok()) return;
  for (uint32_t area = 0; area < 64; ++area)
    if (TermNextFile* part = file.Section(area)) AskTermNext(*part);
}

void WalkMinima(const std::string& path, Query::Utility::FileDataReader& file,
                SuffixIndexReader& reader) {
  PageMinima minima;
  if (!minima.Open(path.c_str(), file, static_cast<uint32_t>(reader.sectionCount)).ok()) return;
  minima.HoldsRanksOf("", 0, 0);
  const FeatureRangeList all = Everything();
  const Base::SectionSearch::FilterContext filter{&all, nullptr};
  FeatureRangeList few;
  const Query::Internal::FeatureRange first{0, 64};
  few.AssignRanges(&first, 1);
  const Base::SectionSearch::FilterContext someFilter{&few, nullptr};
  for (int32_t a = 0; a < reader.sectionCount && a < 16; ++a) {
    if (!reader.SelectArea(a)) continue;
    for (uint32_t s = 0; s < reader.SectionCount(); ++s) {
      SuffixIndexReader::IndexData* section = reader.Section(s);
      PageMinima::Tree tree;
      if (!minima.TreeOf(static_cast<uint32_t>(reader.SectionRecordNumber(s)), section->Count(),
                         tree))
        continue;
      uint64_t key = 0;
      for (uint32_t level = 1; level <= tree.levels; ++level) {
        minima.ReadKeys(tree, level, 0, 1, &key);
        minima.ReadKeys(tree, level, tree.keys[level] - 1, 1, &key);
      }
      const uint32_t n = section->Count();
      PageWalk walk(minima, nullptr, filter);
      if (!walk.AddRange(section, tree, n / 4, n / 3, n)) continue;
      ClassedNames names;
      walk.Take(50, 1u << 16, names);
      // A walk of the first names only, as a category's: the runs of the
      // columns it does not reach go by their other-column keys.
      AdmittedColumns columns;
      columns.Assign(minima.ColumnFirsts(), few);
      PageWalk byColumn(minima, nullptr, someFilter, &columns);
      if (!byColumn.AddRange(section, tree, 0, n / 3, n)) continue;
      ClassedNames some;
      byColumn.Take(50, 1u << 16, some);
    }
  }
}

// Keywords of 1 to 8 pinyin initials in every section: each lookup that
// answers a range is read back entry by entry, as the keypad then reads it.
void LookUpRangeKeys(const std::string& path, Query::Utility::FileDataReader& file,
                     SuffixIndexReader& reader) {
  RangeKeys keys;
  if (!keys.Open(path.c_str(), file, static_cast<uint32_t>(reader.sectionCount)).ok()) return;
  static const char* const kTyped[] = {"B", "BJ", "BJS", "BJSH", "CAJ", "ZGGCD", "XXXXXXXA", "Z9"};
  std::vector<RangeKeyRun> runs;
  for (int32_t a = 0; a < reader.sectionCount && a < 16; ++a) {
    if (!reader.SelectArea(a)) continue;
    for (uint32_t s = 0; s < reader.SectionCount(); ++s) {
      SuffixIndexReader::IndexData* section = reader.Section(s);
      for (const char* typed : kTyped) {
        uint8_t bytes[16];
        uint32_t n = 0;
        for (const char* c = typed; *c != 0; ++c) {
          bytes[n++] = 0;
          bytes[n++] = static_cast<uint8_t>(*c);
        }
        uint32_t length = n, begin = 0, end = 0;
        bool hasRuns = false;
        if (!keys.Lookup(static_cast<uint32_t>(reader.SectionRecordNumber(s)), section->Count(),
                         bytes, length, begin, end, runs, hasRuns))
          continue;
        Base::SuffixEntry entry;
        for (uint32_t i = begin; i < end && i < begin + 64; ++i) section->Read(i, 1, &entry);
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string hanzi =
      vnfuzz::PathIn(vnfuzz::FixtureIndex(), Query::IndexFile::kHanziSuffixIndex);
  static const std::string area =
      vnfuzz::PathIn(vnfuzz::FixtureIndex(), Query::IndexFile::kAreaData);
  static const std::string pinyin =
      vnfuzz::PathIn(vnfuzz::FixtureIndex(), Query::IndexFile::kPinyinSuffixIndex);
  static const Query::IndexFile kFiles[] = {
      Query::IndexFile::kHanziNameTexts,    Query::IndexFile::kHanziCharPostings,
      Query::IndexFile::kHanziPageMinima,   Query::IndexFile::kHanziTermNext,
      Query::IndexFile::kHanziAreaTermNext, Query::IndexFile::kPinyinRangeKeys};
  if (size < 1) return 0;
  const Query::IndexFile which = kFiles[data[0] % 6];
  const std::string& index = which == Query::IndexFile::kPinyinRangeKeys ? pinyin : hanzi;
  std::string file(reinterpret_cast<const char*>(data + 1), size - 1);
  uint64_t indexSize = 0, indexStamp = 0;
  if (!SuffixIndexStamp(index.c_str(), indexSize, indexStamp)) return 0;
  if (file.size() >= 24) {
    Put64(file, 8, indexSize);
    Put64(file, 16, indexStamp);
  }
  static const std::string path = vnfuzz::ScratchDir() + "/optional";
  if (!vnfuzz::WriteFileAtomically(path, file)) return 0;

  Query::Utility::FileDataReader opened;
  if (!opened.OpenThroughCache(index.c_str()).ok()) return 0;
  const int64_t names = vnfuzz::FixtureSource().FeatureCount();
  switch (which) {
    case Query::IndexFile::kHanziNameTexts:
      ReadTexts(path, opened, names);
      break;
    case Query::IndexFile::kHanziCharPostings:
      ReadPostings(path, opened, names);
      break;
    case Query::IndexFile::kHanziTermNext:
      ReadTermNext(path, opened, names);
      break;
    case Query::IndexFile::kHanziAreaTermNext:
      ReadAreaTermNext(path, opened, names);
      break;
    case Query::IndexFile::kPinyinRangeKeys: {
      SuffixIndexReader reader;
      if (reader.Open(index.c_str(), area.c_str()).ok()) LookUpRangeKeys(path, opened, reader);
      break;
    }
    default: {
      SuffixIndexReader reader;
      if (reader.Open(index.c_str(), area.c_str()).ok()) WalkMinima(path, opened, reader);
      break;
    }
  }
  return 0;
}
