// The index set manifest: the one list of the files of an index directory.
// Every part that names a file (the builder's stages and configuration
// keys, the check, the install step, the search's path records, the tools)
// takes the name from here, by its IndexFile id, so that a file is named
// in one place only.
//
// Each row says what the file holds, whether a directory may lack it,
// the group an older directory lacks as a whole, its format (with the
// ending that ties files of a format together, "X_sfx.idx" and its
// "X_txt.idx"), the keyword generator a suffix index has by default, and
// who writes and reads it.
//
// Constant data and plain functions: any thread.
#ifndef VN_INDEXSET_INDEX_SET_MANIFEST_H_
#define VN_INDEXSET_INDEX_SET_MANIFEST_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Query {

// The files of an index directory, in the manifest's order.
enum class IndexFile : uint8_t {
  // The values are implicit, 0 here and one more for each next id, and serve as indexes into
  // kIndexSetManifest. An id inserted in the middle renumbers all that follow, so its row has to
  // go in at the same place.
  kPoiMapData,
  kPoiFeatureIndex,
  // The areas have map data and a feature index in the same two formats as the points of interest.
  // The area tree is a separate file, kAreaData, with a format of its own.
  kAreaMapData,
  kAreaFeatureIndex,
  kAreaData,
  // This and kAreaHanziSuffixIndex are the two suffix indexes without a pad. The other seven have
  // one each, and the same seven have a range keys file.
  kHanziSuffixIndex,
  kPinyinSuffixIndex,
  kPinyinPad,
  kEnglishSuffixIndex,
  kEnglishPad,
  kTelephoneSuffixIndex,
  kTelephonePad,
  // Plain "Pinyin" in an id means pinyin initials, here as in kPinyinSuffixIndex; names spelt out
  // in pinyin are under the FullPinyin ids.
  kAreaPinyinSuffixIndex,
  kAreaPinyinPad,
  // The four rank files go by kind of name, not by suffix index: the Chinese, pinyin and
  // full-pinyin searches share this one. No rank file is listed for the telephone index or the
  // area indexes.
  kNameRank,
  kEnglishNameRank,
  kCrossroadRank,
  kEnglishCrossroadRank,
  // This id and the next three form FileGroup::kFullPinyin. The name texts, page minima and range
  // keys of the same two indexes come further down as optional files in no group, so lacking those
  // does not make the group incomplete.
  kFullPinyinSuffixIndex,
  kFullPinyinPad,
  kAreaFullPinyinSuffixIndex,
  kAreaFullPinyinPad,
  // From here to kAreaFullPinyinPageMinima, ids 22 to 36, each row is optional. The three area
  // files after that are not, so whether a file may be absent has to be read from its row, not
  // from its place in the list.
  kHanziCharPostings,
  kHanziNameTexts,
  kPinyinNameTexts,
  kEnglishNameTexts,
  kTelephoneNameTexts,
  kAreaPinyinNameTexts,
  kFullPinyinNameTexts,
  kAreaFullPinyinNameTexts,
  // Page minima of a ranked index are made by the ranks of one rank file: name.rnk for the
  // Chinese, pinyin initials and full-pinyin indexes, enm.rnk for the English one. They belong
  // with that rank file. The telephone and area minima use no ranks.
  kHanziPageMinima,
  kPinyinPageMinima,
  kEnglishPageMinima,
  kTelephonePageMinima,
  kAreaPinyinPageMinima,
  kFullPinyinPageMinima,
  kAreaFullPinyinPageMinima,
  // These three ids, 37 to 39, form FileGroup::kAreaNames. The group has three files and not four
  // because the Chinese-character index has no pad.
  kAreaHanziSuffixIndex,
  kAreaEnglishSuffixIndex,
  kAreaEnglishPad,
  // Name texts and page minima of the two area indexes just above, listed apart from the others of
  // their formats. The files of one format are therefore not a contiguous range of ids; select
  // them by the row's format.
  kAreaHanziNameTexts,
  kAreaEnglishNameTexts,
  kAreaHanziPageMinima,
  kAreaEnglishPageMinima,
  // Part of a chain for the Chinese-character index: this file is written with kHanziCharPostings,
  // and kHanziAreaTermNext is written with this one. The postings in turn depend on a generator
  // that marks every position.
  kHanziTermNext,
  kHanziAreaTermNext,
  // The seven range keys files pair one to one with the seven pads. Each takes up the keywords
  // just past those its pad covers, so the two files of an index are to be read as a pair.
  kPinyinRangeKeys,
  kEnglishRangeKeys,
  kTelephoneRangeKeys,
  kAreaPinyinRangeKeys,
  kFullPinyinRangeKeys,
  kAreaFullPinyinRangeKeys,
  kAreaEnglishRangeKeys,
};
// Has to equal the number of ids above: the last one, kAreaEnglishRangeKeys, is 52, which gives
// 53. Raise it together with a new id and its row. If it is raised without a row, the array ends
// in a zero-filled row, which RowsInIdOrder refuses.
constexpr size_t kIndexFileCount = 53;

