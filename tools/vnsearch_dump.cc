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

using VnBase::Status;

namespace VnTool {
namespace {

using Indexer::CheckedFile;
namespace sx = Query::Internal::SuffixIndexFormat;
namespace pf = Query::Internal::PadFormat;
namespace fid = Query::FeatureIndexFormat;

// The sizes are compared first because the subtraction would wrap round for a name shorter than
// the ending.
bool EndsWith(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// Keys are bytes that need not be printable, so each becomes two hex digits: the bytes 0x41 0x0a
// give "410a". Going through unsigned char keeps bytes from 0x80 up from being sign-extended into
// longer numbers, which would not fit `b`.
std::string Hex(const std::string& key) {
  std::string out;
  char b[4];
  for (unsigned char c : key) {
    std::snprintf(b, sizeof b, "%02x", c);
    out += b;
  }
  return out.empty() ? "(empty)" : out;
}

// Prints the header, then for each section in use its entries and its key directory. `limit`
// applies to entries and keys separately within each section, while the sections themselves are
// not limited. As in the other dumps here, the first read that fails ends the dump with its
// status, after the lines already printed.
Status DumpSuffixIndex(const CheckedFile& f, uint32_t limit) {
  uint32_t first = 0, table = 0;
  // The generator texts are read from the header as a whole.
  VN_RETURN_IF_FAILED(f.Need(0, sx::kHeaderSize, "header"));
  // This one word carries both the section count and the empty-keyword listing switch;
  // SectionCountOf and ListShortcutOf take it apart.
  VN_RETURN_IF_FAILED(f.U32(0, "header", first));
  VN_RETURN_IF_FAILED(f.U32(4, "header", table));
  // Leaves out the field's last byte and cuts at the first NUL; without a NUL, find gives npos and
  // the rest is kept whole. It does no bounds check of its own and relies on the header check
  // above.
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
    // Computed in 64 bits so that a damaged table offset or section count cannot wrap round to a
    // position inside the file; Need then sees the true offset.
    uint64_t at = table + uint64_t{a} * sx::kSectionRecordSize;
    VN_RETURN_IF_FAILED(f.Need(at, sx::kSectionRecordSize, "section record"));
    sx::SectionRecord s =
        sx::DecodeSectionRecord(reinterpret_cast<const uint8_t*>(f.bytes.data()) + at);
    // Offset 0 marks an area without a section; its directory is passed over with it.
    if (s.saOffset == 0) continue;
    std::printf("area %u: %u entries at %u, directory %u bytes at %u\n", a, s.saLength / 4,
                s.saOffset, s.dirLength, s.dirOffset);
    // saLength counts bytes and an entry takes four, so a length of 40 means entries 0 to 9.
    for (uint32_t e = 0; e < s.saLength / 4 && e < limit; ++e) {
      uint32_t v = 0;
      VN_RETURN_IF_FAILED(f.U32(s.saOffset + uint64_t{e} * 4, "entry", v));
      std::printf("  entry %u: name %u at %u\n", e, sx::EntryNameId(v), sx::EntryCharPos(v));
    }
    uint32_t shown = 0;
    if (s.dirLength == 0) continue;
    VN_RETURN_IF_FAILED(Indexer::WalkKeyDirectory(
        f, s.dirOffset, s.dirLength, [&](const std::string& key, uint64_t v, uint32_t) {
          // Success is returned past the limit too, so the limit does not end the walk: later keys
          // are merely not printed, and their values are not read.
          if (shown++ < limit) {
            // The last field first, as the dump has always reported a fault.
            uint32_t begin = 0, end = 0;
            VN_RETURN_IF_FAILED(f.U32(v + 4, "value", end));
            VN_RETURN_IF_FAILED(f.U32(v, "value", begin));
            std::printf("  key %s: entries [%u, %u)\n", Hex(key).c_str(), begin, end);
          }
          return Status();
        }));
  }
  return Status();
}

// The header is four 32-bit words, followed at byte 16 by the alphabet in 16-bit units. The cell
// table holds eight bytes per area and category pair: the offset and length of that pair's keyword
// directory.
Status DumpPad(const CheckedFile& f, uint32_t limit) {
  uint32_t areas = 0, cats = 0, alpha = 0, cells = 0;
  VN_RETURN_IF_FAILED(f.U32(0, "header", areas));
  VN_RETURN_IF_FAILED(f.U32(4, "header", cats));
  VN_RETURN_IF_FAILED(f.U32(8, "header", alpha));
  VN_RETURN_IF_FAILED(f.U32(12, "header", cells));
  std::printf("pad: %u areas x %u categories, %u characters, cells at %u\nalphabet:", areas, cats,
              alpha, cells);
  for (uint32_t j = 0; j < alpha; ++j) {
    uint16_t c = 0;
    VN_RETURN_IF_FAILED(f.U16(16 + 2 * uint64_t{j}, "alphabet", c));
    std::printf(" %04x", c);
  }
  std::printf("\n");
  uint32_t shown = 0;
  // Cells run through the categories of one area before the next area: with 20 categories, cell 45
  // is area 2, category 5. Only cells with a directory count towards the limit, so empty ones are
  // skipped without using it up. Zero categories make the product 0, and the divisions by `cats`
  // are not reached.
  for (uint64_t k = 0; k < uint64_t{areas} * cats && shown < limit; ++k) {
    uint32_t off = 0, len = 0;
    VN_RETURN_IF_FAILED(f.U32(cells + k * 8, "cell", off));
    VN_RETURN_IF_FAILED(f.U32(cells + k * 8 + 4, "cell", len));
    if (len == 0) continue;
    ++shown;
    std::printf("cell area %llu category %llu: directory %u bytes at %u\n",
                static_cast<unsigned long long>(k / cats),
                static_cast<unsigned long long>(k % cats), len, off);
    uint32_t keys = 0;
    VN_RETURN_IF_FAILED(
        Indexer::WalkKeyDirectory(f, off, len, [&](const std::string& key, uint64_t v, uint32_t) {
          // Counts keys within this cell only; the next cell starts again from 0.
          if (keys++ >= limit) return Status();
          // The value's count and one flag per character of the alphabet.
          VN_RETURN_IF_FAILED(
              f.Need(v, (pf::kCountBits + uint64_t{alpha} + 7) / 8, "keyword value"));
          // The check above rounds the count bits and flag bits up to whole bytes. It has to come
          // first, because ValueCount and ValueFlag get a bare pointer and no length to test
          // against.
          const uint8_t* p = reinterpret_cast<const uint8_t*>(f.bytes.data()) + v;
          std::printf("  keyword %s: %u names, next", Hex(key).c_str(), pf::ValueCount(p));
          for (uint32_t j = 0; j < alpha; ++j) {
            // Prints the position in the alphabet, not the character: "next 0 3" means the first
            // and fourth characters of the alphabet line printed at the top.
            if (pf::ValueFlag(p, j)) std::printf(" %u", j);
          }
          std::printf("\n");
          return Status();
        }));
  }
  return Status();
}

// Shows the area records in table order, then the code directory that leads from a code to record
// numbers. Each of the two parts has its own `limit`.
Status DumpAreas(const CheckedFile& f, uint32_t limit) {
  uint32_t count = 0, table = 0, names = 0, dirOffset = 0, dirLength = 0;
  VN_RETURN_IF_FAILED(f.U32(0, "header", count));
  VN_RETURN_IF_FAILED(f.U32(4, "header", table));
  VN_RETURN_IF_FAILED(f.U32(8, "header", names));
  VN_RETURN_IF_FAILED(f.U32(16, "header", dirOffset));
  VN_RETURN_IF_FAILED(f.U32(20, "header", dirLength));
  std::printf("area data: %u records at %u, names at %u, code directory %u bytes at %u\n", count,
              table, names, dirLength, dirOffset);
  for (uint32_t i = 0; i < count && i < limit; ++i) {
    uint64_t at = table + uint64_t{i} * 20;
    VN_RETURN_IF_FAILED(f.Need(at, 20, "record"));
    Query::Internal::AreaRecord r =
        Query::Internal::DecodeAreaRecord(reinterpret_cast<const uint8_t*>(f.bytes.data()) + at);
    // Name offsets count from the start of the names, not of the file: names at 1000 and an offset
    // of 24 give byte 1024.
    const uint64_t nameAt = uint64_t{names} + r.nameOffset;
    VN_RETURN_IF_FAILED(f.Need(nameAt, 1, "area name"));
    // Takes at most 64 bytes and prints up to the first NUL, so a longer name appears cut. substr
    // stops by itself at the end of the file but throws when the start lies beyond it, which the
    // check above rules out.
    std::string name = f.bytes.substr(nameAt, 64);
    std::printf("record %u: code %d level %d parent %d, %u below, %u children, \"%s\"\n", i, r.code,
                r.level, r.parent, r.descendantCount, r.childCount,
                name.substr(0, name.find('\0')).c_str());
  }
  uint32_t shown = 0;
  return Indexer::WalkKeyDirectory(f, dirOffset, dirLength,
                                   [&](const std::string& key, uint64_t v, uint32_t len) {
                                     if (shown++ >= limit) return Status();
                                     std::printf("code \"%s\":", key.c_str());
                                     // A value is a list of four-byte record numbers, so a length
                                     // of 12 prints three. They are the numbers shown in the
                                     // "record" lines above.
                                     for (uint32_t k = 0; k < len; k += 4) {
                                       uint32_t record = 0;
                                       VN_RETURN_IF_FAILED(f.U32(v + k, "value", record));
                                       std::printf(" %u", record);
                                     }
                                     std::printf("\n");
                                     return Status();
                                   });
}

// Prints names with their four-part feature ids, then the range table by rows. `limit` bounds
// names and rows separately; a row that is shown is read across all its columns.
Status DumpFeatureIndex(const CheckedFile& f, uint32_t limit) {
  VN_RETURN_IF_FAILED(f.Need(0, fid::kHeaderSize, "header"));
  fid::Header h = fid::DecodeHeader(reinterpret_cast<const uint8_t*>(f.bytes.data()));
  std::printf("feature index: %u names at %u, %u rows x %u columns at %u, %u masks at %u\n",
              h.featureCount, h.featureIdTableOffset, h.rowCount, h.columnCount, h.rangeTableOffset,
              h.maskCount, h.maskTableOffset);
  for (uint32_t i = 0; i < h.featureCount && i < limit; ++i) {
    uint64_t at = h.featureIdTableOffset + uint64_t{i} * 16;
    uint32_t id[4] = {};
    // The last field first, as the dump has always reported a fault.
    for (uint32_t k = 4; k-- > 0;) VN_RETURN_IF_FAILED(f.U32(at + 4 * k, "id", id[k]));
    std::printf("name %u: feature (%u, %u, %u, %u)\n", i, id[0], id[1], id[2], id[3]);
  }
  for (uint32_t r = 0; r < h.rowCount && r < limit; ++r) {
    std::printf("row %u:", r);
    for (uint32_t c = 0; c < h.columnCount; ++c) {
      // The table is stored row by row with eight bytes per range: with 10 columns, row 2 column 3
      // is range 23, which starts 184 bytes into the table.
      uint64_t at = h.rangeTableOffset + (uint64_t{r} * h.columnCount + c) * 8;
      uint32_t a = 0, b = 0;
      VN_RETURN_IF_FAILED(f.U32(at, "range", a));
      VN_RETURN_IF_FAILED(f.U32(at + 4, "range", b));
      // Equal bounds are an empty range and are left out, so the column number is printed with
      // each range that remains.
      if (a != b) std::printf(" %u:[%u,%u)", c, a, b);
    }
    std::printf("\n");
  }
  return Status();
}

// Reads the header through the checked file, but the features through the map file library, which
// opens `path` itself. When the library refuses the file, that is printed as a finding and the
// status stays good, so the command still exits with 0.
Status DumpMap(const std::string& path, const CheckedFile& f, uint32_t limit) {
  // The last field first, as the dump has always reported a fault: a
  // short header at the area count.
  uint32_t codePage = 0, stamp = 0, count = 0, areas = 0;
  VN_RETURN_IF_FAILED(f.U32(QdxFormat::kAreaCountAt, "header", areas));
  VN_RETURN_IF_FAILED(f.U32(QdxFormat::kFeatureCountAt, "header", count));
  VN_RETURN_IF_FAILED(f.U32(QdxFormat::kStampAt, "header", stamp));
  VN_RETURN_IF_FAILED(f.U32(QdxFormat::kCodePageAt, "header", codePage));
  std::printf("map data: code page %u, stamp %u, %u features, %u areas\n", codePage, stamp, count,
              areas);
  QDX_FILES* files = QdxFilesCreate();
  if (files == nullptr || QdxFilesOpen(files, path.c_str(), 1) < 0) {
    QdxFilesDestroy(files);
    std::printf("the map file library refuses the file\n");
    return Status();
  }
  QDX_READER* reader = QdxReaderCreate(files);
  for (uint32_t i = 0; i < count && i < limit && reader; ++i) {
    // A feature id is made from the file's stamp and the feature's position, which is why the
    // stamp is read before the loop.
    _QDX_FEATURE_ID id = QdxFormat::MakeFeatureId(stamp, i);
    const tagLonLat* points = nullptr;
    int n = QdxFeaturePoints(reader, id, points);
    std::printf("feature %u: %d points", i, n);
    if (n > 0 && points) std::printf(", first (%.6f, %.6f)", points[0].lon, points[0].lat);
    std::printf("\n");
    char kind[6], code[21], value[301];
    // Attributes are asked for by number until the library has none to give, and at most 100 are
    // shown for a feature.
    for (int a = 0; a < 100 && QdxFeatureOneAttr(reader, id, a, kind, code, value); ++a) {
      std::string shown;
      // A value that does not convert from the file's code page is printed with its bytes as they
      // are.
      if (!Indexer::CodePageToUtf8(value, codePage, shown)) shown = value;
      std::printf("  %s = %s\n", code, shown.c_str());
    }
  }
  // The reader was created on `files`, so it is destroyed first.
  QdxReaderDestroy(reader);
  QdxFilesDestroy(files);
  return Status();
}

// The dump of `dir`/`name` as its kind is; `known` false (no dump) for a
// file that is none of an index directory.
Status Dump(const std::string& dir, const std::string& name, const DumpArguments& a, bool& known) {
  using Query::FileFormat;
  using Query::FormatEnding;
  known = true;
  CheckedFile f;
  // Loading comes before the choice by ending, so a file that fails to load is reported with that
  // fault whatever its name, and a file of unknown kind still gets its size line.
  VN_RETURN_IF_FAILED(Indexer::LoadCheckedFile(dir, name, f));
  std::printf("%s: %llu bytes\n", a.file.c_str(), static_cast<unsigned long long>(f.size()));
  if (EndsWith(name, FormatEnding(FileFormat::kSuffixIndex))) return DumpSuffixIndex(f, a.limit);
  if (EndsWith(name, FormatEnding(FileFormat::kPad))) return DumpPad(f, a.limit);
  if (EndsWith(name, FormatEnding(FileFormat::kAreaData))) return DumpAreas(f, a.limit);
  if (EndsWith(name, FormatEnding(FileFormat::kFeatureIndex))) return DumpFeatureIndex(f, a.limit);
  if (EndsWith(name, FormatEnding(FileFormat::kMapData))) return DumpMap(a.file, f, a.limit);
  if (EndsWith(name, FormatEnding(FileFormat::kRank))) {
    std::printf("rank file: %llu ranks\n", static_cast<unsigned long long>(f.size() / 4));
    for (uint32_t i = 0; i < f.size() / 4 && i < a.limit; ++i) {
      uint32_t rank = 0;
      VN_RETURN_IF_FAILED(f.U32(uint64_t{i} * 4, "rank", rank));
      std::printf("name %u: rank %u\n", i, rank);
    }
    return Status();
  }
  known = false;
  return Status();
}

}  // namespace

int RunDump(const DumpArguments& a) {
  // Splits at the last slash: "idx/a/b" gives directory "idx/a" and name "b". A name without a
  // slash is looked for in the current directory.
  std::string dir = ".", name = a.file;
  size_t slash = a.file.rfind('/');
  if (slash != std::string::npos) {
    dir = a.file.substr(0, slash);
    name = a.file.substr(slash + 1);
  }
  bool known = true;
  const Status dumped = Dump(dir, name, a, known);
  if (!dumped.ok()) {
    // About the file as it was given.
    std::fprintf(stderr, "vnsearch dump: %s\n", dumped.In(a.file).ToString().c_str());
    return 1;
  }
  // Dump returns a good status for an unknown kind, so this case has to be tested apart from the
  // faults above.
  if (!known) {
    std::fprintf(stderr, "vnsearch dump: %s: not a file of an index directory\n", a.file.c_str());
    return 1;
  }
  return 0;
}

}  // namespace VnTool
