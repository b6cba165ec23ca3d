/*
 * Recomputes what each search file should contain from the names' generated texts and the map
 * data, and returns the first difference as a fault. The entry point first checks type names and
 * area features, then goes through the search file sets present in the directory. For each set it
 * opens one source of texts, which the section, postings, name text, range key and pad checks
 * share. The section check must come before the pad check, because it yields the set of names the
 * index covers, and the pad check counts only those. The code leans on earlier checks for the
 * shape of the files and compares contents here.
 */
#include "indexer/check/deep_check.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

#include "area/area_data_format.h"
#include "indexer/check/check_texts.h"
#include "indexset/index_set_manifest.h"
#include "kpad/pad_format.h"
#include "mapdata/feature_index_format.h"
#include "platform/qdx_format.h"
#include "sfx/char_postings_format.h"
#include "sfx/name_texts.h"
#include "sfx/name_texts_format.h"
#include "sfx/suffix_index_format.h"

using VnBase::Status;

namespace Indexer {
namespace {

namespace sx = Query::Internal::SuffixIndexFormat;
namespace pf = Query::Internal::PadFormat;
namespace fid = Query::FeatureIndexFormat;
namespace cp = Query::Internal::CharPostingsFormat;
namespace nt = Query::Internal::NameTextsFormat;

using Query::FileName;
using Query::IndexFile;

// Whether generator `g` may build the file `file`. The Chinese generators make
// the texts of one file each (pinyin initials for the pinyin index, telephone
// digits for the telephone index, full pinyin for the two full-pinyin indexes,
// Chinese characters for the two Chinese-character indexes, ...); the Latin-alphabet ones
// ("alpha-...") may be configured for any (Latin data put them in the pinyin indexes of the names
// and of the areas too). A swap of two files with Latin generators is found by their pads instead.
bool GeneratorFitsFile(const std::string& file, const std::string& g) {
  // Searching backwards from position 0 can only match at the start, so this is a prefix test that
  // never scans the rest of the name.
  auto starts = [&](const char* p) { return g.rfind(p, 0) == 0; };
  if (starts("alpha-")) return true;
  auto is = [&](IndexFile f) { return file == FileName(f); };
  // Prefixes are accepted here, so a generator name may carry a suffix, while the files tested
  // with == need the exact name. The folding variants need their own prefixes, since
  // "CHN-hanzi-fold-vordex" does not start with "CHN-hanzi-vordex".
  if (is(IndexFile::kHanziSuffixIndex) || is(IndexFile::kAreaHanziSuffixIndex))
    return starts("CHN-hanzi-vordex") || starts("CHN-hanzi-fold-vordex") ||
           starts("CHN-hanzi-fold-gb-vordex");
  if (is(IndexFile::kAreaEnglishSuffixIndex)) return g == "CHN-eng-vordex" || g == "chn-ada-eng";
  if (is(IndexFile::kPinyinSuffixIndex)) return starts("CHN-pinyin-vordex");
  if (is(IndexFile::kEnglishSuffixIndex)) return g == "CHN-eng-vordex";
  if (is(IndexFile::kTelephoneSuffixIndex)) return g == "CHN-tele-vordex";
  if (is(IndexFile::kAreaPinyinSuffixIndex)) return starts("chn-ada-");
  if (is(IndexFile::kFullPinyinSuffixIndex) || is(IndexFile::kAreaFullPinyinSuffixIndex))
    return g == "CHN-pinyin-full-vordex";
  // A file name outside the cases above fits no generator except the "alpha-" ones, which were
  // accepted before the file was looked at.
  return false;
}

std::string Printable(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) {
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      // Six characters and the closing zero need seven bytes, and a 16-bit unit never takes more
      // than four hex digits.
      char b[8];
      std::snprintf(b, sizeof b, "\\u%04X", static_cast<unsigned>(c));
      out += b;
    }
  }
  return out;
}

// Spells out half-open ranges as single ids, in list order and with repeats kept: the ranges [3,6)
// and [9,10) give 3, 4, 5, 9. Callers that need the ids sorted or distinct must see to it
// themselves.
std::vector<uint32_t> IdsOf(const Query::Internal::FeatureRangeList& list) {
  std::vector<uint32_t> ids;
  for (uint32_t i = 0; i < list.count(); ++i)
    for (int32_t id = list[i].start; id < list[i].end; ++id)
      ids.push_back(static_cast<uint32_t>(id));
  return ids;
}

// One area's slice of the suffix index: the byte offset of its first entry and the number of
// entries, not of bytes. Offset 0 means that the area has no section of its own.
struct Section {
  uint32_t saOffset = 0, count = 0;
};