// The file formats of an index set.
enum class FileFormat : uint8_t {
  // As with IndexFile, the implicit values are indexes, here into kFileFormats, so the order of
  // the ids and the order of the format rows have to change together.
  kMapData,
  kFeatureIndex,
  kAreaData,
  kSuffixIndex,
  kPad,
  kRank,
  kCharPostings,
  kNameTexts,
  kPageMinima,
  // This and kAreaTermNext are separate formats with separate endings, "_nxt.idx" and "_anx.idx",
  // though both name the same description page.
  kTermNext,
  kAreaTermNext,
  kRangeKeys,
};
// Changes together with FileFormat and kFileFormats, under the same rule as kIndexFileCount.
constexpr size_t kFileFormatCount = 12;

struct FileFormatRow {
  FileFormat id;
  // Seven formats end in ".idx", so for those the ending includes the part from the underscore on.
  // ".idx" alone would not tell a suffix index from its name texts.
  const char* ending;  // every file of the format ends so
  const char* page;    // its description
};

// The files a directory built before them lacks all together: it holds
// every file of the group or none, and one holding some only is damaged.
enum class FileGroup : uint8_t {
  // The optional files are here too: their absence is judged one by one through the row's optional
  // flag, not through a group. A file with optional false and this group is one that a complete
  // directory has to hold.
  kNone,        // in no such group
  kFullPinyin,  // the full-pinyin index and pad of the names and the areas
  kAreaNames,   // the areas' Chinese-character index, English index and pad
};

// Rows are filled by position, and several neighbouring fields are plain strings, so two swapped
// texts would still compile. The pointers refer to string literals, which live as long as the
// program; nobody frees them.
struct IndexFileRow {
  IndexFile id;
  // The bare file name, without a directory; whoever opens the file puts the directory and
  // separator in front.
  const char* name;
  const char* role;  // what it holds
  // A complete directory may hold or lack it, on its own: the search
  // answers without it and the check says it is absent.
  bool optional;
  // Independent of optional, which is false in each grouped row. For example, "FPY.pad" is not
  // optional and is in kFullPinyin, while "FPY_txt.idx" is optional and in kNone. Code that
  // accepts a directory without a group therefore has to consult GroupFileNames as well as
  // OptionalIndexFileNames.
  FileGroup group;
  FileFormat format;
  // Set in the nine kSuffixIndex rows. The other rows hold an empty string and not a null pointer,
  // so the field can be printed or compared without a null test.
  const char* generator;  // a suffix index's default keyword generator; "" otherwise
  // This and readers are prose for people. The wording differs between rows, as in "the search
  // (the global data set), the check", so neither suits an exact comparison.
  const char* writer;
  const char* readers;
};

