// The builders share one routine: a table of the file name per entry
// (null: the entry is emptied; "": the directory and its separator only),
// checked against the entry size before anything is written; the names
// are the manifest's (indexset/index_set_manifest.h).
#include "indexset/index_paths.h"

#include <cstring>

#include "indexset/index_set_manifest.h"

namespace Query {
namespace {

// Entry(), FileSet::names and the set tables below all depend on this count and on one order: map,
// feature index, area data, suffix index, rank, pad.
constexpr size_t kEntryCount = 6;
// The last byte of an entry is kept for the terminating zero.
constexpr size_t kMaxPathLength = kIndexPathSize - 1;

// names[i] belongs to the entry that Entry(paths, i) returns, so reordering one side alone would
// put file names into the wrong fields.
struct FileSet {
  const char* names[kEntryCount];
};

// Lets Build loop over separately named members. `i` is not checked and must be below kEntryCount.
char* Entry(IndexPaths& paths, size_t i) {
  char* const entries[kEntryCount] = {paths.mapFile,      paths.featureIndexFile,
                                      paths.areaDataFile, paths.suffixIndexFile,
                                      paths.rankFile,     paths.padFile};
  return entries[i];
}

// Length of `text`, reading at most `limit` bytes.
size_t BoundedLength(const char* text, size_t limit) {
  // With no terminator within `limit`, the whole range counts as text, so a directory that fills
  // its field exactly needs no zero byte.
  const void* nul = std::memchr(text, '\0', limit);
  return nul ? static_cast<size_t>(static_cast<const char*>(nul) - text) : limit;
}

// Also wipes the directory when it is stored inside `paths`.
void EmptyAll(IndexPaths& paths) { std::memset(&paths, 0, sizeof paths); }

// All or nothing: either the six entries are set from `set`, or every one is empty. There is no
// error code, but since each set names a map file, an empty mapFile afterwards means the build was
// refused.
IndexPaths& Build(const char* directory, size_t directoryField, const FileSet& set,
                  IndexPaths& paths) {
  if (directory == nullptr) {
    EmptyAll(paths);
    return paths;
  }
  // memchr may look at every byte it is allowed to: bound it by the field
  // and by what an entry could ever hold.
  const size_t limit = directoryField < kMaxPathLength ? directoryField : kMaxPathLength;
  // A directory with no end within kMaxPathLength bytes gets that length here and is refused
  // below, because the separator alone no longer fits.
  const size_t dirLength = BoundedLength(directory, limit);
  // The longest name decides for all entries, so one check before the first write is enough and no
  // half-built set can result.
  size_t longestName = 0;
  for (const char* name : set.names) {
    if (name != nullptr && std::strlen(name) > longestName) {
      longestName = std::strlen(name);
    }
  }
  // dirLength < kIndexPathSize, so the sum cannot wrap.
  if (dirLength + 1 + longestName > kMaxPathLength) {
    // Were an entry 64 bytes, a directory of 50 and a longest name of 12 would give 63 and fit; a
    // name of 13 would give 64 and end here.
    EmptyAll(paths);
    return paths;
  }
  // A local copy: the directory may live inside `paths` itself.
  char dir[kIndexPathSize];
  // Copied without a terminator; later uses go by dirLength. Reading `directory` in the loop
  // instead could pick up an entry already overwritten.
  std::memcpy(dir, directory, dirLength);
  for (size_t i = 0; i < kEntryCount; ++i) {
    char* entry = Entry(paths, i);
    const char* name = set.names[i];
    if (name == nullptr) {
      entry[0] = '\0';
      continue;
    }
    std::memcpy(entry, dir, dirLength);
    // Added whatever the directory ends with, so "data" and the name "" give "data" plus one
    // separator.
    entry[dirLength] = kPathSeparator;
    const size_t nameLength = std::strlen(name);
    std::memcpy(entry + dirLength + 1, name, nameLength);
    // At most index kMaxPathLength, the last byte of the entry, thanks to the length check.
    entry[dirLength + 1 + nameLength] = '\0';
  }
  return paths;
}

// The names come from the manifest.
constexpr const char* kPoiMap = FileName(IndexFile::kPoiMapData);
constexpr const char* kPoiFid = FileName(IndexFile::kPoiFeatureIndex);
constexpr const char* kAreaMap = FileName(IndexFile::kAreaMapData);
constexpr const char* kAreaFid = FileName(IndexFile::kAreaFeatureIndex);
constexpr const char* kAreas = FileName(IndexFile::kAreaData);

// "" is not null here: the last three entries hold the directory and separator, not an empty
// string.
constexpr FileSet kBaseSet = {{kPoiMap, kPoiFid, kAreas, "", "", ""}};
constexpr FileSet kHanziSet = {{kPoiMap, kPoiFid, kAreas, FileName(IndexFile::kHanziSuffixIndex),
                                FileName(IndexFile::kNameRank), nullptr}};
constexpr FileSet kPinyinSet = {{kPoiMap, kPoiFid, kAreas, FileName(IndexFile::kPinyinSuffixIndex),
                                 FileName(IndexFile::kNameRank), FileName(IndexFile::kPinyinPad)}};
// Shares its rank file with the Hanzi and pinyin sets; only the suffix index and pad differ from
// the pinyin ones.
constexpr FileSet kFullPinyinSet = {
    {kPoiMap, kPoiFid, kAreas, FileName(IndexFile::kFullPinyinSuffixIndex),
     FileName(IndexFile::kNameRank), FileName(IndexFile::kFullPinyinPad)}};
constexpr FileSet kEnglishSet = {
    {kPoiMap, kPoiFid, kAreas, FileName(IndexFile::kEnglishSuffixIndex),
     FileName(IndexFile::kEnglishNameRank), FileName(IndexFile::kEnglishPad)}};
// No rank file, so that entry is emptied while the pad after it is still filled.
constexpr FileSet kTelephoneSet = {{kPoiMap, kPoiFid, kAreas,
                                    FileName(IndexFile::kTelephoneSuffixIndex), nullptr,
                                    FileName(IndexFile::kTelephonePad)}};
// The Hanzi suffix index again, paired with a different rank file.
constexpr FileSet kCrossroadSet = {{kPoiMap, kPoiFid, kAreas,
                                    FileName(IndexFile::kHanziSuffixIndex),
                                    FileName(IndexFile::kCrossroadRank), nullptr}};
// Unlike kEnglishSet, it leaves the pad entry empty.
constexpr FileSet kEnglishCrossroadSet = {{kPoiMap, kPoiFid, kAreas,
                                           FileName(IndexFile::kEnglishSuffixIndex),
                                           FileName(IndexFile::kEnglishCrossroadRank), nullptr}};
// The area sets switch the map and feature index but keep the same area data file as the others,
// and none has a rank file.
constexpr FileSet kAreaPoiSet = {{kAreaMap, kAreaFid, kAreas,
                                  FileName(IndexFile::kAreaPinyinSuffixIndex), nullptr,
                                  FileName(IndexFile::kAreaPinyinPad)}};
constexpr FileSet kAreaFullPinyinSet = {{kAreaMap, kAreaFid, kAreas,
                                         FileName(IndexFile::kAreaFullPinyinSuffixIndex), nullptr,
                                         FileName(IndexFile::kAreaFullPinyinPad)}};
// The one set with neither rank nor pad.
constexpr FileSet kAreaHanziSet = {
    {kAreaMap, kAreaFid, kAreas, FileName(IndexFile::kAreaHanziSuffixIndex), nullptr, nullptr}};
constexpr FileSet kAreaEnglishSet = {{kAreaMap, kAreaFid, kAreas,
                                      FileName(IndexFile::kAreaEnglishSuffixIndex), nullptr,
                                      FileName(IndexFile::kAreaEnglishPad)}};

}  // namespace

// `directoryField` is the size of the buffer holding `directory` and caps how far it is read; it
// must not exceed the real buffer unless the text is terminated earlier.
IndexPaths& BuildIndexPaths(const char* directory, IndexPaths& paths, size_t directoryField) {
  return Build(directory, directoryField, kBaseSet, paths);
}

IndexPaths& BuildHanziPaths(const char* directory, IndexPaths& paths, size_t directoryField) {
  return Build(directory, directoryField, kHanziSet, paths);
}

IndexPaths& BuildPinyinPaths(const char* directory, IndexPaths& paths, size_t directoryField) {
  return Build(directory, directoryField, kPinyinSet, paths);
}

IndexPaths& BuildFullPinyinPaths(const char* directory, IndexPaths& paths, size_t directoryField) {
  return Build(directory, directoryField, kFullPinyinSet, paths);
}

IndexPaths& BuildEnglishPaths(const char* directory, IndexPaths& paths, size_t directoryField) {
  return Build(directory, directoryField, kEnglishSet, paths);
}

IndexPaths& BuildTelephonePaths(const char* directory, IndexPaths& paths, size_t directoryField) {
  return Build(directory, directoryField, kTelephoneSet, paths);
}

IndexPaths& BuildCrossroadPaths(const char* directory, IndexPaths& paths, size_t directoryField) {
  return Build(directory, directoryField, kCrossroadSet, paths);
}

IndexPaths& BuildEnglishCrossroadPaths(const char* directory, IndexPaths& paths,
                                       size_t directoryField) {
  return Build(directory, directoryField, kEnglishCrossroadSet, paths);
}

// Takes the area pinyin suffix index and pad.
IndexPaths& BuildAreaPoiPaths(const char* directory, IndexPaths& paths, size_t directoryField) {
  return Build(directory, directoryField, kAreaPoiSet, paths);
}

IndexPaths& BuildAreaFullPinyinPaths(const char* directory, IndexPaths& paths,
                                     size_t directoryField) {
  return Build(directory, directoryField, kAreaFullPinyinSet, paths);
}

IndexPaths& BuildAreaHanziPaths(const char* directory, IndexPaths& paths, size_t directoryField) {
  return Build(directory, directoryField, kAreaHanziSet, paths);
}

IndexPaths& BuildAreaEnglishPaths(const char* directory, IndexPaths& paths, size_t directoryField) {
  return Build(directory, directoryField, kAreaEnglishSet, paths);
}

}  // namespace Query
