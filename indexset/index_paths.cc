// The builders share one routine: a table of the file name per entry
// (null: the entry is emptied; "": the directory and its separator only),
// checked against the entry size before anything is written.
#include "indexset/index_paths.h"

#include <cstring>

namespace Query {
namespace {

constexpr size_t kEntryCount = 6;
constexpr size_t kMaxPathLength = kIndexPathSize - 1;

struct FileSet {
  const char* names[kEntryCount];
};

char* Entry(IndexPaths& paths, size_t i) {
  char* const entries[kEntryCount] = {paths.mapFile,      paths.featureIndexFile,
                                      paths.areaDataFile, paths.suffixIndexFile,
                                      paths.rankFile,     paths.padFile};
  return entries[i];
}

// Length of `text`, reading at most `limit` bytes.
size_t BoundedLength(const char* text, size_t limit) {
  const void* nul = std::memchr(text, '\0', limit);
  return nul ? static_cast<size_t>(static_cast<const char*>(nul) - text) : limit;
}

void EmptyAll(IndexPaths& paths) { std::memset(&paths, 0, sizeof paths); }

IndexPaths& Build(const char* directory, size_t directoryField, const FileSet& set,
                  IndexPaths& paths) {
  if (directory == nullptr) {
    EmptyAll(paths);
    return paths;
  }
  // memchr may look at every byte it is allowed to: bound it by the field
  // and by what an entry could ever hold.
  const size_t limit = directoryField < kMaxPathLength ? directoryField : kMaxPathLength;
  const size_t dirLength = BoundedLength(directory, limit);
  size_t longestName = 0;
  for (const char* name : set.names) {
    if (name != nullptr && std::strlen(name) > longestName) {
      longestName = std::strlen(name);
    }
  }
  // dirLength < kIndexPathSize, so the sum cannot wrap.
  if (dirLength + 1 + longestName > kMaxPathLength) {
    EmptyAll(paths);
    return paths;
  }
  // A local copy: the directory may live inside `paths` itself.
  char dir[kIndexPathSize];
  std::memcpy(dir, directory, dirLength);
  for (size_t i = 0; i < kEntryCount; ++i) {
    char* entry = Entry(paths, i);
    const char* name = set.names[i];
    if (name == nullptr) {
      entry[0] = '\0';
      continue;
    }
    std::memcpy(entry, dir, dirLength);
    entry[dirLength] = kPathSeparator;
    const size_t nameLength = std::strlen(name);
    std::memcpy(entry + dirLength + 1, name, nameLength);
    entry[dirLength + 1 + nameLength] = '\0';
  }
  return paths;
}

constexpr FileSet kBaseSet = {{"Poi_Ac.qdx", "Poi_Ac.fid", "query.ada", "", "", ""}};
constexpr FileSet kHanziSet = {
    {"Poi_Ac.qdx", "Poi_Ac.fid", "query.ada", "ZW_sfx.idx", "name.rnk", nullptr}};
constexpr FileSet kPinyinSet = {
    {"Poi_Ac.qdx", "Poi_Ac.fid", "query.ada", "PY_sfx.idx", "name.rnk", "PY.pad"}};
constexpr FileSet kFullPinyinSet = {
    {"Poi_Ac.qdx", "Poi_Ac.fid", "query.ada", "FPY_sfx.idx", "name.rnk", "FPY.pad"}};
constexpr FileSet kEnglishSet = {
    {"Poi_Ac.qdx", "Poi_Ac.fid", "query.ada", "ENG_sfx.idx", "enm.rnk", "ENG.pad"}};
constexpr FileSet kTelephoneSet = {
    {"Poi_Ac.qdx", "Poi_Ac.fid", "query.ada", "TL_sfx.idx", nullptr, "TL.pad"}};
constexpr FileSet kCrossroadSet = {
    {"Poi_Ac.qdx", "Poi_Ac.fid", "query.ada", "ZW_sfx.idx", "xrd.rnk", nullptr}};
constexpr FileSet kEnglishCrossroadSet = {
    {"Poi_Ac.qdx", "Poi_Ac.fid", "query.ada", "ENG_sfx.idx", "exrd.rnk", nullptr}};
constexpr FileSet kAreaPoiSet = {
    {"Ada_POI.qdx", "Ada_POI.fid", "query.ada", "Ada_PY_sfx.idx", nullptr, "Ada_PY.pad"}};
constexpr FileSet kAreaFullPinyinSet = {
    {"Ada_POI.qdx", "Ada_POI.fid", "query.ada", "Ada_FPY_sfx.idx", nullptr, "Ada_FPY.pad"}};

}  // namespace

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

IndexPaths& BuildAreaPoiPaths(const char* directory, IndexPaths& paths, size_t directoryField) {
  return Build(directory, directoryField, kAreaPoiSet, paths);
}

IndexPaths& BuildAreaFullPinyinPaths(const char* directory, IndexPaths& paths,
                                     size_t directoryField) {
  return Build(directory, directoryField, kAreaFullPinyinSet, paths);
}

}  // namespace Query
