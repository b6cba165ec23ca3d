// An OpenStreetMap file imported, its source read back and built into an
// index directory with the build configuration the import wrote, and a
// search through the exported functions that answers the names of a
// result page.
#ifndef VN_TESTS_IMPORTER_IMPORTED_INDEX_H_
#define VN_TESTS_IMPORTER_IMPORTED_INDEX_H_

#include <cstring>
#include <string>
#include <vector>

#include "importer/osm_import.h"
#include "indexer/builder/build_config.h"
#include "indexer/builder/index_builder.h"
#include "indexer/builder/source_parser.h"
#include "platform/code_page.h"
#include "tests/support/temp_dir.h"
#include "velnar/vnsearch.h"

namespace vntest {

// Runs import, read-back and build in the constructor, so a test only asks whether it worked and
// then searches the result. ResultNames drives one complete search session over the finished
// directory, from create to destroy, with the choices a Search holds. Names come back as bytes of
// the map's code page, so expected UTF-8 names go through InCodePage before Holds compares them,
// while typed text goes through Utf16Of.
class ImportedIndex {
 public:
  ImportedIndex(const std::string& osmFile, const std::string& configName) {
    Importer::ImportOptions options;
    configStatus = Importer::DefaultImportConfig(configName, options.config);
    if (!configStatus.ok()) return;
    // Kept before the import runs, since options is local and callers need the code page to
    // convert expected names.
    codePage = options.config.codePage;
    import = Importer::ImportOsmFile(osmFile, SourcePath(), options);
    if (!import.ok) return;
    read = Indexer::ReadSourceFile(SourcePath(), true, source);
    Indexer::BuildOptions build;
    build.strict = true;
    build.jobs = 2;
    // Reuses configStatus, so after a successful import it tells of the build configuration, not
    // the import's.
    configStatus = Indexer::LoadBuildConfig(import.buildConfigPath, build.config);
    if (!configStatus.ok()) return;
    summary = Indexer::BuildIndexDirectory(source, Directory(), build);
  }
  bool Built() const { return import.ok && read.ok && summary.ok; }
  std::string Why() const {
    return configStatus.ToString() + " / import: " + import.error + " / build: " + summary.error;
  }
  std::string SourcePath() const { return dir.File("source.jsonl"); }
  std::string Directory() const { return dir.File("index"); }

  TempDir dir;
  VnBase::Status configStatus;
  uint32_t codePage = 936;
  Importer::ImportSummary import;
  Indexer::SourceReadResult read;
  Indexer::SourceData source;
  Indexer::BuildSummary summary;
};

// The first attribute with the key wins; an absent key and an empty value both give an empty
// string.
inline std::string Attribute(const Indexer::SourceFeature& f, const std::string& key) {
  for (const auto& a : f.attributes)
    if (a.key == key) return a.value;
  return "";
}

inline std::u16string Utf16Of(const std::string& utf8) {
  // UTF-8 never needs more UTF-16 units than it has bytes, and one more holds the terminator: 解放路
  // is 9 bytes, so 10 units, passed on as a size of 20 bytes.
  std::vector<char16_t> w(utf8.size() + 1);
  if (!MbyteToWchar(65001, utf8.c_str(), w.data(), static_cast<unsigned>(2 * w.size()))) return u"";
  return std::u16string(w.data());
}

// A UTF-8 text as the map data of `codePage` holds it.
inline std::string InCodePage(const std::string& utf8, uint32_t codePage) {
  if (codePage == 65001) return utf8;
  const std::u16string w = Utf16Of(utf8);
  // Room for four bytes per UTF-16 unit and a terminator: three characters get 14 bytes.
  std::vector<char> b(4 * w.size() + 2);
  if (!WcharToMbyte(codePage, w.c_str(), b.data(), static_cast<unsigned>(b.size()))) return "";
  return std::string(b.data());
}

// What one search asks.
struct Search {
  VN_SearchStatusType type = VN_SEARCH_POI;
  int inputMethod = 0;
  std::u16string keyword;
  int level = -1;  // VN_ADA_NONE: the whole map
  int32_t adminCode = 0;
  short category = -1;
  std::u16string road;  // crossroads
};

// The names (map data bytes) of the first page the search delivers after
// the keyword is typed whole.
inline std::vector<std::string> ResultNames(const std::string& directory, const Search& s) {
  void* h = Velnar::VNSearchCreate();
  Velnar::SEARCH_SETTING setting;
  std::memset(&setting, 0, sizeof setting);
  std::snprintf(setting.indexPath, sizeof setting.indexPath, "%s", directory.c_str());
  std::snprintf(setting.mapPath, sizeof setting.mapPath, "%s/Poi_Ac.qdx", directory.c_str());
  setting.inputMethod = s.inputMethod;
  setting.maxResults = 200;
  Velnar::VNSearchSetSetting(h, setting);
  // With level -1 no area is set and adminCode is ignored.
  if (s.level >= 0) {
    Velnar::AdaInfo area{};
    area.adminCode = s.adminCode;
    Velnar::VNSearchSetAdaInfo(h, static_cast<VN_AdaLevel>(s.level), area);
  }
  if (s.category >= 0) Velnar::VNSearchSetPOICategory(h, s.category);
  if (!s.road.empty()) {
    Velnar::RoadInfo road{};
    // The copy writes no terminator; the zeros from road's initialisation supply it.
    std::copy(s.road.begin(), s.road.end(), road.roadName);
    Velnar::VNSearchSetRoadInfo(h, road);
  }
  Velnar::VNSearchSetType(h, s.type);
  unsigned results = 0, next = 0;
  Velnar::VNSearchStartAdvanced(h, results, next);
  // With no keyword the page is what the start alone delivers, as when listing the crossroads of a
  // road.
  if (!s.keyword.empty()) {
    std::u16string k = s.keyword;
    Velnar::VNSearchStep(h, &k[0], results, next);
  }
  // VNSearchGetResult is given no buffer size, so this count must keep up with maxResults above.
  std::vector<Velnar::SearchResult> page(200);
  const short n = Velnar::VNSearchGetResult(h, page.data());
  std::vector<std::string> names;
  // A count of zero or less leaves the list empty.
  for (short i = 0; i < n; ++i) names.push_back(page[static_cast<size_t>(i)].name);
  Velnar::VNSearchDestroy(h);
  return names;
}

inline bool Holds(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace vntest

#endif  // VN_TESTS_IMPORTER_IMPORTED_INDEX_H_