// Looks up the area's record in the section table. The record is decoded straight from the file's
// bytes, so the area must be one the table covers; only the read of the table's offset can return
// a failure.
Status SectionOf(const CheckedFile& f, uint32_t area, Section& section) {
  uint32_t table = 0;
  VN_RETURN_IF_FAILED(f.U32(sx::kSectionTableOffsetOffset, "header", table));
  sx::SectionRecord s = sx::DecodeSectionRecord(reinterpret_cast<const uint8_t*>(f.bytes.data()) +
                                                table + uint64_t{area} * sx::kSectionRecordSize);
  // The record gives the length in bytes, hence the division. A section without an offset counts
  // as empty whatever length its record carries, so loops over it do nothing.
  section = {s.saOffset, s.saOffset == 0 ? 0 : s.saLength / sx::kEntrySize};
  return Status();
}

// Collects the entries as a set, so callers compare membership and not the order in the file. The
// set also hands the entries out in ascending order, which the postings check relies on.
Status EntriesOf(const CheckedFile& f, const Section& s, std::set<uint32_t>& entries) {
  entries.clear();
  for (uint32_t e = 0; e < s.count; ++e) {
    uint32_t v = 0;
    VN_RETURN_IF_FAILED(f.U32(s.saOffset + uint64_t{e} * 4, "entry", v));
    entries.insert(v);
  }
  return Status();
}

// The entries of area `area`'s section of `f`.
Status SectionEntries(const CheckedFile& f, uint32_t area, std::set<uint32_t>& entries) {
  Section s;
  VN_RETURN_IF_FAILED(SectionOf(f, area, s));
  return EntriesOf(f, s, entries);
}

// Sections hold exactly the marked positions of their area's names; the
// root's names are the index's names. Answers those in `members`.
Status CheckSections(const CheckedFile& f, TextSource& texts, const CheckedAreas& areas,
                     std::set<uint32_t>& members) {
  std::set<uint32_t> root;
  VN_RETURN_IF_FAILED(SectionEntries(f, 0, root));
  members.clear();
  for (uint32_t v : root) members.insert(sx::EntryNameId(v));
  // Membership comes from the root section itself: a name with at least one entry there belongs to
  // the index, and then each of its marked positions must have an entry too.
  for (uint32_t id : members) {
    const CheckedText& t = texts.Of(id);
    // An entry has room only for positions up to kCharPosMask, so marked positions beyond that
    // cannot be stored and are not asked for. The same bound applies to the area sections below.
    for (uint32_t p = 0; p < t.units.size() && p <= sx::kCharPosMask; ++p) {
      if (t.marks[p] && root.count(sx::EntryValue(id, p)) == 0) {
        uint32_t table = 0;
        VN_RETURN_IF_FAILED(f.U32(sx::kSectionTableOffsetOffset, "header", table));
        return Fault(
            f.name, table,
            "root section lacks position " + std::to_string(p) + " of name " + std::to_string(id));
      }
    }
  }
  for (uint32_t a = 1; a < areas.parent.size(); ++a) {
    Section s;
    VN_RETURN_IF_FAILED(SectionOf(f, a, s));
    // An area need not have a section of its own. CheckPadCells looks to the nearest ancestor that
    // has one.
    if (s.saOffset == 0) continue;
    Query::Internal::FeatureRangeList ranges;
    // A section is not split by category, so -1 is passed here where the pad check passes a
    // category number.
    if (!texts.Reader().FeatureRanges(static_cast<int32_t>(a), -1, ranges)) {
      return Fault(f.name, 0, "the ranges of area " + std::to_string(a) + " cannot be read");
    }
    std::set<uint32_t> want;
    for (uint32_t id : IdsOf(ranges)) {
      // The area may have names that the index does not cover. They have no root entries, so
      // expecting them in the area's section would report a false difference.
      if (members.count(id) == 0) continue;
      const CheckedText& t = texts.Of(id);
      for (uint32_t p = 0; p < t.units.size() && p <= sx::kCharPosMask; ++p)
        if (t.marks[p]) want.insert(sx::EntryValue(id, p));
    }
    std::set<uint32_t> have;
    VN_RETURN_IF_FAILED(EntriesOf(f, s, have));
    // Comparing whole sets catches both a missing position and an entry that belongs to no marked
    // position of the area.
    if (have != want) {
      return Fault(f.name, s.saOffset,
                   "section of area " + std::to_string(a) +
                       " does not hold exactly the marked positions of its area's names");
    }
  }
  return Status();
}