// Being inline, the array is one object for the whole program, however many sources include this
// header. The explicit size makes a surplus row a compile error, while a lacking one leaves a
// zero-filled entry for RowsInIdOrder to find.
inline constexpr FileFormatRow kFileFormats[kFileFormatCount] = {
    {FileFormat::kMapData, ".qdx", "docs/formats/map_data.md"},
    {FileFormat::kFeatureIndex, ".fid", "docs/formats/feature_index.md"},
    {FileFormat::kAreaData, ".ada", "docs/formats/area_data.md"},
    {FileFormat::kSuffixIndex, "_sfx.idx", "docs/formats/suffix_index.md"},
    {FileFormat::kPad, ".pad", "docs/formats/pad_file.md"},
    {FileFormat::kRank, ".rnk", "docs/formats/rank_file.md"},
    {FileFormat::kCharPostings, "_chr.idx", "docs/formats/char_postings.md"},
    {FileFormat::kNameTexts, "_txt.idx", "docs/formats/name_texts.md"},
    {FileFormat::kPageMinima, "_min.idx", "docs/formats/page_minima.md"},
    {FileFormat::kTermNext, "_nxt.idx", "docs/formats/term_next.md"},
    {FileFormat::kAreaTermNext, "_anx.idx", "docs/formats/term_next.md"},
    {FileFormat::kRangeKeys, "_rng.idx", "docs/formats/range_keys.md"},
};

namespace ManifestText {
// Used by the nine page minima rows, which name the search as their one reader; the name texts, by
// contrast, list the check too.
constexpr const char* kSearch = "the search";
constexpr const char* kSearchAndCheck = "the search, the check";
constexpr const char* kMapStage = "the builder's map and feature stage";
constexpr const char* kAreaStage = "the builder's area stage";
constexpr const char* kRankStage = "the builder's rank stage";
// One stage accounts for each file tied to a suffix index: the index itself, its pad, name texts,
// page minima and range keys, and for the Chinese characters also the postings and term followers.
constexpr const char* kSearchStage = "the builder's search file stage of its index";
}  // namespace ManifestText

