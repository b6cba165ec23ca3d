// Query::Internal::IndexSearch: the name ids of one suffix index that contain
// the current keyword, restricted to one area, one category column and an
// optional filter, over every section that serves the area.
//
// The owner writes area, category, keyword, keywordLength and splitWords
// directly, and clears rangesValid whenever it changes area or category.
// Owns its index reader, its generators (through the registry base) and its
// filter; borrows the data source. Used from one thread at a time.
#ifndef VN_SFX_INDEX_SEARCH_H_
#define VN_SFX_INDEX_SEARCH_H_

#include <cstdint>
#include <string>
#include <vector>

#include "base/status.h"
#include "keyword/keyword_generator_config.h"
#include "mapdata/attribute_source.h"
#include "mapdata/feature_range_list.h"
#include "sfx/area_term_next_file.h"
#include "sfx/char_postings.h"
#include "sfx/index_search_filter.h"
#include "sfx/name_texts.h"
#include "sfx/page_minima.h"
#include "sfx/page_order.h"
#include "sfx/section_search.h"
#include "sfx/suffix_index_reader.h"
#include "sfx/term_followers.h"
#include "sfx/term_next_file.h"

namespace Query {
namespace Internal {

class IndexSearch : public KeywordGeneratorConfig {
 public:
  using Filter = IndexSearchFilter;
  // The filter around a keypad query's filter binder (kpad/index_set_query.h).
  template <typename Binder>
  class FilterHolder;

  // Keyword capacity in units, terminator included.
  static constexpr uint32_t kKeywordUnits = 128;

  IndexSearch();
  ~IndexSearch() override;

  // Selects the generator the index header names (configured with its
  // attribute names and parameter) and opens the index with its own copy of
  // the area data. Closed, with the failure, when the data source is null
  // (invalid argument), the index or the area data does not open (the
  // reader's failure), or no registered generator accepts the header
  // (unsupported).
  VnBase::Status Open(const char* indexPath, AttributeSource* dataSource, const char* areaDataPath);
  void Close();

  // Replaces `out` with at most `limit` matching ids, ascending (an id held
  // by two sections appears twice). False when closed, the allowed ranges
  // cannot be read, the area has no section list, or a section search
  // fails (the ids of earlier sections then stay in `out`, unsorted).
  bool DoQuery(Base::IdArray& out, uint32_t limit);

  // Replaces `out` with the first `limit` of all matching names in page
  // order (sfx/page_order.h): by match class, then by `ranks` (null: none),
  // then by id. Every match is looked at, whatever their number. False as
  // DoQuery (`out` then empty).
  bool BestNames(Base::IdArray& out, uint32_t limit, NameRanks* ranks);

  // The number of distinct names DoQuery finds without a limit, or `cap`
  // when there are more. False as DoQuery (count then 0).
  bool CountNames(uint32_t cap, uint32_t& count);

  // The characters that follow the keyword's last term where it completes
  // an in-order match of its terms, in every admitted name
  // (sfx/term_followers.h): by the number of names, most first, ties by
  // code, at most `limit`, as the index holds them (folded), into `out`.
  // Every match is looked at: the count's own when it met all of them
  // (fewer than its cap), else a search without a limit. Call after
  // CountNames for the same search. False as DoQuery (`out` then empty).
  bool TermFollowersOfKeyword(size_t limit, std::vector<char16_t>& out);

  // The count (at most `cap`) and the characters TermFollowersOfKeyword
  // answers, from the term followers file beside the index
  // (sfx/term_next_file.h), when it can: a keyword it holds (Chinese
  // characters only), no filter, an area served by one section, the root's
  // or (from the area term followers file) an area's own, whose allowed
  // names are whole spans of that section's file. False otherwise (nothing set but
  // `out` emptied): the count and the texts answer.
  bool AnswerFromTermNext(size_t limit, uint32_t cap, uint32_t& count, std::vector<char16_t>& out);

  // Installs `f` (owned; deletes the previous filter).
  void SetFilter(Filter* f);