// The character postings hold the root section's entries grouped by the
// unit each begins with (the quick check found them well formed).
Status CheckPostingsAgainstRoot(const CheckedFile& postings, const CheckedFile& index,
                                TextSource& texts) {
  const std::string& n = postings.name;
  // Keyed by unit in ascending order, so it can be walked in step with the character table, which
  // must be ascending too.
  std::map<char16_t, std::vector<uint32_t>> want;
  std::set<uint32_t> root;
  VN_RETURN_IF_FAILED(SectionEntries(index, 0, root));
  // Going through the root in ascending order makes each unit's list ascending, so the lists can
  // be compared with the postings one by one.
  for (uint32_t v : root) {  // ascending
    want[texts.Of(sx::EntryNameId(v)).units[sx::EntryCharPos(v)]].push_back(v);
  }
  uint32_t characters = 0, table = 0, at0 = 0;
  VN_RETURN_IF_FAILED(postings.U32(cp::kCharacterCountOffset, "header", characters));
  VN_RETURN_IF_FAILED(postings.U32(cp::kCharacterTableOffsetOffset, "header", table));
  VN_RETURN_IF_FAILED(postings.U32(cp::kPostingsOffsetOffset, "header", at0));
  // Walks both lists together like a merge. If the texts give units A and C, a table of A, B
  // faults at B, because C is still awaited and B is smaller. A table of A, D stops at D with the
  // iterator left on C, which is then reported as missing.
  auto w = want.begin();
  for (uint32_t c = 0; c < characters; ++c) {
    const uint64_t at = table + uint64_t{c} * cp::kCharacterRecordSize;
    uint16_t unit = 0;
    VN_RETURN_IF_FAILED(postings.U16(at + cp::kRecordUnitOffset, "record", unit));
    if (w != want.end() && w->first < unit) break;  // a unit left out, below
    if (w == want.end() || w->first != unit) {
      return Fault(n, at,
                   "unit " + UnitName(unit) + " has postings; no entry of " + index.name +
                       "'s root section begins with it");
    }
    uint32_t first = 0, count = 0;
    VN_RETURN_IF_FAILED(postings.U32(at + cp::kRecordFirstOffset, "record", first));
    VN_RETURN_IF_FAILED(postings.U32(at + cp::kRecordCountOffset, "record", count));
    bool same = count == w->second.size();
    // The counts must agree before any posting is compared; otherwise the index could run past the
    // end of the expected list. The loop also ends at the first posting that differs.
    for (uint32_t i = 0; same && i < count; ++i) {
      uint32_t v = 0;
      // The record's first value is an index into the postings, not a byte offset, and it is
      // widened to 64 bits before adding so that the sum cannot wrap.
      VN_RETURN_IF_FAILED(
          postings.U32(at0 + (uint64_t{first} + i) * cp::kPostingSize, "posting", v));
      same = v == w->second[i];
    }
    if (!same) {
      return Fault(n, at,
                   "the postings of unit " + UnitName(unit) + " are not the " +
                       std::to_string(w->second.size()) + " entries of " + index.name +
                       "'s root section that begin with it");
    }
    ++w;
  }
  // Reached with units left over either after the break or when the table ended early. In both
  // cases the iterator stands on the smallest unit that has no postings.
  if (w != want.end()) {
    return Fault(n, table,
                 "no postings of unit " + UnitName(w->first) + ", which " +
                     std::to_string(w->second.size()) + " entries of " + index.name +
                     "'s root section begin with");
  }
  return Status();
}

// Every name's text in the name text file is the one the generator gives
// it now, as the writer wrote it (the quick check found the file well
// formed, over the index's name ids).
Status CheckNameTextsAgainstTexts(const CheckedFile& f, TextSource& texts) {
  const std::string& n = f.name;
  uint32_t names = 0, unitBytes = 0, table = 0, at0 = 0;
  VN_RETURN_IF_FAILED(f.U32(nt::kNameCountOffset, "header", names));
  VN_RETURN_IF_FAILED(f.U32(nt::kUnitBytesOffset, "header", unitBytes));
  VN_RETURN_IF_FAILED(f.U32(nt::kOffsetTableOffsetOffset, "header", table));
  VN_RETURN_IF_FAILED(f.U32(nt::kTextsOffsetOffset, "header", at0));
  std::u16string want, have;
  for (uint32_t id = 0; id < names; ++id) {
    // A text ends where the next one starts, so the table needs one offset more than there are
    // names. The mask strips the no-text flag from both offsets, which keeps a flagged neighbour
    // usable as an end.
    const uint64_t at = table + uint64_t{nt::kOffsetSize} * id;
    uint32_t entry = 0, next = 0;
    VN_RETURN_IF_FAILED(f.U32(at, "offset table", entry));
    const uint32_t begin = entry & nt::kStartMask;
    VN_RETURN_IF_FAILED(f.U32(at + nt::kOffsetSize, "offset table", next));
    const uint32_t end = next & nt::kStartMask;
    // Spelt out only for a fault: the loop runs once per name.
    auto who = [id] { return "name " + std::to_string(id); };
    const bool generated = texts.SearchText(id, want);
    // The two values have opposite senses, so equality is the fault: both true means a generated
    // text is marked as absent, both false means the file has a text where the generator gives
    // none.
    if (generated == ((entry & nt::kNoTextFlag) != 0)) {
      return Fault(n, at,
                   generated ? who() + " is marked as having no text; its generator gives it \"" +
                                   Printable(want) + "\""
                             : who() + " has a text; its generator gives it none");
    }
    have.clear();
    // Units take one byte, or two with the high byte first: 4E 2D reads as 0x4E2D. The pad's
    // alphabet is stored the other way round. The step must not be zero, or a text that is not
    // empty would never end.
    for (uint64_t p = at0 + uint64_t{begin}; p < at0 + uint64_t{end}; p += unitBytes) {
      have += static_cast<char16_t>(unitBytes == 1 ? f.U8(p) : f.U8(p) << 8 | f.U8(p + 1));
    }
    if (have != want) {
      return Fault(n, at0 + uint64_t{begin},
                   who() + "'s text is \"" + Printable(have) + "\"; its generator gives \"" +
                       Printable(want) + "\"");
    }
  }
  return Status();
}