// A row's place is its key. kNameRank, for example, has the value 14, and the fifteenth row is the
// one of "name.rnk". A new file needs an id, a row at the same place and a higher kIndexFileCount.
// Two indexes may share a default generator: the full-pinyin indexes of names and areas do, while
// the two for pinyin initials differ.
inline constexpr IndexFileRow kIndexSetManifest[kIndexFileCount] = {
    {IndexFile::kPoiMapData, "Poi_Ac.qdx",
     "map data of the points of interest, roads and crossroads, with the areas, their bounds "
     "and the type names",
     false, FileGroup::kNone, FileFormat::kMapData, "", ManifestText::kMapStage,
     "the search (results, position searches, the area match), the check"},
    {IndexFile::kPoiFeatureIndex, "Poi_Ac.fid",
     "feature IDs of the map data's names, their ranges per area and column, 37 masks", false,
     FileGroup::kNone, FileFormat::kFeatureIndex, "", ManifestText::kMapStage,
     ManifestText::kSearchAndCheck},
    {IndexFile::kAreaMapData, "Ada_POI.qdx", "map data of the areas: one feature per area", false,
     FileGroup::kNone, FileFormat::kMapData, "", ManifestText::kMapStage,
     ManifestText::kSearchAndCheck},
    {IndexFile::kAreaFeatureIndex, "Ada_POI.fid",
     "feature IDs of the area features, by level: 3 columns, 3 masks", false, FileGroup::kNone,
     FileFormat::kFeatureIndex, "", ManifestText::kMapStage, ManifestText::kSearchAndCheck},
    {IndexFile::kAreaData, "query.ada", "the area tree and its code directory", false,
     FileGroup::kNone, FileFormat::kAreaData, "", ManifestText::kAreaStage,
     "the search (the global data set), the check"},
    {IndexFile::kHanziSuffixIndex, "ZW_sfx.idx",
     "suffix index of point-of-interest, road and crossroad names in Chinese characters", false,
     FileGroup::kNone, FileFormat::kSuffixIndex, "CHN-hanzi-vordex", ManifestText::kSearchStage,
     ManifestText::kSearchAndCheck},
    {IndexFile::kPinyinSuffixIndex, "PY_sfx.idx",
     "suffix index of point-of-interest and road names in pinyin initials", false, FileGroup::kNone,
     FileFormat::kSuffixIndex, "CHN-pinyin-vordex", ManifestText::kSearchStage,
     ManifestText::kSearchAndCheck},
    {IndexFile::kPinyinPad, "PY.pad", "pad of the pinyin initials index", false, FileGroup::kNone,
     FileFormat::kPad, "", ManifestText::kSearchStage, ManifestText::kSearchAndCheck},
    {IndexFile::kEnglishSuffixIndex, "ENG_sfx.idx",
     "suffix index of point-of-interest, road and crossroad names in English", false,
     FileGroup::kNone, FileFormat::kSuffixIndex, "CHN-eng-vordex", ManifestText::kSearchStage,
     ManifestText::kSearchAndCheck},
    {IndexFile::kEnglishPad, "ENG.pad", "pad of the English index", false, FileGroup::kNone,
     FileFormat::kPad, "", ManifestText::kSearchStage, ManifestText::kSearchAndCheck},
    {IndexFile::kTelephoneSuffixIndex, "TL_sfx.idx",
     "suffix index of the telephone numbers of points of interest", false, FileGroup::kNone,
     FileFormat::kSuffixIndex, "CHN-tele-vordex", ManifestText::kSearchStage,
     ManifestText::kSearchAndCheck},
    {IndexFile::kTelephonePad, "TL.pad", "pad of the telephone index", false, FileGroup::kNone,
     FileFormat::kPad, "", ManifestText::kSearchStage, ManifestText::kSearchAndCheck},
    {IndexFile::kAreaPinyinSuffixIndex, "Ada_PY_sfx.idx",
     "suffix index of area names in pinyin initials", false, FileGroup::kNone,
     FileFormat::kSuffixIndex, "chn-ada-py", ManifestText::kSearchStage,
     ManifestText::kSearchAndCheck},
    {IndexFile::kAreaPinyinPad, "Ada_PY.pad", "pad of the area pinyin initials index", false,
     FileGroup::kNone, FileFormat::kPad, "", ManifestText::kSearchStage,
     ManifestText::kSearchAndCheck},
    {IndexFile::kNameRank, "name.rnk",
     "rank of every point-of-interest name id by its name (Chinese, pinyin and full-pinyin "
     "searches)",
     false, FileGroup::kNone, FileFormat::kRank, "", ManifestText::kRankStage,
     ManifestText::kSearchAndCheck},
    {IndexFile::kEnglishNameRank, "enm.rnk",
     "rank of every point-of-interest name id by its English name (English searches)", false,
     FileGroup::kNone, FileFormat::kRank, "", ManifestText::kRankStage,
     ManifestText::kSearchAndCheck},
    {IndexFile::kCrossroadRank, "xrd.rnk",
     "rank of every point-of-interest name id by its crossroad name (crossroad searches)", false,
     FileGroup::kNone, FileFormat::kRank, "", ManifestText::kRankStage,
     ManifestText::kSearchAndCheck},
    {IndexFile::kEnglishCrossroadRank, "exrd.rnk",
     "rank of every point-of-interest name id by its English crossroad name (English "
     "crossroad searches)",
     false, FileGroup::kNone, FileFormat::kRank, "", ManifestText::kRankStage,
     ManifestText::kSearchAndCheck},
    {IndexFile::kFullPinyinSuffixIndex, "FPY_sfx.idx",
     "suffix index of point-of-interest and road names in full pinyin", false,
     FileGroup::kFullPinyin, FileFormat::kSuffixIndex, "CHN-pinyin-full-vordex",
     ManifestText::kSearchStage, ManifestText::kSearchAndCheck},
    {IndexFile::kFullPinyinPad, "FPY.pad", "pad of the full-pinyin index", false,
     FileGroup::kFullPinyin, FileFormat::kPad, "", ManifestText::kSearchStage,
     ManifestText::kSearchAndCheck},
    {IndexFile::kAreaFullPinyinSuffixIndex, "Ada_FPY_sfx.idx",
     "suffix index of area names in full pinyin", false, FileGroup::kFullPinyin,
     FileFormat::kSuffixIndex, "CHN-pinyin-full-vordex", ManifestText::kSearchStage,
     ManifestText::kSearchAndCheck},
    {IndexFile::kAreaFullPinyinPad, "Ada_FPY.pad", "pad of the area full-pinyin index", false,
     FileGroup::kFullPinyin, FileFormat::kPad, "", ManifestText::kSearchStage,
     ManifestText::kSearchAndCheck},
    {IndexFile::kHanziCharPostings, "ZW_chr.idx",
     "character postings of the Chinese-character index's root section, written when its "
     "generator marks every position",
     true, FileGroup::kNone, FileFormat::kCharPostings, "", ManifestText::kSearchStage,
     ManifestText::kSearchAndCheck},
    {IndexFile::kHanziNameTexts, "ZW_txt.idx", "name texts of the Chinese-character index", true,
     FileGroup::kNone, FileFormat::kNameTexts, "", ManifestText::kSearchStage,
     ManifestText::kSearchAndCheck},
    {IndexFile::kPinyinNameTexts, "PY_txt.idx", "name texts of the pinyin initials index", true,
     FileGroup::kNone, FileFormat::kNameTexts, "", ManifestText::kSearchStage,
     ManifestText::kSearchAndCheck},
    {IndexFile::kEnglishNameTexts, "ENG_txt.idx", "name texts of the English index", true,
     FileGroup::kNone, FileFormat::kNameTexts, "", ManifestText::kSearchStage,
     ManifestText::kSearchAndCheck},
    {IndexFile::kTelephoneNameTexts, "TL_txt.idx", "name texts of the telephone index", true,
     FileGroup::kNone, FileFormat::kNameTexts, "", ManifestText::kSearchStage,
     ManifestText::kSearchAndCheck},
    {IndexFile::kAreaPinyinNameTexts, "Ada_PY_txt.idx",
     "name texts of the area pinyin initials index", true, FileGroup::kNone, FileFormat::kNameTexts,
     "", ManifestText::kSearchStage, ManifestText::kSearchAndCheck},
    {IndexFile::kFullPinyinNameTexts, "FPY_txt.idx", "name texts of the full-pinyin index", true,
     FileGroup::kNone, FileFormat::kNameTexts, "", ManifestText::kSearchStage,
     ManifestText::kSearchAndCheck},
    {IndexFile::kAreaFullPinyinNameTexts, "Ada_FPY_txt.idx",
     "name texts of the area full-pinyin index", true, FileGroup::kNone, FileFormat::kNameTexts, "",
     ManifestText::kSearchStage, ManifestText::kSearchAndCheck},
    {IndexFile::kHanziPageMinima, "ZW_min.idx",
     "page minima of the Chinese-character index, by the ranks of name.rnk", true, FileGroup::kNone,
     FileFormat::kPageMinima, "", ManifestText::kSearchStage, ManifestText::kSearch},
    {IndexFile::kPinyinPageMinima, "PY_min.idx",
     "page minima of the pinyin initials index, by the ranks of name.rnk", true, FileGroup::kNone,
     FileFormat::kPageMinima, "", ManifestText::kSearchStage, ManifestText::kSearch},
    {IndexFile::kEnglishPageMinima, "ENG_min.idx",
     "page minima of the English index, by the ranks of enm.rnk", true, FileGroup::kNone,
     FileFormat::kPageMinima, "", ManifestText::kSearchStage, ManifestText::kSearch},
    {IndexFile::kTelephonePageMinima, "TL_min.idx",
     "page minima of the telephone index, without ranks", true, FileGroup::kNone,
     FileFormat::kPageMinima, "", ManifestText::kSearchStage, ManifestText::kSearch},
    {IndexFile::kAreaPinyinPageMinima, "Ada_PY_min.idx",
     "page minima of the area pinyin initials index, without ranks", true, FileGroup::kNone,
     FileFormat::kPageMinima, "", ManifestText::kSearchStage, ManifestText::kSearch},
    {IndexFile::kFullPinyinPageMinima, "FPY_min.idx",
     "page minima of the full-pinyin index, by the ranks of name.rnk", true, FileGroup::kNone,
     FileFormat::kPageMinima, "", ManifestText::kSearchStage, ManifestText::kSearch},
    {IndexFile::kAreaFullPinyinPageMinima, "Ada_FPY_min.idx",
     "page minima of the area full-pinyin index, without ranks", true, FileGroup::kNone,
     FileFormat::kPageMinima, "", ManifestText::kSearchStage, ManifestText::kSearch},
    {IndexFile::kAreaHanziSuffixIndex, "Ada_ZW_sfx.idx",
     "suffix index of area names in Chinese characters", false, FileGroup::kAreaNames,
     FileFormat::kSuffixIndex, "CHN-hanzi-vordex", ManifestText::kSearchStage,
     ManifestText::kSearchAndCheck},
    {IndexFile::kAreaEnglishSuffixIndex, "Ada_ENG_sfx.idx", "suffix index of area names in English",
     false, FileGroup::kAreaNames, FileFormat::kSuffixIndex, "CHN-eng-vordex",
     ManifestText::kSearchStage, ManifestText::kSearchAndCheck},
    {IndexFile::kAreaEnglishPad, "Ada_ENG.pad", "pad of the area English index", false,
     FileGroup::kAreaNames, FileFormat::kPad, "", ManifestText::kSearchStage,
     ManifestText::kSearchAndCheck},
    {IndexFile::kAreaHanziNameTexts, "Ada_ZW_txt.idx",
     "name texts of the area Chinese-character index", true, FileGroup::kNone,
     FileFormat::kNameTexts, "", ManifestText::kSearchStage, ManifestText::kSearchAndCheck},
    {IndexFile::kAreaEnglishNameTexts, "Ada_ENG_txt.idx", "name texts of the area English index",
     true, FileGroup::kNone, FileFormat::kNameTexts, "", ManifestText::kSearchStage,
     ManifestText::kSearchAndCheck},
    {IndexFile::kAreaHanziPageMinima, "Ada_ZW_min.idx",
     "page minima of the area Chinese-character index, without ranks", true, FileGroup::kNone,
     FileFormat::kPageMinima, "", ManifestText::kSearchStage, ManifestText::kSearch},
    {IndexFile::kAreaEnglishPageMinima, "Ada_ENG_min.idx",
     "page minima of the area English index, without ranks", true, FileGroup::kNone,
     FileFormat::kPageMinima, "", ManifestText::kSearchStage, ManifestText::kSearch},
    {IndexFile::kHanziTermNext, "ZW_nxt.idx",
     "the characters after the terms of the short keywords many root names of the "
     "Chinese-character index match, with their counts per column, written with its character "
     "postings",
     true, FileGroup::kNone, FileFormat::kTermNext, "", ManifestText::kSearchStage,
     ManifestText::kSearchAndCheck},
    {IndexFile::kHanziAreaTermNext, "ZW_anx.idx",
     "the same for the areas with a section of their own in the Chinese-character index, "
     "of the keywords many names of the area match, written with its term followers",
     true, FileGroup::kNone, FileFormat::kAreaTermNext, "", ManifestText::kSearchStage,
     ManifestText::kSearchAndCheck},
    {IndexFile::kPinyinRangeKeys, "PY_rng.idx",
     "range keys of the pinyin initials index: per section the ranges of the keywords just past "
     "its pad's",
     true, FileGroup::kNone, FileFormat::kRangeKeys, "", ManifestText::kSearchStage,
     ManifestText::kSearchAndCheck},
    {IndexFile::kEnglishRangeKeys, "ENG_rng.idx",
     "range keys of the English index: per section the ranges of the keywords just past its pad's",
     true, FileGroup::kNone, FileFormat::kRangeKeys, "", ManifestText::kSearchStage,
     ManifestText::kSearchAndCheck},
    {IndexFile::kTelephoneRangeKeys, "TL_rng.idx",
     "range keys of the telephone index: per section the ranges of the keywords just past its "
     "pad's",
     true, FileGroup::kNone, FileFormat::kRangeKeys, "", ManifestText::kSearchStage,
     ManifestText::kSearchAndCheck},
    {IndexFile::kAreaPinyinRangeKeys, "Ada_PY_rng.idx",
     "range keys of the area pinyin initials index: per section the ranges of the keywords just "
     "past its pad's",
     true, FileGroup::kNone, FileFormat::kRangeKeys, "", ManifestText::kSearchStage,
     ManifestText::kSearchAndCheck},
    {IndexFile::kFullPinyinRangeKeys, "FPY_rng.idx",
     "range keys of the full-pinyin index: per section the ranges of the keywords just past its "
     "pad's",
     true, FileGroup::kNone, FileFormat::kRangeKeys, "", ManifestText::kSearchStage,
     ManifestText::kSearchAndCheck},
    {IndexFile::kAreaFullPinyinRangeKeys, "Ada_FPY_rng.idx",
     "range keys of the area full-pinyin index: per section the ranges of the keywords just past "
     "its pad's",
     true, FileGroup::kNone, FileFormat::kRangeKeys, "", ManifestText::kSearchStage,
     ManifestText::kSearchAndCheck},
    {IndexFile::kAreaEnglishRangeKeys, "Ada_ENG_rng.idx",
     "range keys of the area English index: per section the ranges of the keywords just past its "
     "pad's",
     true, FileGroup::kNone, FileFormat::kRangeKeys, "", ManifestText::kSearchStage,
     ManifestText::kSearchAndCheck},
};

