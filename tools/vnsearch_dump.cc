// vnsearch dump: the structure of one file of an index directory as text,
// read with the same layouts the search reads.
#include <cstdio>
#include <string>

#include "area/area_data_format.h"
#include "indexer/builder/text_conversion.h"
#include "indexer/check/check_util.h"
#include "indexset/index_set_manifest.h"
#include "kpad/pad_format.h"
#include "mapdata/feature_index_format.h"
#include "platform/qdx_files.h"
#include "platform/qdx_format.h"
#include "platform/qdx_reader.h"
#include "sfx/suffix_index_format.h"
#include "tools/vnsearch_commands.h"

namespace VnTool {
namespace {

using Indexer::CheckedFile;
namespace sx = Query::Internal::SuffixIndexFormat;
namespace pf = Query::Internal::PadFormat;
namespace fid = Query::FeatureIndexFormat;

bool EndsWith(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

std::string Hex(const std::string& key) {
  std::string out;
  char b[4];
  for (unsigned char c : key) {
    std::snprintf(b, sizeof b, "%02x", c);
    out += b;
  }
  return out.empty() ? "(empty)" : out;
}

void DumpSuffixIndex(const CheckedFile& f, uint32_t limit) {
  uint32_t first = f.U32(0, "header");
  uint32_t table = f.U32(4, "header");
  auto text = [&](uint32_t at, uint32_t n) {
    std::string s = f.bytes.substr(at, n - 1);
    return s.substr(0, s.find('\0'));
  };
  std::printf("suffix index: %u sections at %u, empty-keyword listing %s\n",
              sx::SectionCountOf(first), table, sx::ListShortcutOf(first) ? "on" : "off");
  std::printf("generator \"%s\" attributes \"%s\" parameter \"%s\"\n",
              text(sx::kGeneratorNameOffset, sx::kGeneratorNameSize).c_str(),
              text(sx::kAttributeNamesOffset, sx::kAttributeNamesSize).c_str(),
              text(sx::kGeneratorParameterOffset, sx::kGeneratorParameterSize).c_str());
  for (uint32_t a = 0; a < sx::SectionCountOf(first); ++a) {
    uint64_t at = table + uint64_t{a} * sx::kSectionRecordSize;
    f.Need(at, sx::kSectionRecordSize, "section record");
    sx::SectionRecord s =
        sx::DecodeSectionRecord(reinterpret_cast<const uint8_t*>(f.bytes.data()) + at);
    if (s.saOffset == 0) continue;
    std::printf("area %u: %u entries at %u, directory %u bytes at %u\n", a, s.saLength / 4,
                s.saOffset, s.dirLength, s.dirOffset);
    for (uint32_t e = 0; e < s.saLength / 4 && e < limit; ++e) {
      uint32_t v = f.U32(s.saOffset + uint64_t{e} * 4, "entry");
      std::printf("  entry %u: name %u at %u\n", e, sx::EntryNameId(v), sx::EntryCharPos(v));
    }
    uint32_t shown = 0;
    if (s.dirLength == 0) continue;
    Indexer::WalkKeyDirectory(f, s.dirOffset, s.dirLength,
                              [&](const std::string& key, uint64_t v, uint32_t) {
                                if (shown++ < limit) {
                                  std::printf("  key %s: entries [%u, %u)\n", Hex(key).c_str(),
                                              f.U32(v, "value"), f.U32(v + 4, "value"));
                                }
                              });
  }
}

void DumpPad(const CheckedFile& f, uint32_t limit) {
  uint32_t areas = f.U32(0, "header"), cats = f.U32(4, "header");
  uint32_t alpha = f.U32(8, "header"), cells = f.U32(12, "header");
  std::printf("pad: %u areas x %u categories, %u characters, cells at %u\nalphabet:", areas, cats,
              alpha, cells);
  for (uint32_t j = 0; j < alpha; ++j) {
    uint32_t c = f.U8(16 + 2 * j) | f.U8(17 + 2 * j) << 8;
    std::printf(" %04x", c);
  }
  std::printf("\n");
  uint32_t shown = 0;
  for (uint64_t k = 0; k < uint64_t{areas} * cats && shown < limit; ++k) {
    uint32_t off = f.U32(cells + k * 8, "cell"), len = f.U32(cells + k * 8 + 4, "cell");
    if (len == 0) continue;
    ++shown;
    std::printf("cell area %llu category %llu: directory %u bytes at %u\n",
                static_cast<unsigned long long>(k / cats),
                static_cast<unsigned long long>(k % cats), len, off);
    uint32_t keys = 0;
    Indexer::WalkKeyDirectory(f, off, len, [&](const std::string& key, uint64_t v, uint32_t) {
      if (keys++ >= limit) return;
      const uint8_t* p = reinterpret_cast<const uint8_t*>(f.bytes.data()) + v;
      std::printf("  keyword %s: %u names, next", Hex(key).c_str(), pf::ValueCount(p));
      for (uint32_t j = 0; j < alpha; ++j) {
        if (pf::ValueFlag(p, j)) std::printf(" %u", j);
      }
      std::printf("\n");
    });
  }
}

void DumpAreas(const CheckedFile& f, uint32_t limit) {
  uint32_t count = f.U32(0, "header"), table = f.U32(4, "header");
  uint32_t names = f.U32(8, "header");
  std::printf("area data: %u records at %u, names at %u, code directory %u bytes at %u\n", count,
              table, names, f.U32(20, "header"), f.U32(16, "header"));
  for (uint32_t i = 0; i < count && i < limit; ++i) {
    uint64_t at = table + uint64_t{i} * 20;
    f.Need(at, 20, "record");
    Query::Internal::AreaRecord r =
        Query::Internal::DecodeAreaRecord(reinterpret_cast<const uint8_t*>(f.bytes.data()) + at);
    std::string name = f.bytes.substr(names + r.nameOffset, 64);
    std::printf("record %u: code %d level %d parent %d, %u below, %u children, \"%s\"\n", i, r.code,
                r.level, r.parent, r.descendantCount, r.childCount,
                name.substr(0, name.find('\0')).c_str());
  }
  uint32_t shown = 0;
  Indexer::WalkKeyDirectory(f, f.U32(16, "header"), f.U32(20, "header"),
                            [&](const std::string& key, uint64_t v, uint32_t len) {
                              if (shown++ >= limit) return;
                              std::printf("code \"%s\":", key.c_str());
                              for (uint32_t k = 0; k < len; k += 4)
                                std::printf(" %u", f.U32(v + k, "value"));
                              std::printf("\n");
                            });
}

void DumpFeatureIndex(const CheckedFile& f, uint32_t limit) {
  f.Need(0, fid::kHeaderSize, "header");
  fid::Header h = fid::DecodeHeader(reinterpret_cast<const uint8_t*>(f.bytes.data()));
  std::printf("feature index: %u names at %u, %u rows x %u columns at %u, %u masks at %u\n",
              h.featureCount, h.featureIdTableOffset, h.rowCount, h.columnCount, h.rangeTableOffset,
              h.maskCount, h.maskTableOffset);
  for (uint32_t i = 0; i < h.featureCount && i < limit; ++i) {
    uint64_t at = h.featureIdTableOffset + uint64_t{i} * 16;
    std::printf("name %u: feature (%u, %u, %u, %u)\n", i, f.U32(at, "id"), f.U32(at + 4, "id"),
                f.U32(at + 8, "id"), f.U32(at + 12, "id"));
  }
  for (uint32_t r = 0; r < h.rowCount && r < limit; ++r) {
    std::printf("row %u:", r);
    for (uint32_t c = 0; c < h.columnCount; ++c) {
      uint64_t at = h.rangeTableOffset + (uint64_t{r} * h.columnCount + c) * 8;
      uint32_t a = f.U32(at, "range"), b = f.U32(at + 4, "range");
      if (a != b) std::printf(" %u:[%u,%u)", c, a, b);
    }
    std::printf("\n");
  }
}

void DumpMap(const std::string& path, const CheckedFile& f, uint32_t limit) {
  std::printf("map data: code page %u, stamp %u, %u features, %u areas\n",
              f.U32(QdxFormat::kCodePageAt, "header"), f.U32(QdxFormat::kStampAt, "header"),
              f.U32(QdxFormat::kFeatureCountAt, "header"),
              f.U32(QdxFormat::kAreaCountAt, "header"));
  QDX_FILES* files = QdxFilesCreate();
  if (files == nullptr || QdxFilesOpen(files, path.c_str(), 1) < 0) {
    QdxFilesDestroy(files);
    std::printf("the map file library refuses the file\n");
    return;
  }
  QDX_READER* reader = QdxReaderCreate(files);
  uint32_t count = f.U32(QdxFormat::kFeatureCountAt, "header");
  uint32_t stamp = f.U32(QdxFormat::kStampAt, "header");
  uint32_t codePage = f.U32(QdxFormat::kCodePageAt, "header");
  for (uint32_t i = 0; i < count && i < limit && reader; ++i) {
    _QDX_FEATURE_ID id = QdxFormat::MakeFeatureId(stamp, i);
    const tagLonLat* points = nullptr;
    int n = QdxFeaturePoints(reader, id, points);
    std::printf("feature %u: %d points", i, n);
    if (n > 0 && points) std::printf(", first (%.6f, %.6f)", points[0].lon, points[0].lat);
    std::printf("\n");
    char kind[6], code[21], value[301];
    for (int a = 0; a < 100 && QdxFeatureOneAttr(reader, id, a, kind, code, value); ++a) {
      std::string shown;
      if (!Indexer::CodePageToUtf8(value, codePage, shown)) shown = value;
      std::printf("  %s = %s\n", code, shown.c_str());
    }
  }
  QdxReaderDestroy(reader);
  QdxFilesDestroy(files);
}

}  // namespace

int RunDump(const DumpArguments& a) {
  std::string dir = ".", name = a.file;
  size_t slash = a.file.rfind('/');
  if (slash != std::string::npos) {
    dir = a.file.substr(0, slash);
    name = a.file.substr(slash + 1);
  }
  try {
    CheckedFile f = Indexer::LoadCheckedFile(dir, name);
    std::printf("%s: %llu bytes\n", a.file.c_str(), static_cast<unsigned long long>(f.size()));
    using Query::FileFormat;
    using Query::FormatEnding;
    if (EndsWith(name, FormatEnding(FileFormat::kSuffixIndex)))
      DumpSuffixIndex(f, a.limit);
    else if (EndsWith(name, FormatEnding(FileFormat::kPad)))
      DumpPad(f, a.limit);
    else if (EndsWith(name, FormatEnding(FileFormat::kAreaData)))
      DumpAreas(f, a.limit);
    else if (EndsWith(name, FormatEnding(FileFormat::kFeatureIndex)))
      DumpFeatureIndex(f, a.limit);
    else if (EndsWith(name, FormatEnding(FileFormat::kMapData)))
      DumpMap(a.file, f, a.limit);
    else if (EndsWith(name, FormatEnding(FileFormat::kRank))) {
      std::printf("rank file: %llu ranks\n", static_cast<unsigned long long>(f.size() / 4));
      for (uint32_t i = 0; i < f.size() / 4 && i < a.limit; ++i) {
        std::printf("name %u: rank %u\n", i, f.U32(uint64_t{i} * 4, "rank"));
      }
    } else {
      std::fprintf(stderr, "vnsearch dump: %s: not a file of an index directory\n", a.file.c_str());
      return 1;
    }
  } catch (const Indexer::CheckFailure& failure) {
    std::fprintf(stderr, "vnsearch dump: %s: offset %llu: %s\n", a.file.c_str(),
                 static_cast<unsigned long long>(failure.fault.offset),
                 failure.fault.message.c_str());
    return 1;
  }
  return 0;
}

}  // namespace VnTool
