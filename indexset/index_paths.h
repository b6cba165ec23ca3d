// IndexPaths: the six file paths of one index file set, and the builders
// that make them from the index directory for each kind of search.
//
// Each builder copies the directory text, appends one kPathSeparator
// (always, also after a directory that already ends in one), and appends
// the file name of each role (indexset/index_set_manifest.h) to its
// entry; an entry the set lacks is left
// empty (""). The record is filled and returned; the builders never check
// that a file exists.
//
// Refusal: when the directory is a null pointer, or when the directory,
// the separator and the longest file name of the set do not fit in the 256
// characters of an entry, every entry is left empty, so that opening the
// set fails instead of naming another (cut) file.
//
// The directory text ends at its first NUL, but no more than
// `directoryField` bytes are ever read: a directory held in the settings'
// 200-byte field is taken whole even when the caller left no terminator in
// it. Callers with a longer buffer pass its size.
//
// Plain functions of their arguments: any thread.
#ifndef VN_INDEXSET_INDEX_PATHS_H_
#define VN_INDEXSET_INDEX_PATHS_H_

#include <cstddef>

namespace Query {

// Size of each entry: 256 characters and the terminator.
constexpr size_t kIndexPathSize = 257;

// Width of the settings' index directory field; the default bound on how
// far a builder reads its directory argument.
constexpr size_t kDirectoryFieldSize = 200;

// The separator between the directory and a file name on this platform.
#ifdef _WIN32
constexpr char kPathSeparator = '\\';
#else
constexpr char kPathSeparator = '/';
#endif

struct IndexPaths {
  char mapFile[kIndexPathSize];           // map data file
  char featureIndexFile[kIndexPathSize];  // feature index file
  char areaDataFile[kIndexPathSize];      // area data file
  char suffixIndexFile[kIndexPathSize];   // suffix index file
  char rankFile[kIndexPathSize];          // rank file; "" if none
  char padFile[kIndexPathSize];           // pad file; "" if none
};

// Map data, feature index and area data files of the point-of-interest
// set; entries 3 to 5 hold the directory and its separator only.
IndexPaths& BuildIndexPaths(const char* directory, IndexPaths& paths,
                            size_t directoryField = kDirectoryFieldSize);

// Names of points of interest and roads in Chinese characters.
IndexPaths& BuildHanziPaths(const char* directory, IndexPaths& paths,
                            size_t directoryField = kDirectoryFieldSize);
// The same names in pinyin.
IndexPaths& BuildPinyinPaths(const char* directory, IndexPaths& paths,
                             size_t directoryField = kDirectoryFieldSize);
// The same names in full pinyin (ranked like the pinyin initials).
IndexPaths& BuildFullPinyinPaths(const char* directory, IndexPaths& paths,
                                 size_t directoryField = kDirectoryFieldSize);
// The same names in English.
IndexPaths& BuildEnglishPaths(const char* directory, IndexPaths& paths,
                              size_t directoryField = kDirectoryFieldSize);
// Points of interest by telephone number (no rank file).
IndexPaths& BuildTelephonePaths(const char* directory, IndexPaths& paths,
                                size_t directoryField = kDirectoryFieldSize);
// Crossroads, Chinese (no pad file).
IndexPaths& BuildCrossroadPaths(const char* directory, IndexPaths& paths,
                                size_t directoryField = kDirectoryFieldSize);
// Crossroads, English (no pad file).
IndexPaths& BuildEnglishCrossroadPaths(const char* directory, IndexPaths& paths,
                                       size_t directoryField = kDirectoryFieldSize);
// Administrative areas (their own map data and feature index; no rank file).
IndexPaths& BuildAreaPoiPaths(const char* directory, IndexPaths& paths,
                              size_t directoryField = kDirectoryFieldSize);

// Administrative areas in full pinyin.
IndexPaths& BuildAreaFullPinyinPaths(const char* directory, IndexPaths& paths,
                                     size_t directoryField = kDirectoryFieldSize);
// Administrative areas in Chinese characters (no pad file).
IndexPaths& BuildAreaHanziPaths(const char* directory, IndexPaths& paths,
                                size_t directoryField = kDirectoryFieldSize);
// Administrative areas in English.
IndexPaths& BuildAreaEnglishPaths(const char* directory, IndexPaths& paths,
                                  size_t directoryField = kDirectoryFieldSize);

}  // namespace Query

#endif  // VN_INDEXSET_INDEX_PATHS_H_
