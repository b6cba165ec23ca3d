/*
 * Computes the size and stamp that identify a suffix index, and opens companion files that record
 * both. The stamp chains two steps: the result for the header goes into that for the section
 * table. The FileDataReader overload looks in a process-wide memory first and falls back to the
 * DataReader overload, which does the reading. OpenWrittenFor closes its target, has
 * CheckWrittenFor compare magic, version, size and stamp in that order, and closes the target
 * again on failure.
 */
#include "sfx/suffix_index_stamp.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string>

#include "mapdata/little_endian.h"
#include "mapdata/remembered_stamps.h"
#include "sfx/char_postings_format.h"
#include "sfx/suffix_index_format.h"

using VnBase::Status;

namespace Query {
namespace Internal {
namespace {

namespace sfx = SuffixIndexFormat;
using Utility::FileBlockCache::FileKey;

// The stamps taken last, one per suffix index file of a few index sets.
Utility::RememberedStamps remembered;

}  // namespace

bool SuffixIndexStamp(const char* path, uint64_t& size, uint64_t& stamp) {
  Utility::FileDataReader file;
  // The cast selects the DataReader overload; a plain `file` would match the FileDataReader one
  // and go through the remembered stamps.
  return path != nullptr && file.Open(path).ok() &&
         SuffixIndexStamp(static_cast<Utility::DataReader&>(file), size, stamp);
}

bool SuffixIndexStamp(Utility::DataReader& file, uint64_t& size, uint64_t& stamp) {
  uint8_t header[sfx::kHeaderSize];
  if (!file.Read(0, header, sizeof header)) return false;
  size = file.Size();
  const uint32_t sections = Utility::DecodeU32(header) & sfx::kSectionCountMask;
  const uint32_t tableAt = Utility::DecodeU32(header + sfx::kSectionTableOffsetOffset);
  const uint64_t tableBytes = uint64_t{sfx::kSectionRecordSize} * sections;
  // tableAt is compared first so that the subtraction cannot wrap. With a size of 1000 and a table
  // at 900, a table of 100 bytes passes and one of 101 fails.
  if (tableAt > size || tableBytes > size - tableAt) return false;
  // Not cleared: the read fills it.
  std::unique_ptr<uint8_t[]> table(new (std::nothrow) uint8_t[static_cast<size_t>(tableBytes) + 1]);
  if (table == nullptr) return false;
  // With no sections there is nothing to read, and the stamp is taken over zero table bytes.
  if (tableBytes > 0 && !file.Read(tableAt, table.get(), static_cast<uint32_t>(tableBytes)))
    return false;
  stamp = CharPostingsFormat::Stamp(table.get(), static_cast<size_t>(tableBytes),
                                    CharPostingsFormat::Stamp(header, sizeof header));
  return true;
}

bool SuffixIndexStamp(Utility::FileDataReader& file, uint64_t& size, uint64_t& stamp) {
  FileKey key;
  if (!file.Identity(key)) return false;
  if (remembered.Find(key, size, stamp)) return true;
  // Without the cast this call would resolve to this same function and recurse without end. A
  // failure is not remembered, so the next call reads again.
  if (!SuffixIndexStamp(static_cast<Utility::DataReader&>(file), size, stamp)) return false;
  remembered.Keep(key, size, stamp);
  return true;
}

namespace {

// Leaves `file` open on a late failure; OpenWrittenFor closes it. The minimum of 24 header bytes
// is 4 of magic, 4 of version, 8 of size and 8 of stamp.
Status CheckWrittenFor(const char* path, const char (&magic)[4], uint32_t oldest, uint32_t newest,
                       Utility::FileDataReader& suffixIndex, Utility::FileDataReader& file,
                       uint8_t* header, uint32_t headerSize) {
  if (path == nullptr || header == nullptr || headerSize < 24) {
    return Status::InvalidArgument("no file or header to read");
  }
  uint64_t size = 0, stamp = 0;
  if (!SuffixIndexStamp(suffixIndex, size, stamp)) {
    return Status::IoError("the header or section table of its suffix index cannot be read")
        .In(path);
  }
  VN_RETURN_IF_FAILED(file.OpenThroughCache(path));
  if (file.Size() < headerSize) {
    return Status::CorruptAt(path, file.Size(),
                             "header shorter than " + std::to_string(headerSize) + " bytes");
  }
  if (!file.Read(0, header, headerSize)) return Status::IoError("header cannot be read").In(path);
  if (!std::equal(header, header + 4, reinterpret_cast<const uint8_t*>(magic))) {
    return Status::CorruptAt(path, 0, "bad magic");
  }
  const uint32_t found = Utility::DecodeU32(header + 4);
  if (found < oldest || found > newest) {
    return Status::Unsupported("version " + std::to_string(found) + ", this reader reads " +
                               std::to_string(oldest) +
                               (newest != oldest ? " to " + std::to_string(newest) : ""))
        .In(path)
        .At(4);
  }
  // The low word comes first: words 5 and 1 give 2^32 + 5.
  auto u64 = [header](uint32_t at) {
    return Utility::DecodeU32(header + at) | uint64_t{Utility::DecodeU32(header + at + 4)} << 32;
  };
  if (u64(8) != size) {
    return Status::CorruptAt(path, 8, "written for another suffix index: its size differs");
  }
  if (u64(16) != stamp) {
    return Status::CorruptAt(path, 16, "written for another suffix index: its stamp differs");
  }
  return Status();
}

}  // namespace

Status OpenWrittenFor(const char* path, const char (&magic)[4], uint32_t version,
                      Utility::FileDataReader& suffixIndex, Utility::FileDataReader& file,
                      uint8_t* header, uint32_t headerSize) {
  return OpenWrittenFor(path, magic, version, version, suffixIndex, file, header, headerSize);
}

Status OpenWrittenFor(const char* path, const char (&magic)[4], uint32_t oldest, uint32_t newest,
                      Utility::FileDataReader& suffixIndex, Utility::FileDataReader& file,
                      uint8_t* header, uint32_t headerSize) {
  // Closed up front because the first checks can fail before `file` is reopened, which would leave
  // an earlier file in it.
  file.Close();
  Status status =
      CheckWrittenFor(path, magic, oldest, newest, suffixIndex, file, header, headerSize);
  if (!status.ok()) file.Close();
  return status;
}

}  // namespace Internal
}  // namespace Query