// Rows and formats sit at the place of their id, so that a lookup is one
// index.
constexpr bool RowsInIdOrder() {
  // Catches swapped rows, and also a missing one: the entries past the last initializer are
  // zero-filled and so carry id 0, which matches at place 0 only. With 52 rows, entry 52 would
  // have id 0 and the answer would be false.
  for (size_t i = 0; i < kIndexFileCount; ++i) {
    if (static_cast<size_t>(kIndexSetManifest[i].id) != i) return false;
  }
  // The same test for the formats, on which FormatEnding relies.
  for (size_t i = 0; i < kFileFormatCount; ++i) {
    if (static_cast<size_t>(kFileFormats[i].id) != i) return false;
  }
  // Only the ids have been compared. That a name is unique and ends as its format demands is left
  // to whoever edits the row.
  return true;
}
// Evaluated at compile time in each source that includes this header, so a misplaced row stops the
// build instead of giving a lookup the name of another file.
static_assert(RowsInIdOrder(), "manifest rows out of id order");

// Returns a reference into the constant table, so nothing is copied and it stays valid for the
// whole run. The argument has to be one of the listed ids: the index is not checked at run time,
// though a value past the table fails to compile where a constant is required.
constexpr const IndexFileRow& ManifestRow(IndexFile file) {
  return kIndexSetManifest[static_cast<size_t>(file)];
}

