#include "sfx/suffix_index_reader.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "area/area_hierarchy.h"
#include "mapdata/little_endian.h"
#include "sfx/suffix_index_format.h"

using VnBase::Status;

namespace Query {
namespace Internal {

namespace fmt = SuffixIndexFormat;

bool ReadSuffixIndexGeneratorTexts(const char* path, SuffixIndexGeneratorTexts& out) {
  std::memset(&out, 0, sizeof out);
  Utility::FileDataReader file;
  if (!file.Open(path).ok()) return false;
  uint8_t header[fmt::kHeaderSize];
  if (!file.Read(0, header, sizeof header)) return false;
  // Each text ends at its field's last byte whatever the file holds there.
  std::memcpy(out.attributeNames, header + fmt::kAttributeNamesOffset,
              sizeof out.attributeNames - 1);
  std::memcpy(out.generatorName, header + fmt::kGeneratorNameOffset, sizeof out.generatorName - 1);
  std::memcpy(out.generatorParameter, header + fmt::kGeneratorParameterOffset,
              sizeof out.generatorParameter - 1);
  return true;
}

bool SuffixIndexReader::IndexData::Bind(Utility::DataReader* file, uint32_t saLength,
                                        uint32_t saOffset, uint32_t dirLength, uint32_t dirOffset) {
  if (!array_.Attach(file, saOffset, saLength)) return false;
  if (!directoryWindow_.Attach(file, dirOffset, dirLength)) return false;
  // The directory's header is read once here, not at every prefix lookup
  // (SplitSegments asks several per keyword).
  directoryUsable_ = directoryWindow_.Size() == 0 || directory_.Attach(&directoryWindow_).ok();
  return true;
}

bool SuffixIndexReader::IndexData::Read(uint32_t first, uint32_t count, Base::SuffixEntry* out) {
  if (count == 0) return true;
  const uint32_t total = Count();
  if (out == nullptr || first > total || count > total - first) return false;
  uint8_t bytes[4 * Base::SectionSearch::kBlockEntries];
  while (count > 0) {
    const uint32_t k = std::min(count, Base::SectionSearch::kBlockEntries);
    // entry: bits 8-31 name id, bits 0-7 character position
    if (!array_.Read(4 * first, bytes, 4 * k)) return false;
    for (uint32_t j = 0; j < k; ++j) {
      const uint32_t v = Utility::DecodeU32(bytes + 4 * j);
      out[j].nameId = fmt::EntryNameId(v);
      out[j].bytePos = fmt::kBytesPerChar * fmt::EntryCharPos(v);
    }
    out += k;
    first += k;
    count -= k;
  }
  return true;
}

bool SuffixIndexReader::IndexData::PrefixRange(const uint8_t* key, uint32_t& length,
                                               uint32_t& begin, uint32_t& end) {
  if (directoryWindow_.Size() == 0) {
    length = 0;
    begin = 0;
    end = Count();
    return true;
  }
  if (!directoryUsable_) return false;
  if (length != 0 && key == nullptr) return false;
  uint32_t consumed = length;
  const int32_t node = directory_.FindLongestPrefix(key, consumed);
  if (node < 0) return false;
  uint8_t value[fmt::kDirectoryValueSize];
  if (directory_.ReadValue(node, value, sizeof value) != static_cast<int32_t>(sizeof value))
    return false;
  // value: first entry, one past the last entry
  const uint32_t b = Utility::DecodeU32(value);
  const uint32_t e = Utility::DecodeU32(value + 4);
  if (static_cast<int32_t>(b) > static_cast<int32_t>(e) || e > Count()) return false;
  length = consumed;
  begin = b;
  end = e;
  return true;
}

SuffixIndexReader::~SuffixIndexReader() { Close(); }

void SuffixIndexReader::Close() {
  currentArea = -1;
  sections.clear();
  records.clear();
  sectionCount = 0;
  sectionTableOffset = 0;
  listFlag = false;
  fileWindow.Detach();
  indexFile.Close();
  areaData.Close();
}

namespace {

// The header of an open index file, its first word and the section table
// offset into `head`.
Status ReadIndexHeader(const char* path, Utility::FileDataReader& file, uint8_t (&head)[8]) {
  if (file.Size() < fmt::kHeaderSize) {
    return Status::CorruptAt(path, file.Size(),
                             "header shorter than " + std::to_string(fmt::kHeaderSize) + " bytes");
  }
  if (!file.Read(0, head, sizeof head)) return Status::IoError("header cannot be read").In(path);
  return Status();
}

}  // namespace

Status SuffixIndexReader::Open(const char* indexPath, const char* areaDataPath) {
  Close();
  Status status = indexFile.OpenThroughCache(indexPath);
  if (!status.ok()) return status;
  uint8_t head[8];
  // 0: section count (bits 0-23) and list flag (bits 24-31); 4: section table
  status = ReadIndexHeader(indexPath, indexFile, head);
  if (!status.ok()) {
    Close();
    return status;
  }
  const uint32_t word = Utility::DecodeU32(head + fmt::kFirstWordOffset);
  sectionCount = static_cast<int32_t>(fmt::SectionCountOf(word));
  listFlag = fmt::ListShortcutOf(word);
  sectionTableOffset = Utility::DecodeU32(head + fmt::kSectionTableOffsetOffset);
  if (sectionCount == 0) {
    status = Status::CorruptAt(indexPath, fmt::kFirstWordOffset, "no sections");
  } else if (sectionTableOffset == 0) {
    status =
        Status::CorruptAt(indexPath, fmt::kSectionTableOffsetOffset, "section table offset is 0");
  } else {
    if (areaDataPath != nullptr) status = areaData.Load(areaDataPath);
    if (status.ok() && !fileWindow.Attach(&indexFile, 0, indexFile.Size())) {
      status = Status::IoError("cannot be read").In(indexPath);
    }
  }
  if (!status.ok()) Close();
  return status;
}

bool SuffixIndexReader::ReadSection(int32_t area, SectionRecord& out) {
  if (area < 0 || area >= sectionCount) return false;
  const uint64_t at = uint64_t{sectionTableOffset} + uint64_t{fmt::kSectionRecordSize} * area;
  if (at > UINT32_MAX) return false;
  uint8_t b[fmt::kSectionRecordSize];
  // section record: saLength, saOffset, dirLength, dirOffset
  if (!indexFile.Read(static_cast<uint32_t>(at), b, sizeof b)) return false;
  out = fmt::DecodeSectionRecord(b);
  return true;
}

// The sections of the nearest descendants of `area` that have one, in
// pre-order. The walk visits only records inside the area's subtree, each
// at most once, and skips the subtree of every area it takes, so a damaged
// hierarchy can neither loop nor recurse deeply. A failed read ends it.
bool SuffixIndexReader::CollectDescendantSections(int32_t area, std::vector<Chosen>& out) {
  AreaRecord top;
  if (!ReadAreaRecord(areaData, area, top)) return true;
  const int64_t last = int64_t{area} + top.descendantCount;
  for (int64_t c = int64_t{area} + 1; c <= last;) {
    SectionRecord s;
    AreaRecord r;
    if (c >= sectionCount || !ReadSection(static_cast<int32_t>(c), s)) break;
    if (s.saOffset != 0) {
      out.push_back({static_cast<int32_t>(c), s});
      if (!ReadAreaRecord(areaData, c, r)) break;
      c += int64_t{r.descendantCount} + 1;  // its subtree is served by it
    } else {
      ++c;  // look at its children, which follow it
    }
  }
  return true;
}

bool SuffixIndexReader::SelectArea(int32_t area) {
  currentArea = -1;
  sections.clear();
  records.clear();
  if (area < 0 || area >= sectionCount) return false;

  std::vector<Chosen> chosen;
  try {
    // Walk up: the first area on the way to the root with a section of its
    // own serves alone. A parent is followed only when its index is smaller
    // than its child's, as in every valid file.
    for (int32_t b = area;;) {
      SectionRecord s;
      if (!ReadSection(b, s)) return false;
      if (s.saOffset != 0) {
        chosen.push_back({b, s});
        break;
      }
      AreaRecord r;
      if (b < 1 || !ReadAreaRecord(areaData, b, r)) break;
      if (r.parent < 0 || r.parent >= b) break;
      b = r.parent;
    }
    if (chosen.empty()) CollectDescendantSections(area, chosen);

    for (const Chosen& c : chosen) {
      const SectionRecord& s = c.section;
      std::unique_ptr<IndexData> d(new IndexData());
      if (!d->Bind(&fileWindow, s.saLength, s.saOffset, s.dirLength, s.dirOffset)) {
        sections.clear();
        records.clear();
        return false;
      }
      sections.push_back(std::move(d));
      records.push_back(c.record);
    }
  } catch (const std::bad_alloc&) {
    sections.clear();
    records.clear();
    return false;
  }
  currentArea = area;
  return true;
}

}  // namespace Internal
}  // namespace Query