  // Splits `word` (n characters, high byte first) into segments of 1 to 4
  // characters, extending one while the longer prefix is a key of the
  // section's directory that occurs often enough. Appends (offset, length)
  // in bytes to `segments`.
  static void SplitSegments(const uint8_t* word, uint32_t n,
                            Base::KeyedSectionSearch::IndexData& section,
                            std::vector<Base::KeyedSectionSearch::Term>& segments);

  // The steps every search begins with: the keyword in the index's form,
  // the allowed ranges of the area and category (fetched when not current)
  // and a new filter run. False when closed, for an unknown area or when
  // the ranges cannot be read.
  bool BeginSearch();
  // Rewrites the keyword as the index holds a typed one (a folding index:
  // traditional characters folded, a-z upper-cased; others: unchanged).
  // Folding twice changes nothing, so every search may ask.
  void KeywordInIndexForm();
  // The keyword (at most kKeywordUnits - 1 units) as bytes, high byte
  // first, into `bytes` (2 x kKeywordUnits); answers its length in units.
  uint32_t KeywordBytes(uint8_t* bytes) const;
  // The terms of the keyword (`bytes`, `length` units) in `section`: the
  // whole keyword, or with splitWords its words split into segments.
  void BuildTerms(const uint8_t* bytes, uint32_t length,
                  Base::KeyedSectionSearch::IndexData& section,
                  std::vector<Base::KeyedSectionSearch::Term>& terms) const;

  // What the last CountNames found in each section, kept for a DoQuery of
  // the same search (a result page after the keystroke): the first ids of
  // a section whose found ids are the smallest are DoQuery's; a section
  // searched in several batches keeps each batch's matching ids, from
  // which DoQuery's answer follows (KeyedSectionSearch::AnswerFromBatches). At
  // most `cap` ids per section, or the ids of the batches taken up to the
  // cap (at most cap + KeyedSectionSearch::kBatchCandidates): 16 to 82 KB at
  // the keypad's cap of 4095. A count by texts leaves out a name whose
  // text cannot be read (damaged map data); a page taken from it does too.
  struct CountedSection {
    bool smallest = false;
    Base::IdArray ids;
    bool batched = false;
    bool allBatches = false;
    std::vector<Base::IdArray> batches;
  };

  // The names of one section for the count, up to `cap`, into `found`: a
  // keyword of several terms whose rarest term is rare enough is counted
  // by the texts of that term's names. `kept.smallest`: `found` is the
  // smallest matching ids, and so is what DoQuery's search of the section
  // would find (two or more terms, the rarest of them one batch of
  // entries); `kept.batched`: the batches of a search of several are in
  // kept.batches (kept.ids is left to the caller). False when a search
  // fails.
  bool CountSection(const std::vector<Base::KeyedSectionSearch::Term>& terms,
                    Base::KeyedSectionSearch::SearchContextEx& context,
                    const Base::SectionSearch::FilterContext& filterContext, uint32_t cap,
                    Base::IdArray& found, CountedSection& kept);
  // CountSection from the character postings (PostingsForCount): false,
  // with `found` unspecified, when there are none or a read fails.
  bool CountSectionByPostings(const std::vector<Base::KeyedSectionSearch::Term>& terms,
                              Base::KeyedSectionSearch::SearchContextEx& context,
                              const FeatureRangeList& allowed, uint32_t cap, Base::IdArray& found,
                              bool& smallest);
  // Selects the area's sections and calls visit(terms, context,
  // filterContext) for each in order, with the keyword's terms there, until
  // it answers false. False when the area has no section list or a visit
  // fails.
  template <typename Visit>
  bool ForEachSection(Visit visit);

  struct Counted {
    bool valid = false;
    int32_t area = 0;
    int32_t category = 0;
    bool splitWords = false;
    uint32_t keywordLength = 0;
    char16_t keyword[kKeywordUnits] = {};
    uint32_t cap = 0;
    std::vector<CountedSection> sections;
  };
  // Whether `counted` is of the search as it is set now.
  bool CountedIsCurrent() const;
  // The character postings beside the index (its name with the postings'
  // ending for the index's, indexset/index_set_manifest.h),
  // opened on first use; null when there are none, they are of another
  // index or damaged, or they name another number of features than the
  // data source. They count a keyword's terms when the area is served
  // by one section and no filter is installed: such a section holds every
  // allowed name, so the postings (of the root section) answer as it does.
  CharPostings* PostingsForCount();