// The file's name in the index directory.
constexpr const char* FileName(IndexFile file) { return ManifestRow(file).name; }

// The keyword generator a suffix index has unless the build configures
// another; "" for the other files.
constexpr const char* DefaultGenerator(IndexFile file) { return ManifestRow(file).generator; }

// The ending every file of `format` has ("_sfx.idx", ".pad", ...).
constexpr const char* FormatEnding(FileFormat format) {
  // Lets a caller get from one file of an index to another by swapping endings: "Ada_PY_sfx.idx"
  // without the "_sfx.idx" of kSuffixIndex leaves "Ada_PY", and the "_txt.idx" of kNameTexts makes
  // it "Ada_PY_txt.idx". As in ManifestRow, the format has to be one of the listed values.
  return kFileFormats[static_cast<size_t>(format)].ending;
}

// Every file name of an index directory, the optional ones included, in
// the manifest's order.
const std::vector<std::string>& EveryIndexFileName();

// The optional ones.
const std::vector<std::string>& OptionalIndexFileNames();

// The files of `group` (FileGroup::kFullPinyin: the four full-pinyin
// files; FileGroup::kAreaNames: the areas' Chinese-character and English
// indexes and the English pad), in the manifest's order.
const std::vector<std::string>& GroupFileNames(FileGroup group);

// Whether `name` is the name of a file of an index set.
bool IsIndexSetFile(const std::string& name);

}  // namespace Query

#endif  // VN_INDEXSET_INDEX_SET_MANIFEST_H_