// What the texts say about one keyword of a pad cell. The last name starts at a value no real id
// is expected to have, so that id 0 is counted as a new name.
struct Expected {
  uint32_t names = 0;
  uint64_t entries = 0;  // occurrences at marked positions
  uint32_t lastName = UINT32_MAX;
  std::set<char16_t> followers;
};

// Adds the occurrence of `keyword` in name `id`, followed by `units[at]`
// when there is one.
void Count(std::map<std::u16string, Expected>& want, const std::u16string& keyword, uint32_t id,
           const std::u16string& units, uint32_t at) {
  // Distinct names are told apart only by the last id seen, so all occurrences of a keyword in one
  // name must arrive together. For "nana" with positions 0 and 2 marked, "na" gets one name, two
  // entries and the follower "n"; the second occurrence ends the text and adds no follower.
  Expected& e = want[keyword];
  if (e.lastName != id) ++e.names;
  e.lastName = id;
  ++e.entries;
  if (at < units.size()) e.followers.insert(units[at]);
}

// The keywords of at least `depth` characters that occur more than
// `threshold` times at marked positions of the names `ids`, each with its
// prefixes of `depth` on.
std::set<std::u16string> FrequentKeywords(TextSource& texts, const std::vector<uint32_t>& ids,
                                          uint32_t depth, uint32_t threshold) {
  std::set<std::u16string> frequent;
  bool grew = true;
  // Works one length at a time. A keyword cannot occur more often than its prefix, so only
  // extensions of frequent keywords are counted. With depth 2 and threshold 100, "ab" at 150
  // occurrences leads to counting "abc"; if that occurs 90 times it is dropped and nothing longer
  // is tried from it.
  for (uint32_t len = depth; grew && len <= pf::kMaxKeywordLength; ++len) {
    std::map<std::u16string, uint64_t> count;
    for (uint32_t id : ids) {
      const CheckedText& t = texts.Of(id);
      for (uint32_t p = 0; p + len <= t.units.size(); ++p) {
        // At the starting length no shorter keywords have been recorded, so the prefix test
        // applies only from the next length on.
        if (!t.marks[p] || (len > depth && frequent.count(t.units.substr(p, len - 1)) == 0))
          continue;
        ++count[t.units.substr(p, len)];
      }
    }
    grew = false;
    for (const auto& c : count) {
      if (c.second <= threshold) continue;
      frequent.insert(c.first);
      grew = true;
    }
  }
  return frequent;
}

