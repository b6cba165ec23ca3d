#include "sfx/index_search.h"

#include <algorithm>
#include <iterator>
#include <new>

#include "indexset/index_set_manifest.h"
#include "sfx/generated_names.h"
#include "sfx/ordered_terms_by_text.h"
#include "sfx/page_walk.h"
#include "sfx/term_next_format.h"

using VnBase::Status;

namespace Query {
namespace Internal {
namespace {

using Base::IdArray;
using Base::KeyedSectionSearch;
using Base::SectionSearch;

constexpr char16_t kSpace = 32;
// Segment growth: the k-th extra character needs the longer prefix to occur
// at least kMinCount[k] times and keep kRatio[k] of the shorter's count.
constexpr uint32_t kMinCount[4] = {0, 200, 250, 300};
constexpr double kRatio[4] = {0.0, 0.65, 0.9, 0.95};
constexpr uint32_t kMaxSegmentChars = 4;
// From this many matches on, their texts are read in stretches
// (NameTexts::ReadMany): one by one they would mostly miss the block cache.
constexpr size_t kTextsReadInStretches = 512;

// The path of the optional file of format `f` beside the suffix index at
// `indexPath` ("X_sfx.idx" -> "X_chr.idx"), empty when the index's name does
// not end as a suffix index's does.
std::string BesideIndex(const std::string& indexPath, FileFormat f) {
  static const std::string kIndexEnd = FormatEnding(FileFormat::kSuffixIndex);
  if (indexPath.size() <= kIndexEnd.size() ||
      indexPath.compare(indexPath.size() - kIndexEnd.size(), kIndexEnd.size(), kIndexEnd) != 0)
    return std::string();
  return indexPath.substr(0, indexPath.size() - kIndexEnd.size()) + FormatEnding(f);
}

}  // namespace

IndexSearch::IndexSearch() = default;

IndexSearch::~IndexSearch() { Close(); }

void IndexSearch::Close() {
  dataSource = nullptr;
  generator = nullptr;
  reader.Close();
  delete filter;
  filter = nullptr;
  ranges.Clear();
  rangesValid = false;
  counted = Counted{};
  previousMatches = PostingsMatches{};
  postings.Close();
  postingsTried = false;
  storedTexts.Close();
  storedTextsTried = false;
  minima.Close();
  minimaTried = false;
  termNext.Close();
  termNextTried = false;
  areaNext.Close();
  areaNextTried = false;
  openedIndexPath.clear();
}

void IndexSearch::SetFilter(Filter* f) {
  if (f == filter) return;
  delete filter;
  filter = f;
}

Status IndexSearch::Open(const char* indexPath, AttributeSource* source, const char* areaDataPath) {
  Close();
  dataSource = source;
  SuffixIndexGeneratorTexts texts;
  if (ReadSuffixIndexGeneratorTexts(indexPath, texts))
    generator = FindGenerator(texts.generatorName, texts.attributeNames, texts.generatorParameter);
  Status status;
  if (dataSource == nullptr) {
    status = Status::InvalidArgument("no attribute source").In(indexPath ? indexPath : "");
  } else {
    // Opened even without a generator: a file that cannot be read says so.
    status = reader.Open(indexPath, areaDataPath);
    if (status.ok() && generator == nullptr) {
      status = Status::Unsupported("names a keyword generator this library does not have")
                   .In(indexPath)
                   .At(SuffixIndexFormat::kGeneratorNameOffset);
    }
  }
  if (!status.ok()) {
    Close();
    return status;
  }
  openedIndexPath = indexPath;
  return status;
}

CharPostings* IndexSearch::PostingsForCount() {
  if (filter != nullptr || reader.SectionCount() != 1) return nullptr;
  if (!postingsTried) {
    postingsTried = true;
    const std::string path = BesideIndex(openedIndexPath, FileFormat::kCharPostings);
    if (!path.empty()) {
      // Absent or refused: not used. A data source that cannot say how
      // many names it has takes none.
      const int64_t names = dataSource != nullptr ? dataSource->FeatureCount() : -1;
      if (names >= 0) postings.Open(path.c_str(), reader.File(), names);
    }
  }
  return postings.IsOpen() ? &postings : nullptr;
}

NameTexts* IndexSearch::StoredTexts() {
  if (!storedTextsTried && dataSource != nullptr) {
    storedTextsTried = true;
    const int64_t names = dataSource->FeatureCount();
    if (names >= 0) storedTexts.Open(NameTextsPath(openedIndexPath).c_str(), reader.File(), names);
  }
  return storedTexts.IsOpen() ? &storedTexts : nullptr;
}

void IndexSearch::SplitSegments(const uint8_t* word, uint32_t n,
                                KeyedSectionSearch::IndexData& section,
                                std::vector<KeyedSectionSearch::Term>& segments) {
  uint32_t counts[kMaxSegmentChars + 1] = {0};
  const uint8_t* p = word;
  uint32_t remaining = n;
  while (remaining > 0) {
    uint32_t k = 0;
    while (k < remaining && k < kMaxSegmentChars) {
      uint32_t length = 2 * (k + 1), b = 0, e = 0;
      if (!section.PrefixRange(p, length, b, e) || length < 2 * (k + 1)) break;
      const uint32_t c = e - b;
      if (c < kMinCount[k] || static_cast<double>(c) < kRatio[k] * counts[k]) break;
      counts[k + 1] = c;
      ++k;
    }
    if (k == 0) k = 1;
    segments.push_back({p, 2 * k});
    p += 2 * k;
    remaining -= k;
  }
}

void IndexSearch::KeywordInIndexForm() {
  if (generator != nullptr)
    generator->TypedInIndexForm(keyword, std::min<uint32_t>(keywordLength, kKeywordUnits - 1));
}

bool IndexSearch::BeginSearch() {
  if (dataSource == nullptr || generator == nullptr) return false;
  KeywordInIndexForm();
  // An area that was not found (-1) or is ambiguous (-2) has no names: the
  // empty keyword's shortcut must not list the whole map for it.
  if (area < 0) return false;
  if (!rangesValid) {
    counted.valid = false;  // found under other ranges
    previousMatches.valid = false;
    if (!dataSource->FeatureRanges(area, category, ranges)) return false;
  }
  rangesValid = true;
  if (filter != nullptr) filter->BeginRun();
  return true;
}

uint32_t IndexSearch::KeywordBytes(uint8_t* bytes) const {
  const uint32_t length = std::min<uint32_t>(keywordLength, kKeywordUnits - 1);
  for (uint32_t i = 0; i < length; ++i) {
    bytes[2 * i] = static_cast<uint8_t>(keyword[i] >> 8);
    bytes[2 * i + 1] = static_cast<uint8_t>(keyword[i] & 0xFF);
  }
  return length;
}

void IndexSearch::BuildTerms(const uint8_t* bytes, uint32_t length,
                             KeyedSectionSearch::IndexData& section,
                             std::vector<KeyedSectionSearch::Term>& terms) const {
  terms.clear();
  if (!splitWords) {
    if (length > 0) terms.push_back({bytes, 2 * length});
    return;
  }
  for (uint32_t i = 0; i < length;) {
    if (keyword[i] == kSpace) {
      ++i;
      continue;
    }
    uint32_t j = i;
    while (j < length && keyword[j] != kSpace) ++j;
    SplitSegments(bytes + 2 * i, j - i, section, terms);
    i = j;
  }
}

template <typename Visit>
bool IndexSearch::ForEachSection(Visit visit) {
  if (!reader.SelectArea(area)) return false;
  uint8_t bytes[2 * kKeywordUnits];
  const uint32_t length = KeywordBytes(bytes);
  GeneratedNames names(dataSource, generator, nullptr, StoredTexts());
  SectionSearch::FilterContext filterContext{&ranges, filter};
  std::vector<KeyedSectionSearch::Term> terms;
  for (uint32_t s = 0; s < reader.SectionCount(); ++s) {
    SuffixIndexReader::IndexData* section = reader.Section(s);
    BuildTerms(bytes, length, *section, terms);
    KeyedSectionSearch::SearchContextEx context{&names, section};
    if (!visit(terms, context, filterContext)) return false;
  }
  return true;
}

bool IndexSearch::CountedIsCurrent() const {
  return counted.valid && rangesValid && filter == nullptr && counted.area == area &&
         counted.category == category && counted.splitWords == splitWords &&
         counted.keywordLength == keywordLength &&
         std::equal(keyword, keyword + std::min<uint32_t>(keywordLength, kKeywordUnits),
                    counted.keyword);
}

bool IndexSearch::DoQuery(IdArray& out, uint32_t limit) {
  out.clear();
  if (!BeginSearch()) return false;
  const bool reuse = CountedIsCurrent();
  try {
    if (keywordLength == 0 && reader.listFlag) {
      // An empty keyword lists the allowed ids without reading the index.
      for (uint32_t r = 0; r < ranges.count() && out.size() < limit; ++r) {
        for (int64_t id = ranges[r].start; id < ranges[r].end && out.size() < limit; ++id)
          if (id >= 0) out.push_back(static_cast<uint32_t>(id));
      }
      return true;
    }
    IdArray found;
    size_t s = 0;
    const bool ok = ForEachSection([&](const std::vector<KeyedSectionSearch::Term>& terms,
                                       KeyedSectionSearch::SearchContextEx& context,
                                       const SectionSearch::FilterContext& filterContext) {
      const uint32_t rest = out.size() < limit ? limit - static_cast<uint32_t>(out.size()) : 0;
      const size_t section = s++;
      if (reuse && section < counted.sections.size()) {
        const CountedSection& kept = counted.sections[section];
        // The section's smallest matching ids, all of them (fewer than
        // the cap) or at least `rest`: the first `rest` are the search's.
        if (kept.smallest && (kept.ids.size() < counted.cap || rest <= kept.ids.size())) {
          out.insert(out.end(), kept.ids.begin(),
                     kept.ids.begin() + std::min<size_t>(rest, kept.ids.size()));
          return true;
        }
        if (kept.batched && rest <= counted.cap &&
            KeyedSectionSearch::AnswerFromBatches(kept.batches, kept.allBatches, rest, found)) {
          out.insert(out.end(), found.begin(), found.end());
          return true;
        }
      }
      if (!KeyedSectionSearch::SearchTerms(terms, context, filterContext, found, rest))
        return false;
      out.insert(out.end(), found.begin(), found.end());
      return true;
    });
    if (!ok) return false;
    std::sort(out.begin(), out.end());
  } catch (const std::bad_alloc&) {
    out.clear();
    return false;
  }
  return true;
}

PageMinima* IndexSearch::MinimaFor(NameRanks* ranks) {
  if (!minimaTried) {
    minimaTried = true;
    const std::string path = BesideIndex(openedIndexPath, FileFormat::kPageMinima);
    if (!path.empty() && reader.sectionCount > 0) {
      // Absent or refused: the ranges are read whole.
      minima.Open(path.c_str(), reader.File(), static_cast<uint32_t>(reader.sectionCount));
    }
  }
  const bool ranked = ranks != nullptr;
  const std::string name = ranked ? ranks->FileName() : std::string();
  const uint64_t size = ranked ? ranks->FileSize() : 0;
  // The rank file's content is stamped only for minima that name it: a
  // search without them reads nothing more.
  if (!minima.NamesRankFile(name, size) ||
      !minima.HoldsRanksOf(name, size, ranked ? ranks->FileStamp() : 0))
    return nullptr;
  return &minima;
}

bool IndexSearch::WalkMinima(const uint8_t* bytes, uint32_t length, uint32_t limit,
                             NameRanks* ranks) {
  PageMinima* m = MinimaFor(ranks);
  if (m == nullptr) return false;
  const SectionSearch::FilterContext admitted{&ranges, filter};
  // The columns the area and category reach: runs of the others are
  // passed over unopened (a failed assignment excludes nothing).
  AdmittedColumns columns;
  columns.Assign(m->ColumnFirsts(), ranges);
  PageWalk walk(*m, ranks, admitted, &columns);
  uint32_t s = 0;
  const bool added = ForEachSection([&](const std::vector<KeyedSectionSearch::Term>&,
                                        KeyedSectionSearch::SearchContextEx& context,
                                        const SectionSearch::FilterContext&) {
    const int32_t record = reader.SectionRecordNumber(s++);
    uint32_t begin = 0, whole = 0, end = 0;
    PageMinima::Tree tree;
    return record >= 0 && PageOrder::KeyRange(context, bytes, 2 * length, begin, whole, end) &&
           m->TreeOf(static_cast<uint32_t>(record), context.index->Count(), tree) &&
           walk.AddRange(context.index, tree, begin, whole, end);
  });
  if (!added) return false;
  return walk.Take(limit, kWalkPassLimit, pageNames) == PageWalk::Outcome::kDone;
}

bool IndexSearch::BestNames(IdArray& out, uint32_t limit, NameRanks* ranks) {
  out.clear();
  pageNames.Clear();
  if (!BeginSearch()) return false;
  if (limit == 0) return true;
  bool ok = true;
  try {
    {
      // An empty keyword is searched too (not listed from the ranges), so
      // that its page has the same classes with and without page minima.
      uint8_t bytes[2 * kKeywordUnits];
      const uint32_t length = KeywordBytes(bytes);
      // The keyword as a whole (kWhole, kStart, kInside): from the page
      // minima when they serve, else from every entry of its ranges.
      if (!WalkMinima(bytes, length, limit, ranks)) {
        pageNames.Clear();
        std::vector<uint32_t> inside;
        ok = ForEachSection([&](const std::vector<KeyedSectionSearch::Term>&,
                                KeyedSectionSearch::SearchContextEx& context,
                                const SectionSearch::FilterContext& filterContext) {
          return PageOrder::ClassifyRange(context, bytes, 2 * length, filterContext, pageNames,
                                          inside);
        });
        // Later positions only when the others do not fill the page.
        if (pageNames.Count() < limit) {
          for (size_t i = 0; ok && i < inside.size(); ++i)
            ok = pageNames.Offer(inside[i], MatchClass::kInside);
        }
      }
      // Terms that stand apart follow every whole match.
      if (ok && splitWords && pageNames.Count() < limit) {
        IdArray found;
        if (const PostingsMatches* all = MatchesOfKeyword()) {
          // The count of this keyword met every match; no search needed.
          for (size_t i = 0; ok && i < all->ids.size(); ++i)
            ok = pageNames.Offer(all->ids[i], MatchClass::kApart);
        } else {
          ok = ForEachSection([&](const std::vector<KeyedSectionSearch::Term>& terms,
                                  KeyedSectionSearch::SearchContextEx& context,
                                  const SectionSearch::FilterContext& filterContext) {
            if (terms.empty()) return true;
            if (!KeyedSectionSearch::SearchTerms(terms, context, filterContext, found, UINT32_MAX))
              return false;
            for (uint32_t id : found)
              if (!pageNames.Offer(id, MatchClass::kApart)) return false;
            return true;
          });
        }
      }
    }
    if (ok) pageNames.FirstInOrder(ranks, limit, out);
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  pageNames.Clear();
  if (!ok) out.clear();
  return ok;
}

bool IndexSearch::CountSection(const std::vector<KeyedSectionSearch::Term>& terms,
                               KeyedSectionSearch::SearchContextEx& context,
                               const SectionSearch::FilterContext& filterContext, uint32_t cap,
                               IdArray& found, CountedSection& kept) {
  kept = CountedSection{};
  bool& smallest = kept.smallest;
  found.clear();
  if (!terms.empty() &&
      CountSectionByPostings(terms, context, *filterContext.ranges, cap, found, smallest))
    return true;
  found.clear();  // no postings, or a read failed: the suffix arrays answer
  if (terms.size() < 2)
    return KeyedSectionSearch::SearchTerms(terms, context, filterContext, found, cap);
  KeyedSectionSearch::TermRanges r;
  if (!KeyedSectionSearch::FindTermRanges(terms, context, r)) return false;
  smallest = r.empty;
  if (r.empty) return true;
  uint64_t total = 0;
  for (size_t t = 0; t < terms.size(); ++t) total += r.ends[t] - r.begins[t];
  const uint32_t pivotEntries = r.ends[r.pivot] - r.begins[r.pivot];
  // Either way below answers the smallest matching ids; the search of
  // DoQuery does when the pivot's entries are one batch.
  smallest = pivotEntries <= KeyedSectionSearch::kBatchCandidates;
  if (!OrderedTermsByText::Cheaper(pivotEntries, total - pivotEntries)) {
    if (smallest)
      return KeyedSectionSearch::SearchTermRanges(terms, r, context, filterContext, found, cap);
    if (!KeyedSectionSearch::SearchTermRanges(terms, r, context, filterContext, found, cap,
                                              &kept.batches))
      return false;
    kept.batched = true;
    kept.allBatches = found.size() < cap;  // the search stops early only once it holds `cap`
    return true;
  }
  return OrderedTermsByText::Collect(*context.index, r.begins[r.pivot], r.ends[r.pivot],
                                     filterContext, *generator, *dataSource, terms, cap, found);
}

bool IndexSearch::CountSectionByPostings(const std::vector<KeyedSectionSearch::Term>& terms,
                                         KeyedSectionSearch::SearchContextEx& context,
                                         const FeatureRangeList& allowed, uint32_t cap,
                                         IdArray& found, bool& smallest) {
  CharPostings* p = PostingsForCount();
  if (p == nullptr) return false;
  std::vector<std::u16string> units(terms.size());
  for (size_t t = 0; t < terms.size(); ++t) {
    for (uint32_t b = 0; b + 1 < terms[t].length; b += 2)
      units[t].push_back(static_cast<char16_t>(terms[t].bytes[b] << 8 | terms[t].bytes[b + 1]));
    if (units[t].empty()) return false;
  }
  uint32_t rarest = 0;  // postings of the rarest first unit
  const PostingsMatches* before = MatchesToNarrow();
  PostingsMatches now;
  bool done = false;
  // The last matches' texts when they are kept; read when the matches are
  // few, and far fewer than the rarest character's postings (a walk led
  // by that character reads less otherwise).
  // The postings table is looked up first only when the texts may serve.
  const bool textsMayServe =
      before != nullptr && (before->haveTexts || (before->ids.size() <= PostingsMatches::kTexts &&
                                                  StoredTexts() != nullptr));
  if (textsMayServe && p->RarestFirst(units, rarest) &&
      (before->haveTexts || before->ids.size() * CharPostings::kNarrowerBy <= rarest)) {
    done = NarrowByTexts(*before, units, allowed, cap, found, now);
    if (!done) {
      found.clear();
      now = PostingsMatches{};
    }
  }
  if (!done && !p->Collect(units, allowed, cap, found, &rarest, before ? &before->ids : nullptr)) {
    previousMatches = PostingsMatches{};
    return false;
  }
  now.valid = found.size() < cap;
  if (now.valid) {
    now.area = area;
    now.category = category;
    now.splitWords = splitWords;
    now.keyword.assign(keyword, keyword + std::min<uint32_t>(keywordLength, kKeywordUnits - 1));
    now.ids = found;
  }
  previousMatches = std::move(now);
  // The found ids are the smallest matching ones. They are the suffix array
  // search's too for two or more terms when its pivot is one batch of
  // entries, which a term whose first unit has no more postings than that
  // guarantees; one term's search keeps the first ids in suffix order.
  smallest = terms.size() >= 2 && rarest <= KeyedSectionSearch::kBatchCandidates;
  if (terms.size() < 2) return true;
  KeyedSectionSearch::TermRanges r;
  if (!smallest && KeyedSectionSearch::FindTermRanges(terms, context, r))
    smallest =
        r.empty || r.ends[r.pivot] - r.begins[r.pivot] <= KeyedSectionSearch::kBatchCandidates;
  return true;
}

const IndexSearch::PostingsMatches* IndexSearch::MatchesToNarrow() const {
  const PostingsMatches& m = previousMatches;
  const uint32_t length = std::min<uint32_t>(keywordLength, kKeywordUnits - 1);
  if (!m.valid || filter != nullptr || m.area != area || m.category != category ||
      m.splitWords != splitWords || m.keyword.size() > length ||
      !std::equal(m.keyword.begin(), m.keyword.end(), keyword))
    return nullptr;
  return &m;
}

const IndexSearch::PostingsMatches* IndexSearch::MatchesOfKeyword() const {
  const PostingsMatches* m = MatchesToNarrow();
  const uint32_t length = std::min<uint32_t>(keywordLength, kKeywordUnits - 1);
  return m != nullptr && m->keyword.size() == length ? m : nullptr;
}

namespace {

// Whether `text` holds the terms in order, each beginning after the start
// of the one before (every position a suffix start, as the postings
// require of their index).
bool HoldsTerms(const std::u16string& text, const std::vector<std::u16string>& terms) {
  size_t from = 0;
  for (const std::u16string& t : terms) {
    const size_t at = text.find(t, from);
    if (at == std::u16string::npos) return false;
    from = at + 1;
  }
  return true;
}

}  // namespace

bool IndexSearch::NarrowByTexts(const PostingsMatches& before,
                                const std::vector<std::u16string>& terms,
                                const FeatureRangeList& allowed, uint32_t cap, Base::IdArray& found,
                                PostingsMatches& now) {
  found.clear();
  now.texts.clear();
  NameTexts* stored = before.haveTexts ? nullptr : StoredTexts();
  if (!before.haveTexts && stored == nullptr) return false;
  uint8_t bytes[2 * kKeywordCapacity];
  std::u16string read;
  for (size_t i = 0; i < before.ids.size() && found.size() < cap; ++i) {
    const uint32_t id = before.ids[i];
    if (!allowed.Contains(id)) continue;
    const std::u16string* text = nullptr;
    if (before.haveTexts) {
      text = &before.texts[i];
    } else {
      const int n = stored->Read(id, bytes, sizeof bytes);
      if (n < 0) return false;
      read.clear();
      for (int b = 0; b + 1 < n; b += 2)
        read.push_back(static_cast<char16_t>(bytes[b] << 8 | bytes[b + 1]));
      text = &read;
    }
    if (!HoldsTerms(*text, terms)) continue;
    found.push_back(id);
    now.texts.push_back(*text);
  }
  now.haveTexts = true;
  return true;
}

bool IndexSearch::CountNames(uint32_t cap, uint32_t& count) {
  count = 0;
  counted = Counted{};
  if (!BeginSearch()) return false;
  try {
    if (keywordLength == 0 && reader.listFlag) {
      // Every allowed name has a text: the count is the ranges' size.
      uint64_t n = 0;
      for (uint32_t r = 0; r < ranges.count(); ++r) {
        const int64_t first = std::max<int64_t>(ranges[r].start, 0);
        if (ranges[r].end > first) n += static_cast<uint64_t>(ranges[r].end - first);
      }
      count = static_cast<uint32_t>(std::min<uint64_t>(n, cap));
      return true;
    }
    IdArray all, found, merged;
    std::vector<CountedSection> sections;
    // Each section is asked for `cap` names of its own; the union counts a
    // name held by two sections once.
    const bool ok = ForEachSection([&](const std::vector<KeyedSectionSearch::Term>& terms,
                                       KeyedSectionSearch::SearchContextEx& context,
                                       const SectionSearch::FilterContext& filterContext) {
      sections.emplace_back();
      if (all.size() >= cap) return true;
      if (!CountSection(terms, context, filterContext, cap, found, sections.back())) return false;
      // The postings answer in order already: sorting 4095 sorted ids
      // cost a tenth of a village keystroke.
      if (!std::is_sorted(found.begin(), found.end())) std::sort(found.begin(), found.end());
      if (sections.back().smallest) sections.back().ids = found;
      merged.clear();
      std::set_union(all.begin(), all.end(), found.begin(), found.end(),
                     std::back_inserter(merged));
      merged.erase(std::unique(merged.begin(), merged.end()), merged.end());
      all.swap(merged);
      return true;
    });
    if (!ok) return false;
    count = static_cast<uint32_t>(std::min<size_t>(all.size(), cap));
    counted.sections.swap(sections);
    counted.area = area;
    counted.category = category;
    counted.splitWords = splitWords;
    counted.keywordLength = keywordLength;
    std::copy(keyword, keyword + std::min<uint32_t>(keywordLength, kKeywordUnits), counted.keyword);
    counted.cap = cap;
    counted.valid = filter == nullptr;
  } catch (const std::bad_alloc&) {
    counted = Counted{};
    count = 0;
    return false;
  }
  return true;
}

bool IndexSearch::AnswerFromTermNext(size_t limit, uint32_t cap, uint32_t& count,
                                     std::vector<char16_t>& out) {
  out.clear();
  const uint32_t length = std::min<uint32_t>(keywordLength, kKeywordUnits - 1);
  if (!splitWords || filter != nullptr || length == 0 || dataSource == nullptr) return false;
  if (!std::all_of(keyword, keyword + length, TermNextFormat::IsHeldUnit)) return false;
  if (!termNextTried) {
    termNextTried = true;
    const std::string path = BesideIndex(openedIndexPath, FileFormat::kTermNext);
    if (!path.empty()) {
      // Absent or refused: the texts answer.
      termNext.Open(path.c_str(), reader.File(), dataSource->FeatureCount());
    }
  }
  // The areas' file is written with the root's only: an index without the
  // root's (the areas' own index) is not asked for the other.
  if (!termNext.IsOpen()) return false;
  if (!BeginSearch()) return false;
  // A file's terms are its section's, its names every allowed one: the
  // root's file for the root section, an area's part of the area file for
  // the section of its own.
  if (!reader.SelectArea(area) || reader.SectionCount() != 1) return false;
  const int32_t section = reader.SectionRecordNumber(0);
  TermNextFile* file = &termNext;
  // An area read from another's section (a city from its province's) is
  // not served: its ranges are not whole spans of that section's part.
  if (section < 0 || (section != 0 && section != area)) return false;
  if (section != 0) {
    if (!areaNextTried) {
      areaNextTried = true;
      const std::string path = BesideIndex(openedIndexPath, FileFormat::kAreaTermNext);
      if (!path.empty()) areaNext.Open(path.c_str(), reader.File(), dataSource->FeatureCount());
    }
    file = areaNext.Section(static_cast<uint32_t>(section));
    if (file == nullptr) return false;
  }
  if (length > file->MaxLength()) return false;
  std::vector<uint32_t> spans;
  if (!file->SpansOf(ranges, spans)) return false;
  bool held = false;
  uint32_t n = 0;
  try {
    if (!file->Answer(keyword, length, spans, limit, cap, held, n, out) || !held) {
      out.clear();
      return false;
    }
  } catch (const std::bad_alloc&) {
    out.clear();
    return false;
  }
  counted = Counted{};  // a result page searches the index
  count = n;
  return true;
}

bool IndexSearch::TermFollowersOfKeyword(size_t limit, std::vector<char16_t>& out) {
  out.clear();
  if (!BeginSearch()) return false;
  if (keywordLength == 0) return true;
  try {
    const PostingsMatches* all = MatchesOfKeyword();
    uint8_t bytes[2 * kKeywordCapacity];
    std::u16string text;
    std::vector<std::u16string> units;
    IdArray found;
    const bool ok = ForEachSection([&](const std::vector<KeyedSectionSearch::Term>& terms,
                                       KeyedSectionSearch::SearchContextEx& context,
                                       const SectionSearch::FilterContext& filterContext) {
      if (terms.empty()) return true;
      followers.EachNameOnce(reader.SectionCount() == 1);
      units.assign(terms.size(), std::u16string());
      for (size_t t = 0; t < terms.size(); ++t)
        for (uint32_t b = 0; b + 1 < terms[t].length; b += 2)
          units[t].push_back(static_cast<char16_t>(terms[t].bytes[b] << 8 | terms[t].bytes[b + 1]));
      // The count's matches are every match of the one section it read.
      const IdArray* ids = &found;
      if (all != nullptr && reader.SectionCount() == 1) {
        if (all->haveTexts) {
          for (size_t i = 0; i < all->ids.size(); ++i)
            followers.Add(all->ids[i], all->texts[i], units);
          return true;
        }
        ids = &all->ids;
      } else if (CharPostings* p = PostingsForCount()) {
        if (!p->Collect(units, *filterContext.ranges, UINT32_MAX, found)) return false;
      } else if (!KeyedSectionSearch::SearchTerms(terms, context, filterContext, found,
                                                  UINT32_MAX)) {
        return false;
      }
      // The texts of the count's matches are kept with them: a keyword
      // that extends this one is then counted from them in memory, and its
      // characters too (NarrowByTexts).
      bool keep = ids != &found;
      std::vector<std::u16string> kept;
      auto take = [&](uint32_t id, const char16_t* stored, uint32_t length) {
        if (stored != nullptr) {
          text.assign(stored, length);
        } else {
          const int n = context.names->Read(id, bytes, sizeof bytes);
          if (n < 0) {
            keep = false;
            return;  // as a count by texts: a name that cannot be read
          }
          text.clear();
          for (int b = 0; b + 1 < n; b += 2)
            text.push_back(static_cast<char16_t>(bytes[b] << 8 | bytes[b + 1]));
        }
        followers.Add(id, text, units);
        if (keep) kept.push_back(text);
      };
      // Many texts are read in stretches past the block cache (a name the
      // stretches cannot answer is read as one), a few through it.
      NameTexts* stored = StoredTexts();
      if (stored != nullptr && ids->size() >= kTextsReadInStretches) {
        if (!stored->ReadMany(*ids, [&](size_t i, const char16_t* t, uint32_t length) {
              take((*ids)[i], t, length);
            }))
          return false;
      } else {
        for (uint32_t id : *ids) take(id, nullptr, 0);
      }
      if (keep) {
        previousMatches.texts.swap(kept);
        previousMatches.haveTexts = true;
      }
      return true;
    });
    if (!ok) {
      followers.Clear();
      return false;
    }
    followers.Take(limit, out);
  } catch (const std::bad_alloc&) {
    followers.Clear();
    out.clear();
    return false;
  }
  return true;
}

}  // namespace Internal
}  // namespace Query