  // The name texts beside the index (sfx/name_texts.h, NameTextsPath),
  // opened on first use; null when there are none, they are of another
  // index or they name another number of features than the data source.
  NameTexts* StoredTexts();

  // Every name the last count from the postings found, when they were
  // fewer than its cap: a keyword that extends that one matches among
  // them only (its terms are those terms, the last one grown or followed
  // by more), so its count walks the postings at these names alone.
  // At most kTexts of them are counted from their texts instead (the name
  // texts read once, then kept); so are any number whose texts the
  // characters after the keyword were read from (TermFollowersOfKeyword).
  struct PostingsMatches {
    static constexpr size_t kTexts = 256;
    bool valid = false;
    int32_t area = 0;
    int32_t category = 0;
    bool splitWords = false;
    std::u16string keyword;  // in index form
    Base::IdArray ids;       // ascending
    bool haveTexts = false;  // texts[i] is the text of ids[i]
    std::vector<std::u16string> texts;
  };
  // `previousMatches` when they hold every match of the keyword as it is
  // set now; else null.
  const PostingsMatches* MatchesToNarrow() const;
  // `previousMatches` when they are every match of the keyword as it is
  // set now, counted for this very keyword; else null.
  const PostingsMatches* MatchesOfKeyword() const;
  // The names of `before` (in `allowed`) whose texts hold the terms, up to
  // `cap`, into `found`, their texts into now.texts. False when a text
  // cannot be read.
  bool NarrowByTexts(const PostingsMatches& before, const std::vector<std::u16string>& terms,
                     const FeatureRangeList& allowed, uint32_t cap, Base::IdArray& found,
                     PostingsMatches& now);

  // The page minima beside the index (its name with the minima's ending),
  // opened on first use; null when there are none, they are of another
  // index, or hold other ranks than `ranks` (null: none): another rank
  // file name, size or content stamp.
  PageMinima* MinimaFor(NameRanks* ranks);
  // The first `limit` whole-keyword matches (`bytes`, `length` units) into
  // pageNames from the page minima, passing over the runs of the columns
  // the allowed ranges do not reach. False when they do not serve, a read
  // fails or the walk passes over more than kWalkPassLimit entries the area
  // and category do not allow (pageNames then holds part of the answer).
  bool WalkMinima(const uint8_t* bytes, uint32_t length, uint32_t limit, NameRanks* ranks);
  static constexpr uint32_t kWalkPassLimit = 1u << 18;

  PostingsMatches previousMatches;
  TermFollowers followers;  // of TermFollowersOfKeyword, empty between calls
  ClassedNames pageNames;   // of the page BestNames gathers
  std::string openedIndexPath;
  CharPostings postings;
  bool postingsTried = false;
  NameTexts storedTexts;
  bool storedTextsTried = false;
  PageMinima minima;
  bool minimaTried = false;
  // The term followers file (its name with that format's ending), opened on
  // first use; closed when there is none or it is not of this index.
  TermNextFile termNext;
  bool termNextTried = false;
  // The area term followers file, the same for the areas with a section of
  // their own.
  AreaTermNextFile areaNext;
  bool areaNextTried = false;

  Counted counted;

  int32_t area = 0;
  int32_t category = 0;
  char16_t keyword[kKeywordUnits] = {};
  uint32_t keywordLength = 0;
  bool splitWords = false;
  AttributeSource* dataSource = nullptr;
  KeywordGenerator* generator = nullptr;
  SuffixIndexReader reader;
  bool rangesValid = false;
  FeatureRangeList ranges;
  Filter* filter = nullptr;
};

}  // namespace Internal
}  // namespace Query

#endif  // VN_SFX_INDEX_SEARCH_H_