// Checks the pad in two passes: the first reads the keys of all cells, the second rebuilds each
// cell's keywords from the texts and compares in both directions, listed keys against texts and
// then texts against listed keys.
Status CheckPadCells(const CheckedFile& pad, const CheckedFile& index, TextSource& texts,
                     const std::set<uint32_t>& members, const CheckedAreas& areas) {
  const std::string& n = pad.name;
  uint32_t categories = 0, alphabetSize = 0, cells = 0;
  VN_RETURN_IF_FAILED(pad.U32(pf::kCategoryCountOffset, "header", categories));
  VN_RETURN_IF_FAILED(pad.U32(pf::kAlphabetSizeOffset, "header", alphabetSize));
  VN_RETURN_IF_FAILED(pad.U32(pf::kCellTableOffsetOffset, "header", cells));
  // The alphabet is kept both ways: by index, to turn key bytes back into units, and by unit, to
  // tell whether a keyword can be written in this pad at all.
  std::map<char16_t, uint32_t> alphabet;
  std::vector<char16_t> letters;
  for (uint32_t j = 0; j < alphabetSize; ++j) {
    const uint64_t at = pf::kAlphabetOffset + uint64_t{j} * 2;
    const char16_t c = static_cast<char16_t>(pad.U8(at) | pad.U8(at + 1) << 8);
    alphabet[c] = j;
    letters.push_back(c);
  }
  // A pad with a deep block records its depth and threshold; in an older
  // one the longest key written bounds the depth from below, and every
  // keyword up to that must be there.
  uint32_t depth = 0, threshold = 0, tag = 0, rangeNames = pf::kRangesOfCell;
  // The deep block would sit right after the alphabet. The cell table must start late enough to
  // leave room for it before the tag is read, or cell data could be taken for a tag. A failed read
  // or another tag just means there is no such block.
  const uint64_t deepAt = pf::kAlphabetOffset + uint64_t{alphabetSize} * 2;
  const bool deep = cells >= deepAt + pf::kDeepBlockSize &&
                    pad.U32(deepAt + pf::kDeepTagOffset, "deep block", tag).ok() &&
                    tag == pf::kDeepTag;
  if (deep) {
    VN_RETURN_IF_FAILED(pad.U32(deepAt + pf::kDeepDepthOffset, "deep block", depth));
    VN_RETURN_IF_FAILED(pad.U32(deepAt + pf::kDeepThresholdOffset, "deep block", threshold));
    VN_RETURN_IF_FAILED(pad.U32(deepAt + pf::kDeepRangesOffset, "deep block", rangeNames));
  }
  // With section ranges: the frequent keywords of each section area's
  // names (every category), made when first needed.
  std::map<uint32_t, std::set<std::u16string>> frequentIn;
  // Climbs from the area to the nearest ancestor with a section, or to the top, and answers the
  // frequent keywords there. If area 7 has no section and its parent 3 has one, the result is
  // stored under 3 and shared by its other children. The pointer stays valid because inserting
  // into a std::map does not move existing elements.
  auto sectionFrequent = [&](uint32_t a, const std::set<std::u16string>*& out) -> Status {
    Section section;
    for (;;) {
      VN_RETURN_IF_FAILED(SectionOf(index, a, section));
      if (section.saOffset != 0 || areas.parent[a] < 0) break;
      a = static_cast<uint32_t>(areas.parent[a]);
    }
    auto it = frequentIn.find(a);
    if (it == frequentIn.end()) {
      std::vector<uint32_t> ids;
      for (uint32_t c = 0; c < categories; ++c) {
        Query::Internal::FeatureRangeList list;
        if (!texts.Reader().FeatureRanges(static_cast<int32_t>(a), static_cast<int32_t>(c), list)) {
          return Fault(n, 0, "the ranges of area " + std::to_string(a) + " cannot be read");
        }
        for (uint32_t id : IdsOf(list))
          if (members.count(id) != 0) ids.push_back(id);
      }
      // A name can turn up under several categories. Without removing repeats its occurrences
      // would be counted more than once and could push a keyword over the threshold.
      std::sort(ids.begin(), ids.end());
      ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
      it = frequentIn.emplace(a, FrequentKeywords(texts, ids, depth, threshold)).first;
    }
    out = &it->second;
    return Status();
  };
  struct Key {
    std::u16string keyword;
    uint64_t at;
  };
  // One list per cell, numbered area times categories plus category: with 3 categories, cell 2/1
  // is number 7. All cells are read before any is judged, because without a deep block the depth
  // is known only once the longest key of the whole pad has been seen.
  std::vector<std::vector<Key>> keys(uint64_t{areas.parent.size()} * categories);
  for (uint64_t cell = 0; cell < keys.size(); ++cell) {
    const uint64_t at = cells + cell * pf::kCellSize;
    uint32_t offset = 0, length = 0;
    VN_RETURN_IF_FAILED(pad.U32(at, "cell", offset));
    VN_RETURN_IF_FAILED(pad.U32(at + 4, "cell", length));
    if (length == 0) continue;
    VN_RETURN_IF_FAILED(
        WalkKeyDirectory(pad, offset, length, [&](const std::string& key, uint64_t v, uint32_t) {
          std::u16string k;
          // Each key byte is an index into the alphabet. The cast keeps bytes from 0x80 up from
          // becoming negative where char is signed.
          for (char c : key) k += letters[static_cast<uint8_t>(c)];
          if (!deep) depth = std::max<uint32_t>(depth, static_cast<uint32_t>(k.size()));
          keys[cell].push_back({k, v});
          return Status();
        }));
  }
  for (uint32_t a = 0; a < areas.parent.size(); ++a) {
    for (uint32_t c = 0; c < categories; ++c) {
      const uint64_t cell = uint64_t{a} * categories + c;
      const std::string where = "cell " + std::to_string(a) + "/" + std::to_string(c);
      Query::Internal::FeatureRangeList ranges;
      if (!texts.Reader().FeatureRanges(static_cast<int32_t>(a), static_cast<int32_t>(c), ranges)) {
        return Fault(n, cells + cell * pf::kCellSize, where + ": its ranges cannot be read");
      }
      std::map<std::u16string, Expected> want;
      std::vector<uint32_t> ids;
      for (uint32_t id : IdsOf(ranges)) {
        if (members.count(id) == 0) continue;
        ids.push_back(id);
        const CheckedText& t = texts.Of(id);
        for (uint32_t p = 0; p < t.units.size(); ++p) {
          if (!t.marks[p]) continue;
          // Length 0 is counted as well, so the empty keyword tells how many names have a marked
          // position. For "abc" marked at 0 and depth 2 this adds "", "a" and "ab", followed by a,
          // b and c.
          for (uint32_t len = 0; len <= depth && p + len <= t.units.size(); ++len) {
            Count(want, t.units.substr(p, len), id, t.units, p + len);
          }
        }
      }
      // Past the depth, one character at a time: the keywords one longer
      // than those of more than the threshold of occurrences (in the
      // cell's names, or in those of its area's section).
      const std::set<std::u16string>* frequent = nullptr;
      if (deep && rangeNames == pf::kRangesOfSection) {
        VN_RETURN_IF_FAILED(sectionFrequent(a, frequent));
      }
      // Tells whether a keyword is frequent enough to be extended, or to be listed past the depth.
      // The section's set decides when there is one, otherwise this cell's own count. That count
      // is final when asked for, because the loop below finishes one length before it starts the
      // next.
      const auto open = [&](const std::u16string& k) {
        if (frequent != nullptr) return frequent->count(k) != 0;
        auto it = want.find(k);
        return it != want.end() && it->second.entries > threshold;
      };
      // Without a deep block the depth already covers the longest key, so nothing longer is
      // expected and the loop is not entered.
      bool grew = deep;
      for (uint32_t len = depth + 1; grew && len <= pf::kMaxKeywordLength; ++len) {
        grew = false;
        for (uint32_t id : ids) {
          const CheckedText& t = texts.Of(id);
          for (uint32_t p = 0; p + len <= t.units.size(); ++p) {
            if (!t.marks[p] || !open(t.units.substr(p, len - 1))) continue;
            Count(want, t.units.substr(p, len), id, t.units, p + len);
            grew = true;
          }
        }
      }
      const uint64_t cellAt = cells + cell * pf::kCellSize;
      // Any marked position adds at least the empty keyword, so the expected map is empty exactly
      // when no covered name of the cell has one.
      if (want.empty() != keys[cell].empty()) {
        return Fault(
            n, cellAt,
            where + (want.empty()
                         ? ": has keywords, but no name of its area and category has a marked "
                           "position"
                         : ": is empty, but " + std::to_string(want[u""].names) +
                               " names of its area and category have a marked position"));
      }
      std::set<std::u16string> listed;
      for (const Key& k : keys[cell]) {
        listed.insert(k.keyword);
        auto it = want.find(k.keyword);
        const uint8_t* v = reinterpret_cast<const uint8_t*>(pad.bytes.data()) + k.at;
        // The expected count is capped at kMaxCount before comparing, so any larger number of
        // names must be stored as that maximum. A key that the texts do not have is expected to
        // count 0.
        const uint32_t names = it == want.end() ? 0 : std::min(it->second.names, pf::kMaxCount);
        // With depth 3, threshold 100 and no section ranges, let "abc" occur 150 times, "abcd" 40
        // and "abce" 110. Both longer keywords are counted above, but only "abce" belongs in the
        // cell: listing "abcd" is a fault here, and leaving out "abce" is one below.
        if (k.keyword.size() > depth && !open(k.keyword)) {
          return Fault(n, k.at,
                       where + ": keyword \"" + Printable(k.keyword) + "\" past depth " +
                           std::to_string(depth) + " occurs " +
                           std::to_string(it == want.end() ? 0 : it->second.entries) +
                           " times in the cell, not more than " + std::to_string(threshold) +
                           (frequent != nullptr ? " in its section" : ""));
        }
        if (pf::ValueCount(v) != names) {
          return Fault(n, k.at,
                       where + ": keyword \"" + Printable(k.keyword) + "\" counts " +
                           std::to_string(pf::ValueCount(v)) + " names; the texts give " +
                           std::to_string(names));
        }
        for (uint32_t j = 0; j < alphabetSize; ++j) {
          const bool follows = it != want.end() && it->second.followers.count(letters[j]) != 0;
          if (pf::ValueFlag(v, j) != follows) {
            return Fault(n, k.at,
                         where + ": keyword \"" + Printable(k.keyword) + "\": \"" +
                             Printable(std::u16string(1, letters[j])) +
                             (follows ? "\" follows it in the texts but is not flagged"
                                      : "\" is flagged but never follows it"));
          }
        }
      }
      for (const auto& w : want) {
        if (listed.count(w.first) != 0) continue;
        if (w.first.size() > depth && !open(w.first)) continue;
        // Key bytes can only name units of the alphabet, so a missing keyword is excused when it
        // or one of its followers uses another unit. The empty keyword is never excused.
        bool writable = true;  // every character and follower in the alphabet
        for (char16_t ch : w.first) writable = writable && alphabet.count(ch) != 0;
        for (char16_t ch : w.second.followers) writable = writable && alphabet.count(ch) != 0;
        if (writable || w.first.empty()) {
          return Fault(n, cellAt,
                       where + ": keyword \"" + Printable(w.first) + "\" of " +
                           std::to_string(w.second.names) + " names is missing");
        }
      }
    }
  }
  return Status();
}

