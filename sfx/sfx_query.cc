/*
 * Answers a keyword query over a suffix index with the ids of matching names. Opening picks the
 * generator named in the index header, because name texts are regenerated on demand instead of
 * being stored. A query fetches the id ranges of the area and category, selects the area's
 * sections, turns the keyword into terms and searches section after section until the limit is
 * filled. The id ranges are kept between queries, and the filter is owned here.
 */
#include "sfx/sfx_query.h"

#include <algorithm>
#include <new>

namespace Query {
namespace Internal {
namespace {

using Base::IdArray;
using Base::SuffixQuery;
using Base::SuffixQueryEx;

// Regenerates name texts through the index's generator.
class GeneratedNames : public SuffixQuery::NameData {
 public:
  GeneratedNames(QueryDataReader* source, KeywordGenerator* generator)
      : source_(source), generator_(generator) {}
  uint32_t Count() override {
    const int32_t n = source_->FeatureCount();
    return n > 0 ? static_cast<uint32_t>(n) : 0;
  }
  // A failed generation, a null buffer or one too small gives -1; no text is cut to fit the
  // buffer.
  int Read(uint32_t nameId, uint8_t* buffer, uint32_t capacity) override {
    Keyword k;
    if (generator_->Generate(*source_, nameId, k, false) != 0) return -1;
    const uint32_t n = std::min(k.length, kKeywordCapacity);
    if (buffer == nullptr || capacity < 2 * n) return -1;
    for (uint32_t i = 0; i < n; ++i) {
      // High byte first makes a plain byte comparison follow unit order: 0x0141 is stored as 01 41
      // and sorts before 0x0200.
      buffer[2 * i] = static_cast<uint8_t>(k.text[i] >> 8);
      buffer[2 * i + 1] = static_cast<uint8_t>(k.text[i] & 0xFF);
    }
    return static_cast<int>(2 * n);
  }

