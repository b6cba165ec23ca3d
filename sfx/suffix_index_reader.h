// SuffixIndexReader: opens a suffix index file (FileFormat::kSuffixIndex,
// docs/formats/suffix_index.md) and selects the sections that serve one
// area; its IndexData objects read one section's suffix array and key
// directory in place.
//
// Threads: a reader and its sections belong to one suffix query and are
// used from one thread at a time (every read goes through the one file).
#ifndef VN_SFX_SUFFIX_INDEX_READER_H_
#define VN_SFX_SUFFIX_INDEX_READER_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "base/status.h"
#include "mapdata/data_reader.h"
#include "mapdata/data_set.h"
#include "mapdata/key_directory.h"
#include "sfx/section_search.h"
#include "sfx/suffix_index_format.h"

namespace Query {
namespace Internal {

// The three texts of an index header that name its keyword generator,
// each terminated within its field.
struct SuffixIndexGeneratorTexts {
  char attributeNames[32];
  char generatorName[128];
  char generatorParameter[128];
};

// Reads the generator texts of the index file at `path`, opening it on its
// own. False when the file cannot be opened or is shorter than its header.
bool ReadSuffixIndexGeneratorTexts(const char* path, SuffixIndexGeneratorTexts& out);

class SuffixIndexReader {
 public:
  // One section: its suffix array and key directory, as windows of the
  // index file.
  class IndexData : public Base::KeyedSectionSearch::IndexData {
   public:
    // Binds the windows [saOffset, saOffset + saLength) and [dirOffset,
    // dirOffset + dirLength) of `file`, cut at its end. False when a
    // window starts past the end of the file.
    bool Bind(Utility::DataReader* file, uint32_t saLength, uint32_t saOffset, uint32_t dirLength,
              uint32_t dirOffset);

    uint32_t Count() override { return array_.Size() / 4; }
    bool Read(uint32_t first, uint32_t count, Base::SuffixEntry* out) override;
    // Without a directory: the whole array, nothing consumed. Otherwise the
    // directory's longest prefix of the key and its range; false when the
    // directory is damaged, its value is not two entry numbers, begin is
    // after end (compared as signed numbers, so a begin of 2^31 or more
    // passes and then lies past Count(); the searches find nothing there)
    // or end is past Count().
    bool PrefixRange(const uint8_t* key, uint32_t& length, uint32_t& begin, uint32_t& end) override;

   private:
    Utility::DDataReader array_;
    Utility::DDataReader directoryWindow_;
    KeyDirectory directory_;
    bool directoryUsable_ = false;  // its header attached at Bind
  };

  SuffixIndexReader() = default;
  ~SuffixIndexReader();
  SuffixIndexReader(const SuffixIndexReader&) = delete;
  SuffixIndexReader& operator=(const SuffixIndexReader&) = delete;

  // Opens the index file and loads this reader's own copy of the area data
  // set. Closed, with the failure of the file at fault, when either cannot
  // be read, or the header is cut (offset: the file's size) or its section
  // count (0) or section table offset (4) is 0. A null `areaDataPath`
  // loads none: only areas with a section of their own are then served
  // (the root always is).
  VnBase::Status Open(const char* indexPath, const char* areaDataPath);
  void Close();

  // Builds the section list of `area`: its own section, else the nearest
  // ancestor's, else those of its nearest descendants in pre-order (the
  // list may be empty). False for an area outside 0 .. sectionCount - 1, a
  // section record that cannot be read, or a window past the file's end.
  bool SelectArea(int32_t area);

  uint32_t SectionCount() const { return static_cast<uint32_t>(sections.size()); }
  IndexData* Section(uint32_t i) { return sections[i].get(); }
  // The number of the section table record of selected section i (files
  // beside the index keep one record per section record, in that order).
  int32_t SectionRecordNumber(uint32_t i) const { return records[i]; }

  int32_t currentArea = -1;
  // An empty keyword may be answered from the allowed id ranges alone.
  bool listFlag = false;
  int32_t sectionCount = 0;
  uint32_t sectionTableOffset = 0;

  // The open index file itself (for the files that belong to it).
  Utility::FileDataReader& File() { return indexFile; }
  // The reader's copy of the area data set, loaded by Open from the same
  // index set (closed while the reader is): the areas a code names for
  // this index. Used by one thread at a time, as the reader.
  Utility::DataSet& AreaData() { return areaData; }

 private:
  using SectionRecord = SuffixIndexFormat::SectionRecord;
  struct Chosen {
    int32_t record;
    SectionRecord section;
  };
  bool ReadSection(int32_t area, SectionRecord& out);
  bool CollectDescendantSections(int32_t area, std::vector<Chosen>& out);

  std::vector<std::unique_ptr<IndexData>> sections;
  std::vector<int32_t> records;  // of sections
  Utility::DataSet areaData;
  Utility::DDataReader fileWindow;
  Utility::FileDataReader indexFile;
};

}  // namespace Internal
}  // namespace Query

#endif  // VN_SFX_SUFFIX_INDEX_READER_H_