// Ties each area record but the root to its feature in the area map data: the record must have
// exactly one name at its own level, and that feature must carry the same name and the same area
// code.
Status CheckAreaFeatures(const std::string& dir, const CheckedAreas& areas) {
  CheckedFile ada, index;
  VN_RETURN_IF_FAILED(LoadCheckedFile(dir, FileName(IndexFile::kAreaData), ada));
  VN_RETURN_IF_FAILED(LoadCheckedFile(dir, FileName(IndexFile::kAreaPinyinSuffixIndex), index));
  TextSource source;
  VN_RETURN_IF_FAILED(source.Open(index, dir, FileName(IndexFile::kAreaMapData),
                                  FileName(IndexFile::kAreaFeatureIndex)));
  Query::QueryDataReader& reader = source.Reader();
  uint32_t table = 0;
  VN_RETURN_IF_FAILED(ada.U32(4, "header", table));
  for (uint32_t r = 1; r < areas.parent.size(); ++r) {
    const uint64_t at = table + uint64_t{r} * Query::Internal::kAreaRecordSize;
    uint32_t codeValue = 0, levelValue = 0;
    VN_RETURN_IF_FAILED(ada.U32(at + 8, "record", codeValue));
    VN_RETURN_IF_FAILED(ada.U32(at + 12, "record", levelValue));
    const int32_t code = static_cast<int32_t>(codeValue);
    const int32_t level = static_cast<int32_t>(levelValue);
    Query::Internal::FeatureRangeList ranges;
    // The level serves as the category. A negative level is refused before the call, since -1 is
    // used elsewhere to ask without a category, and the first range is read only once the count is
    // known to be 1.
    if (level < 0 || !reader.FeatureRanges(static_cast<int32_t>(r), level, ranges) ||
        ranges.count() != 1 || ranges[0].end - ranges[0].start != 1) {
      return Fault(
          FileName(IndexFile::kAreaFeatureIndex), 0,
          "area record " + std::to_string(r) + " has not exactly one name of its own level");
    }
    const uint32_t id = static_cast<uint32_t>(ranges[0].start);
    // Its name: the first of the record's names in the first section.
    uint32_t section = 0, nameOffset = 0;
    VN_RETURN_IF_FAILED(ada.U32(8, "header", section));
    VN_RETURN_IF_FAILED(ada.U32(at + 16, "record", nameOffset));
    const uint64_t names = uint64_t{section} + nameOffset;
    // At least the first byte must lie in the file. The name then runs to the next zero byte, or
    // to the end of the file if there is none.
    VN_RETURN_IF_FAILED(ada.Need(names, 1, "area names"));
    const std::string areaName = ada.bytes.substr(names, ada.bytes.find('\0', names) - names);
    _QDX_FEATURE_ID feature;
    char typeCode[32] = {};
    std::string featureName;
    if (!reader.FeatureId(id, feature) || !reader.FindTypeCode(feature, typeCode, featureName) ||
        featureName != areaName) {
      return Fault(FileName(IndexFile::kAreaMapData), 0,
                   "the feature of name " + std::to_string(id) + " is called \"" + featureName +
                       "\"; its area record " + std::to_string(r) + " is \"" + areaName + "\"");
    }
    std::string text;
    // The codes are compared as decimal text, so a leading zero matters: "01234" does not match a
    // record with 1234.
    if (!reader.ReadAttributeString(id, "axid", text) || text != std::to_string(code)) {
      return Fault(FileName(IndexFile::kAreaMapData), 0,
                   "the feature of name " + std::to_string(id) + " carries area code \"" + text +
                       "\"; its area record " + std::to_string(r) + " has " + std::to_string(code));
    }
  }
  return Status();
}

