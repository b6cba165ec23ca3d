#include "kpad/keypad_search.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "kpad/pad_format.h"
#include "kpad/range_scan.h"
#include "mapdata/key_directory.h"
#include "mapdata/little_endian.h"
#include "sfx/generated_names.h"

using VnBase::Status;

namespace Query {
namespace Internal {
namespace {

namespace fmt = PadFormat;

}  // namespace

KeypadSearch::KeypadSearch() = default;

KeypadSearch::~KeypadSearch() { ClosePad(); }

void KeypadSearch::ClosePad() {
  pad.loaded = false;
  pad.areaCount = pad.categoryCount = pad.alphabetSize = pad.cellTableOffset = 0;
  pad.file.Close();
}

Status KeypadSearch::OpenPad(const char* path) {
  ClosePad();
  uint8_t h[fmt::kHeaderSize];
  uint8_t a[fmt::kAlphabetCharSize * fmt::kMaxAlphabetSize];
  Status status = pad.file.OpenThroughCache(path);
  if (!status.ok()) return status;
  if (pad.file.Size() < sizeof h) {
    status = Status::CorruptAt(path, pad.file.Size(),
                               "header shorter than " + std::to_string(sizeof h) + " bytes");
  } else if (!pad.file.Read(0, h, sizeof h)) {
    status = Status::IoError("header cannot be read").In(path);
  } else {
    pad.alphabetSize = Utility::DecodeU32(h + fmt::kAlphabetSizeOffset);
    if (pad.alphabetSize > fmt::kMaxAlphabetSize) {
      status =
          Status::CorruptAt(path, fmt::kAlphabetSizeOffset,
                            "alphabet of " + std::to_string(pad.alphabetSize) +
                                " characters, more than " + std::to_string(fmt::kMaxAlphabetSize));
    } else if (!pad.file.Read(fmt::kAlphabetOffset, a, fmt::kAlphabetCharSize * pad.alphabetSize)) {
      status = Status::CorruptAt(path, fmt::kAlphabetOffset, "alphabet passes the end of the file");
    }
  }
  if (!status.ok()) {
    ClosePad();
    return status;
  }
  pad.areaCount = Utility::DecodeU32(h + fmt::kAreaCountOffset);
  pad.categoryCount = Utility::DecodeU32(h + fmt::kCategoryCountOffset);
  pad.cellTableOffset = Utility::DecodeU32(h + fmt::kCellTableOffsetOffset);
  for (uint32_t i = 0; i < pad.alphabetSize; ++i)
    pad.alphabet[i] = Utility::DecodeU16(a + fmt::kAlphabetCharSize * i);
  pad.loaded = true;
  return status;
}

void KeypadSearch::Close() {
  IndexSearch::Close();
  ClosePad();
  nextCount = 0;
  resultCount = 0;
  dirty = false;
  padLoaded = false;
  matches.valid = false;
  remembered.valid = false;
  rangeKeys.Close();
  rangeKeysTried = false;
  if (texts != nullptr) texts->Clear();
}

RangeKeys* KeypadSearch::OpenRangeKeys() {
  if (!rangeKeysTried) {
    rangeKeysTried = true;
    const std::string path = RangeKeysPath(openedIndexPath);
    // Absent or refused: the sections' directories answer alone.
    if (!path.empty())
      rangeKeys.Open(path.c_str(), reader.File(), static_cast<uint32_t>(reader.sectionCount));
  }
  return rangeKeys.IsOpen() ? &rangeKeys : nullptr;
}

Status KeypadSearch::Open(const char* padPath, const char* indexPath, AttributeSource* source,
                          const char* areaDataPath) {
  Close();
  if (padPath != nullptr && padPath[0] != 0) {
    VN_RETURN_IF_FAILED(OpenPad(padPath));
    padLoaded = true;
  }
  Status status = IndexSearch::Open(indexPath, source, areaDataPath);
  if (!status.ok()) {
    ClosePad();
    padLoaded = false;
    return status;
  }
  dirty = true;
  return status;
}

void KeypadSearch::SetKeyword(const char16_t* chars, uint32_t count) {
  if (count >= kKeywordLimit || (chars == nullptr && count > 0)) return;
  std::memset(keyword, 0, sizeof keyword);
  if (count > 0) std::memcpy(keyword, chars, count * sizeof(char16_t));
  keywordLength = count;
  dirty = true;
}

bool KeypadSearch::LookupPad(int32_t a, int32_t c, const char16_t* chars, uint32_t count) {
  nextCount = 0;
  resultCount = 0;
  pad.ruledOut = false;
  uint32_t cellAt = 0;
  if (!pad.loaded || count > fmt::kMaxLookupLength || a < 0 || c < 0 ||
      !fmt::CellPosition(pad.cellTableOffset, pad.areaCount, pad.categoryCount,
                         static_cast<uint32_t>(a), static_cast<uint32_t>(c), cellAt))
    return false;
  // The key: each character's index in the alphabet, one byte each, up to
  // the first character outside it (the keyword is then not in the pad).
  uint8_t key[256];
  uint32_t inAlphabet = 0;
  for (; inAlphabet < count; ++inAlphabet) {
    const char16_t* at =
        std::find(pad.alphabet, pad.alphabet + pad.alphabetSize, chars[inAlphabet]);
    if (at == pad.alphabet + pad.alphabetSize) break;
    key[inAlphabet] = static_cast<uint8_t>(at - pad.alphabet);
  }
  // cell: offset and length of the cell's key directory
  uint8_t cell[fmt::kCellSize];
  if (!pad.file.Read(cellAt, cell, sizeof cell)) return false;
  const uint32_t offset = Utility::DecodeU32(cell + fmt::kCellDirOffsetOffset);
  const uint32_t length = Utility::DecodeU32(cell + fmt::kCellDirLengthOffset);
  if (length == 0) {  // no name of that area and category
    if (inAlphabet < count) return false;
    return true;
  }

  Utility::DDataReader window;
  KeyDirectory directory;
  if (!window.Attach(&pad.file, offset, length) || !directory.Attach(&window).ok()) return false;
  uint32_t consumed = inAlphabet;
  const int32_t node = directory.FindLongestPrefix(key, consumed);
  if (node < 0) return false;
  uint8_t value[fmt::kValueCapacity];
  const uint32_t expected = fmt::ValueSize(pad.alphabetSize);
  if (directory.ReadValue(node, value, sizeof value) != static_cast<int32_t>(expected))
    return false;
  if (consumed != count) {
    // The longest prefix the pad holds: its next characters are complete
    // (the pad holds no keyword followed by a character outside its
    // alphabet), so a character it lacks, or one outside the alphabet,
    // rules the keyword out.
    pad.ruledOut = consumed == inAlphabet || !fmt::ValueFlag(value, key[consumed]);
    return false;
  }
  // bits 0-11: the count; then one flag per alphabet character
  resultCount = fmt::ValueCount(value);
  for (uint32_t j = 0; j < pad.alphabetSize; ++j) {
    if (fmt::ValueFlag(value, j)) pad.output[nextCount++] = pad.alphabet[j];
  }
  return true;
}

bool KeypadSearch::FollowersOfRuns(Base::RangeEntries& range, Base::Admission& admit,
                                   const std::vector<Base::Run>& runs,
                                   std::vector<char16_t>& next) {
  for (const Base::Run& r : runs) {
    if (r.unit == Base::RangeScan::kEnd ||
        std::find(next.begin(), next.end(), static_cast<char16_t>(r.unit)) != next.end())
      continue;
    bool admitted = false;
    const bool ok = range.Each(r.first, r.last + 1, [&](const Base::SuffixEntry& e) {
      admitted = admit(e.nameId);
      return !admitted;
    });
    if (!ok) return false;
    if (admitted) next.push_back(static_cast<char16_t>(r.unit));
  }
  return true;
}

void KeypadSearch::DeliverNext(std::vector<char16_t>& next) {
  if (pad.loaded) {
    auto rank = [this](char16_t c) {
      const char16_t* at = std::find(pad.alphabet, pad.alphabet + pad.alphabetSize, c);
      return static_cast<uint32_t>(at - pad.alphabet) * 0x10000u + c;
    };
    std::sort(next.begin(), next.end(),
              [&rank](char16_t a, char16_t b) { return rank(a) < rank(b); });
  } else {
    std::sort(next.begin(), next.end());
  }
  nextCount = static_cast<uint32_t>(std::min<size_t>(next.size(), kMaxNextChars));
  std::copy(next.begin(), next.begin() + nextCount, nextChars);
  nextChars[nextCount] = 0;
}

bool KeypadSearch::FillMatches(Base::SectionSearch::NameData& names,
                               const std::vector<uint32_t>& begins,
                               const std::vector<uint32_t>& ends) {
  matches.valid = false;
  matches.texts.clear();
  matches.entries.clear();
  Base::Admission admit(Base::SectionSearch::FilterContext{&ranges, filter});
  std::vector<uint32_t> ids;  // name id of each text
  Base::SuffixEntry block[kCacheEntries];
  uint8_t text[2 * kKeywordCapacity];
  for (uint32_t s = 0; s < reader.SectionCount(); ++s) {
    const uint32_t n = ends[s] - begins[s];
    if (n == 0) continue;
    if (!reader.Section(s)->Read(begins[s], n, block)) return false;
    for (uint32_t j = 0; j < n; ++j) {
      if (!admit(block[j].nameId)) continue;
      auto at = std::find(ids.begin(), ids.end(), block[j].nameId);
      if (at == ids.end()) {
        const int bytes = names.Read(block[j].nameId, text, sizeof text);
        if (bytes < 0) return false;
        ids.push_back(block[j].nameId);
        matches.texts.emplace_back();
        std::u16string& kept = matches.texts.back();
        for (int b = 0; b + 1 < bytes; b += 2)
          kept.push_back(static_cast<char16_t>(text[b] << 8 | text[b + 1]));
        at = ids.end() - 1;
      }
      matches.entries.push_back({static_cast<uint32_t>(at - ids.begin()), block[j].bytePos / 2});
    }
  }
  matches.valid = true;
  matches.area = area;
  matches.category = category;
  matches.keyword.assign(keyword, keyword + std::min<uint32_t>(keywordLength, kKeywordUnits - 1));
  return true;
}

bool KeypadSearch::MatchesCover() const {
  return matches.valid && rangesValid && filter == nullptr && !splitWords && matches.area == area &&
         matches.category == category && matches.keyword.size() <= keywordLength &&
         std::equal(matches.keyword.begin(), matches.keyword.end(), keyword);
}

void KeypadSearch::AnswerFromMatches() {
  const uint32_t n = std::min<uint32_t>(keywordLength, kKeywordUnits - 1);
  std::vector<bool> matched(matches.texts.size(), false);
  std::vector<char16_t> next;
  for (const MatchCache::Entry& e : matches.entries) {
    const std::u16string& text = matches.texts[e.name];
    if (e.position + n > text.size() || text.compare(e.position, n, keyword, n) != 0) continue;
    matched[e.name] = true;
    if (e.position + n < text.size() &&
        std::find(next.begin(), next.end(), text[e.position + n]) == next.end())
      next.push_back(text[e.position + n]);
  }
  DeliverNext(next);
  resultCount = static_cast<uint32_t>(std::count(matched.begin(), matched.end(), true));
}

bool KeypadSearch::FindSectionRange(uint32_t s, Base::SectionSearch::NameData& names,
                                    const uint8_t* bytes, uint32_t length, uint32_t& begin,
                                    uint32_t& end, std::vector<Base::Run>& runs) {
  runs.clear();
  SuffixIndexReader::IndexData* section = reader.Section(s);
  begin = 0;
  end = section->Count();
  if (length == 0) return true;
  const RangeMemory& m = remembered;
  const bool oneLonger = m.valid && m.area == area && m.category == category && !splitWords &&
                         m.begins.size() == reader.SectionCount() &&
                         m.keyword.size() + 1 == length &&
                         std::equal(m.keyword.begin(), m.keyword.end(), keyword);
  if (!oneLonger) {
    const uint32_t n = 2 * length;
    // The range keys first: they go deeper than the section's directory,
    // and a keyword they hold whole (with the stretches of one just past
    // the pad's) needs nothing of that directory.
    RangeKeys* keys = OpenRangeKeys();
    uint32_t held = n, hb = 0, he = 0;
    bool hasRuns = false;
    const bool fromKeys = keys != nullptr && reader.SectionRecordNumber(s) >= 0 &&
                          keys->Lookup(static_cast<uint32_t>(reader.SectionRecordNumber(s)),
                                       section->Count(), bytes, held, hb, he, keyRuns, hasRuns);
    if (fromKeys && held == n) {
      begin = hb;
      end = he;
      if (hasRuns && he > hb) {
        // Nothing follows in the first entries; then a stretch per unit.
        uint32_t at = he;
        for (const RangeKeyRun& r : keyRuns) at -= r.count;
        if (at > hb) runs.push_back({hb, at - 1, Base::RangeScan::kEnd});
        for (const RangeKeyRun& r : keyRuns) {
          runs.push_back({at, at + r.count - 1, static_cast<int32_t>(r.unit)});
          at += r.count;
        }
      }
      return true;
    }
    uint32_t consumed = n, b = 0, e = 0;
    if (!section->PrefixRange(bytes, consumed, b, e)) return false;
    if (fromKeys && held > consumed) {
      consumed = held;
      b = hb;
      e = he;
    }
    if (consumed == n) {
      begin = b;
      end = e;
      return true;
    }
    Base::KeyedSectionSearch::IndexDataBinder binder(section, b, e);
    Base::SectionSearch::SearchContext inner{&names, &binder, 0, 0};
    if (!Base::SectionSearch::FindPrefixRange(inner, bytes, n)) return false;
    begin = binder.begin + inner.lo;
    end = binder.begin + inner.hi;
    return true;
  }
  return Base::RangeScan::RangeOfFollower(names, *section, 2 * (length - 1), m.runs[s], m.begins[s],
                                          m.ends[s], keyword[length - 1], begin, end);
}

bool KeypadSearch::ComputeFromIndex() {
  using Base::RangeScan;
  matches.valid = false;
  if (!BeginSearch() || !reader.SelectArea(area)) return false;
  uint8_t bytes[2 * kKeywordUnits];
  const uint32_t length = KeywordBytes(bytes);
  // Default-initialised: only the slots' marks are set, not their 130 KB
  // of texts (a slot's text is read only once kept).
  if (texts == nullptr) texts.reset(new (std::nothrow) TextCache);
  GeneratedNames names(dataSource, generator, texts.get(), StoredTexts());
  std::vector<uint32_t> begins(reader.SectionCount()), ends(reader.SectionCount());
  std::vector<std::vector<Base::Run>> known(reader.SectionCount());
  uint64_t entries = 0;
  // Every range's stretches known (the range keys'): the followers need no
  // text. Not with a filter, which is asked about the entries RangeScan
  // probes, in its order.
  bool fromRuns = filter == nullptr;
  for (uint32_t s = 0; s < reader.SectionCount(); ++s) {
    if (!FindSectionRange(s, names, bytes, length, begins[s], ends[s], known[s])) return false;
    if (begins[s] >= ends[s]) ends[s] = begins[s];
    entries += ends[s] - begins[s];
    fromRuns = fromRuns && (ends[s] == begins[s] || !known[s].empty());
  }
  if (entries <= kCacheEntries && filter == nullptr && !fromRuns) {
    remembered.valid = false;  // the kept texts answer the longer keywords
    if (!FillMatches(names, begins, ends)) return false;
    AnswerFromMatches();
    return true;
  }
  Base::Admission admit(Base::SectionSearch::FilterContext{&ranges, filter});
  std::vector<char16_t> next;
  std::vector<uint32_t> ids;
  std::vector<std::vector<Base::Run>> runs(reader.SectionCount());
  // The count marks the ids it meets, one bit per name, instead of sorting
  // them, and clears the bits it set however this returns. It sorts them as
  // before with a filter (whose answers may depend on the names asked
  // about before, and the sorting pass asks about a few more), when the
  // marks cannot be had, and from an id past the marks on (a damaged index).
  struct Unmark {
    Base::IdMarks* marks;
    std::vector<uint32_t>& ids;
    ~Unmark() {
      if (marks != nullptr) marks->Clear(ids);
    }
  } unmark{filter == nullptr && countMarks.Cover(names.Count()) ? &countMarks : nullptr, ids};
  for (uint32_t s = 0; s < reader.SectionCount(); ++s) {
    if (begins[s] >= ends[s]) continue;
    Base::RangeEntries range(*reader.Section(s), begins[s], ends[s]);
    if (!range.Load()) return false;
    if (fromRuns) {
      if (!FollowersOfRuns(range, admit, known[s], next)) return false;
      runs[s].swap(known[s]);
    } else if (!RangeScan::Followers(names, range, admit, 2 * length, next, &runs[s])) {
      return false;
    }
    bool beyond = false;
    if (unmark.marks != nullptr &&
        !RangeScan::MarkDistinctIds(range, admit, kCountCap, *unmark.marks, ids, beyond))
      return false;
    if (beyond) {
      unmark.marks->Clear(ids);
      unmark.marks = nullptr;
    }
    if (unmark.marks == nullptr && !RangeScan::DistinctIds(range, admit, kCountCap, ids))
      return false;
  }
  remembered.valid = true;
  remembered.area = area;
  remembered.category = category;
  remembered.keyword.assign(keyword, keyword + length);
  remembered.begins.swap(begins);
  remembered.ends.swap(ends);
  remembered.runs.swap(runs);
  DeliverNext(next);
  resultCount = static_cast<uint32_t>(std::min<size_t>(ids.size(), kCountCap));
  return true;
}

void KeypadSearch::ComputeNext() {
  if (!dirty) return;
  dirty = false;
  nextCount = 0;
  resultCount = 0;
  if (dataSource == nullptr || generator == nullptr) return;
  KeywordInIndexForm();  // before the kept matches and the pad compare it
  try {
    if (MatchesCover()) {
      AnswerFromMatches();
      return;
    }
    // The pad knows nothing of a filter: a filtered search asks the index.
    if (filter == nullptr && LookupPad(area, category, keyword, keywordLength)) {
      std::copy(pad.output, pad.output + nextCount, nextChars);
      nextChars[nextCount] = 0;
      return;
    }
    // A prefix in the pad that nothing of the keyword's follows: no match
    // (unless the keyword is searched as several terms).
    if (filter == nullptr && !splitWords && pad.ruledOut) {
      nextChars[0] = 0;
      return;
    }
    if (!padLoaded || splitWords) {
      // Without a pad, or for a keyword searched as several terms: the
      // count; the characters only for the terms (a pad-less search of a
      // whole keyword, the crossroads, has no keyword of its own).
      uint32_t n = 0;
      std::vector<char16_t> held;
      if (splitWords && AnswerFromTermNext(kMaxNextChars, kCountCap, n, held)) {
        resultCount = n;
        nextCount = static_cast<uint32_t>(held.size());
        std::copy(held.begin(), held.end(), nextChars);
        nextChars[nextCount] = 0;
        return;
      }
      if (!CountNames(kCountCap, n)) return;
      resultCount = n;
      std::vector<char16_t> next;
      if (splitWords && n > 0 && TermFollowersOfKeyword(kMaxNextChars, next)) {
        nextCount = static_cast<uint32_t>(next.size());
        std::copy(next.begin(), next.end(), nextChars);
        nextChars[nextCount] = 0;
      }
      return;
    }
    if (!ComputeFromIndex()) {
      nextCount = 0;
      resultCount = 0;
      nextChars[0] = 0;
    }
  } catch (const std::bad_alloc&) {
    nextCount = 0;
    resultCount = 0;
    nextChars[0] = 0;
  }
}

}  // namespace Internal
}  // namespace Query