 private:
  QueryDataReader* source_;
  KeywordGenerator* generator_;
};

constexpr char16_t kSpace = 32;
// Segment growth: the k-th extra character needs the longer prefix to occur
// at least kMinCount[k] times and keep kRatio[k] of the shorter's count.
constexpr uint32_t kMinCount[4] = {0, 200, 250, 300};
constexpr double kRatio[4] = {0.0, 0.65, 0.9, 0.95};
// Both tables above are indexed up to this bound, so raising it needs a further entry in each.
constexpr uint32_t kMaxSegmentChars = 4;

}  // namespace

SfxQuery::SfxQuery() = default;

SfxQuery::~SfxQuery() { Close(); }

// Deletes the filter as well. Open() starts with this call, so a filter has to be set after
// opening.
void SfxQuery::Close() {
  dataSource = nullptr;
  generator = nullptr;
  reader.Close();
  delete filter;
  filter = nullptr;
  ranges.Clear();
  rangesValid = false;
}

void SfxQuery::SetFilter(Filter* f) {
  // Setting the filter already held must not delete it.
  if (f == filter) return;
  delete filter;
  filter = f;
}

bool SfxQuery::Open(const char* indexPath, QueryDataReader* source, const char* areaDataPath) {
  Close();
  dataSource = source;
  SuffixIndexGeneratorTexts texts;
  // When the texts cannot be read, generator stays null from Close() and the check below fails the
  // opening.
  if (ReadSuffixIndexGeneratorTexts(indexPath, texts))
    generator = FindGenerator(texts.generatorName, texts.attributeNames, texts.generatorParameter);
  if (dataSource == nullptr || generator == nullptr || !reader.Open(indexPath, areaDataPath)) {
    Close();
    return false;
  }
  return true;
}

void SfxQuery::SplitSegments(const uint8_t* word, uint32_t n, SuffixQueryEx::IndexData& section,
                             std::vector<SuffixQueryEx::Term>& segments) {
  uint32_t counts[kMaxSegmentChars + 1] = {0};
  const uint8_t* p = word;
  uint32_t remaining = n;
  while (remaining > 0) {
    uint32_t k = 0;
    while (k < remaining && k < kMaxSegmentChars) {
      uint32_t length = 2 * (k + 1), b = 0, e = 0;
      // PrefixRange overwrites length with the bytes it matched. A smaller value means the range
      // belongs to a shorter prefix; a section without a directory reports 0, which gives
      // one-character segments.
      if (!section.PrefixRange(p, length, b, e) || length < 2 * (k + 1)) break;
      const uint32_t c = e - b;
      // With 400 entries for one character, the second needs at least 200 and 0.65 * 400 = 260, so
      // 250 ends the segment. For the first character both bounds are 0.
      if (c < kMinCount[k] || static_cast<double>(c) < kRatio[k] * counts[k]) break;
      counts[k + 1] = c;
      ++k;
    }
    // A character the directory lacks still becomes a segment; otherwise the loop would never
    // advance.
    if (k == 0) k = 1;
    segments.push_back({p, 2 * k});
    p += 2 * k;
    remaining -= k;
  }
}

bool SfxQuery::DoQuery(IdArray& out, uint32_t limit) {
  out.clear();
  if (dataSource == nullptr || generator == nullptr) return false;
  // An area that was not found (-1) or is ambiguous (-2) has no names: the
  // empty keyword's shortcut below must not list the whole map for it.
  if (area < 0) return false;
  // Kept ranges are reused without comparing area or category, so changing either requires
  // rangesValid to be cleared.
  if (!rangesValid) {
    if (!dataSource->FeatureRanges(area, category, ranges)) return false;
  }
  rangesValid = true;
  if (filter != nullptr) filter->BeginRun();

  const uint32_t length = std::min<uint32_t>(keywordLength, kKeywordUnits - 1);
  try {
    if (length == 0 && reader.listFlag) {
      // An empty keyword lists the allowed ids without reading the index.
      for (uint32_t r = 0; r < ranges.count() && out.size() < limit; ++r) {
        for (int64_t id = ranges[r].start; id < ranges[r].end && out.size() < limit; ++id)
          if (id >= 0) out.push_back(static_cast<uint32_t>(id));
      }
      return true;
    }
    if (!reader.SelectArea(area)) return false;

    // The keyword as bytes, high byte first.
    uint8_t bytes[2 * kKeywordUnits];
    for (uint32_t i = 0; i < length; ++i) {
      bytes[2 * i] = static_cast<uint8_t>(keyword[i] >> 8);
      bytes[2 * i + 1] = static_cast<uint8_t>(keyword[i] & 0xFF);
    }
    GeneratedNames names(dataSource, generator);
    SuffixQuery::FilterContext filterContext{&ranges, filter};
    std::vector<SuffixQueryEx::Term> terms;
    IdArray found;
    for (uint32_t s = 0; s < reader.SectionCount(); ++s) {
      SfxidxFileReader::IndexData* section = reader.Section(s);
      terms.clear();
      if (splitWords) {
        for (uint32_t i = 0; i < length;) {
          if (keyword[i] == kSpace) {
            ++i;
            continue;
          }
          uint32_t j = i;
          while (j < length && keyword[j] != kSpace) ++j;
          // Repeated for each section, since the split depends on that section's counts. Terms
          // point into bytes and own nothing.
          SplitSegments(bytes + 2 * i, j - i, *section, terms);
          i = j;
        }
      } else if (length > 0) {
        terms.push_back({bytes, 2 * length});
      }
      SuffixQueryEx::SearchContextEx context{&names, section};
      // With a limit of 10 and 7 ids gathered, the next section is asked for 3.
      const uint32_t rest = out.size() < limit ? limit - static_cast<uint32_t>(out.size()) : 0;
      if (!SuffixQueryEx::SearchTerms(terms, context, filterContext, found, rest)) return false;
      out.insert(out.end(), found.begin(), found.end());
    }
    // Sections were appended in turn with the limit already applied, so this orders the ids but
    // does not choose the smallest overall.
    std::sort(out.begin(), out.end());
  } catch (const std::bad_alloc&) {
    out.clear();
    return false;
  }
  return true;
}

}  // namespace Internal
}  // namespace Query