// The number of type names in group 0 must equal the number of categories in the feature index.
// The group is the first field of each record, and the whole table is checked to lie in the file
// before the loop.
Status CheckTypeNames(const CheckedFile& qdx, uint32_t categories) {
  uint32_t count = 0, table = 0;
  VN_RETURN_IF_FAILED(qdx.U32(QdxFormat::kTypeNameCountAt, "header", count));
  VN_RETURN_IF_FAILED(qdx.U32(QdxFormat::kTypeNameTableAt, "header", table));
  VN_RETURN_IF_FAILED(
      qdx.Need(table, uint64_t{count} * QdxFormat::kTypeNameRecordSize, "type name table"));
  uint32_t group0 = 0;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t group = 0;
    VN_RETURN_IF_FAILED(
        qdx.U32(table + uint64_t{i} * QdxFormat::kTypeNameRecordSize, "type name", group));
    group0 += group == 0;
  }
  if (group0 != categories) {
    return Fault(qdx.name, QdxFormat::kTypeNameCountAt,
                 std::to_string(group0) + " type names of group \"0\"; the feature index has " +
                     std::to_string(categories) + " categories, each searched by its type name");
  }
  return Status();
}

}  // namespace

// Stops at the first fault, and reports a step as passed only after it has succeeded, so the
// reported steps show how far the check got. The areas must be numbered as in the section tables,
// with the root at 0.
Status DeepCheckIndexDirectory(const std::string& dir, const CheckedAreas& areas,
                               const std::function<void(const std::string&)>& passed) {
  CheckedFile fidFile, qdxFile;
  VN_RETURN_IF_FAILED(LoadCheckedFile(dir, FileName(IndexFile::kPoiFeatureIndex), fidFile));
  VN_RETURN_IF_FAILED(fidFile.Need(0, fid::kHeaderSize, "header"));
  const fid::Header h = fid::DecodeHeader(reinterpret_cast<const uint8_t*>(fidFile.bytes.data()));
  VN_RETURN_IF_FAILED(LoadCheckedFile(dir, FileName(IndexFile::kPoiMapData), qdxFile));
  VN_RETURN_IF_FAILED(CheckTypeNames(qdxFile, h.columnCount));
  passed(std::string(FileName(IndexFile::kPoiMapData)) + ": type names");
  VN_RETURN_IF_FAILED(CheckAreaFeatures(dir, areas));
  passed(std::string(FileName(IndexFile::kAreaMapData)) + ": area codes");
  PresentGroups groups;
  VN_RETURN_IF_FAILED(FindPresentGroups(dir, groups));
  for (const SearchFileSet& s : kSearchFileSets) {
    if (!groups.Holds(s.group)) continue;  // a directory built before them
    CheckedFile index;
    VN_RETURN_IF_FAILED(LoadCheckedFile(dir, s.index, index));
    HeaderGenerator g;
    VN_RETURN_IF_FAILED(ReadHeaderGenerator(index, g));
    // Done before the texts are opened, because the later steps take the generated texts as their
    // measure. An index swapped with one of another kind could otherwise agree with its own
    // generator.
    if (!GeneratorFitsFile(s.index, g.name)) {
      return Fault(s.index, sx::kGeneratorNameOffset,
                   "generator \"" + g.name + "\" does not make the texts this file is searched by");
    }
    TextSource texts;
    VN_RETURN_IF_FAILED(
        texts.Open(index, dir,
                   s.areaSet ? FileName(IndexFile::kAreaMapData) : FileName(IndexFile::kPoiMapData),
                   s.areaSet ? FileName(IndexFile::kAreaFeatureIndex)
                             : FileName(IndexFile::kPoiFeatureIndex)));
    std::set<uint32_t> members;
    VN_RETURN_IF_FAILED(CheckSections(index, texts, areas, members));
    passed(std::string(s.index) + ": sections against the texts");
    const std::string nameTexts = Query::Internal::NameTextsPath(s.index);
    // The companion files are optional: each is compared when present and passed over silently
    // when not. The pad at the end is different, since a set that names one must have it, and
    // failing to load it ends the check.
    if (IsPresent(dir, nameTexts)) {
      CheckedFile file;
      VN_RETURN_IF_FAILED(LoadCheckedFile(dir, nameTexts, file));
      VN_RETURN_IF_FAILED(CheckNameTextsAgainstTexts(file, texts));
      passed(nameTexts + ": texts against the generator");
    }
    const std::string rangeKeys = RangeKeysName(s.index);
    if (s.pad != nullptr && IsPresent(dir, rangeKeys)) {
      CheckedFile file;
      VN_RETURN_IF_FAILED(LoadCheckedFile(dir, rangeKeys, file));
      VN_RETURN_IF_FAILED(CheckRangeKeysAgainstTexts(file, index, texts));
      passed(rangeKeys + ": ranges against the texts");
    }
    const std::string minima = PageMinimaName(s.index);
    if (IsPresent(dir, minima)) {
      CheckedFile file;
      VN_RETURN_IF_FAILED(LoadCheckedFile(dir, minima, file));
      VN_RETURN_IF_FAILED(CheckPageMinimaAgainstEntries(file, index, dir));
      passed(minima + ": keys against the entries and ranks");
    }
    if (s.postings != nullptr && IsPresent(dir, s.postings)) {
      CheckedFile file;
      VN_RETURN_IF_FAILED(LoadCheckedFile(dir, s.postings, file));
      VN_RETURN_IF_FAILED(CheckPostingsAgainstRoot(file, index, texts));
      passed(std::string(s.postings) + ": postings against the root section");
    }
    // A set without a pad ends here, so anything added after this line runs only for sets that
    // have one.
    if (s.pad == nullptr) continue;
    CheckedFile pad;
    VN_RETURN_IF_FAILED(LoadCheckedFile(dir, s.pad, pad));
    VN_RETURN_IF_FAILED(CheckPadCells(pad, index, texts, members, areas));
    passed(std::string(s.pad) + ": cells against the texts");
  }
  return Status();
}

}  // namespace Indexer
