// Code page library stand-in on the C library's iconv.
//
// Converters are opened once per thread and code page and reused: keyword
// generators convert a text for every probe of a binary search.
#include "platform/code_page.h"

#include <errno.h>
#include <iconv.h>

#include <atomic>
#include <cstring>

namespace {

// SetCurrentCodePage is the only writer and checks support first, so GetCodePage can answer only a
// number that IconvName knows.
std::atomic<unsigned> currentCodePage{936};

// The single list of supported code pages: a null answer is what makes a number unsupported for
// the setter and both conversions.
const char* IconvName(unsigned codePage) {
  switch (codePage) {
    case 936:
      return "GBK";
    case 54936:
      return "GB18030";
    case 65001:
      return "UTF-8";
    case 1252:
      return "CP1252";
    default:
      return nullptr;
  }
}

// Native 16-bit units; the target platform is little-endian.
const char kWideName[] = "UTF-16LE";

enum Direction { kToWide = 0, kFromWide = 1 };

// A small per-thread cache of open converters.
class ConverterCache {
 public:
  // Runs when the owning thread ends, because the cache is thread_local; no other thread can hold
  // these converters.
  ~ConverterCache() {
    for (Entry& e : entries_) {
      if (e.used) iconv_close(e.cd);
    }
  }

  // Returns an open converter, or (iconv_t)-1.
  iconv_t Get(unsigned codePage, Direction dir) {
    for (Entry& e : entries_) {
      if (e.used && e.codePage == codePage && e.dir == dir) {
        iconv(e.cd, nullptr, nullptr, nullptr, nullptr);  // reset the state
        return e.cd;
      }
    }
    const char* name = IconvName(codePage);
    if (name == nullptr) return reinterpret_cast<iconv_t>(-1);
    iconv_t cd = dir == kToWide ? iconv_open(kWideName, name) : iconv_open(name, kWideName);
    // A failed open returns before a slot is chosen, so it evicts nothing and the next call tries
    // again.
    if (cd == reinterpret_cast<iconv_t>(-1)) return cd;
    Entry& slot = entries_[next_];
    next_ = (next_ + 1) % kEntries;
    if (slot.used) iconv_close(slot.cd);
    slot = Entry{true, codePage, dir, cd};
    return cd;
  }

 private:
  struct Entry {
    bool used = false;
    unsigned codePage = 0;
    Direction dir = kToWide;
    iconv_t cd = nullptr;
  };
  // Four code pages times two directions make eight pairs, so each pair keeps its slot. A fifth
  // code page would make the round-robin replacement in Get start closing converters.
  static constexpr int kEntries = 8;
  Entry entries_[kEntries];
  int next_ = 0;
};

thread_local ConverterCache converters;

// All four supported code pages encode ASCII as itself.
bool IsAscii(const char* s, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    // Plain char may be signed, where bytes from 0x80 up are negative and would pass as ASCII
    // without the cast.
    if (static_cast<unsigned char>(s[i]) >= 0x80) return false;
  }
  return true;
}

size_t WideLength(const char16_t* s) {
  size_t n = 0;
  while (s[n] != 0) ++n;
  return n;
}

}  // namespace

unsigned GetCodePage() { return currentCodePage.load(std::memory_order_acquire); }

bool IsCodePageSupported(unsigned codePage) { return IconvName(codePage) != nullptr; }

bool SetCurrentCodePage(unsigned codePage) {
  if (!IsCodePageSupported(codePage)) return false;
  currentCodePage.store(codePage, std::memory_order_release);
  return true;
}

bool MbyteToWchar(unsigned codePage, const char* src, char16_t* dst, unsigned size) {
  if (dst == nullptr || size < 2) return false;
  // An odd size rounds down: 7 bytes hold 3 units, the terminator among them.
  const size_t capacityUnits = size / 2;  // terminator included
  dst[0] = 0;
  if (src == nullptr || !IsCodePageSupported(codePage)) return false;
  const size_t srcLen = std::strlen(src);

  // ASCII text, the empty string included, widens unit by unit and needs no converter.
  if (IsAscii(src, srcLen)) {
    if (srcLen + 1 > capacityUnits) return false;
    for (size_t i = 0; i < srcLen; ++i) dst[i] = static_cast<unsigned char>(src[i]);
    dst[srcLen] = 0;
    return true;
  }

  iconv_t cd = converters.Get(codePage, kToWide);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  char* in = const_cast<char*>(src);
  size_t inLeft = srcLen;
  char* out = reinterpret_cast<char*>(dst);
  // One unit is held back for the terminator: size 10 gives 5 units, so iconv may fill 8 bytes.
  size_t outLeft = (capacityUnits - 1) * 2;
  size_t r = iconv(cd, &in, &inLeft, &out, &outLeft);
  // iconv stops with -1 on an invalid or cut-off sequence or a full buffer, possibly after writing
  // some units; clearing dst[0] hides that partial text.
  if (r == static_cast<size_t>(-1) || inLeft != 0) {
    dst[0] = 0;
    return false;
  }
  // iconv advances `out` past what it wrote, so the distance from dst gives the length: 6 bytes
  // are 3 units.
  size_t units = static_cast<size_t>(out - reinterpret_cast<char*>(dst)) / 2;
  dst[units] = 0;
  return true;
}

bool WcharToMbyte(unsigned codePage, const char16_t* src, char* dst, unsigned size) {
  if (dst == nullptr || size < 1) return false;
  dst[0] = 0;
  if (src == nullptr || !IsCodePageSupported(codePage)) return false;
  const size_t srcLen = WideLength(src);

  bool ascii = true;
  // Stops at the first unit from 0x80 up, which sends the whole text through iconv.
  for (size_t i = 0; i < srcLen && ascii; ++i) ascii = src[i] < 0x80;
  if (ascii) {
    if (srcLen + 1 > size) return false;
    for (size_t i = 0; i < srcLen; ++i) dst[i] = static_cast<char>(src[i]);
    dst[srcLen] = 0;
    return true;
  }

  iconv_t cd = converters.Get(codePage, kFromWide);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  char* in = reinterpret_cast<char*>(const_cast<char16_t*>(src));
  size_t inLeft = srcLen * 2;
  char* out = dst;
  // One byte stays back for the terminator, and the flush below draws on the same outLeft. With
  // size 5, two double-byte GBK characters fit exactly.
  size_t outLeft = size - 1;
  size_t r = iconv(cd, &in, &inLeft, &out, &outLeft);
  if (r == static_cast<size_t>(-1) || inLeft != 0) {
    dst[0] = 0;
    return false;
  }
  // Flush any shift state (none for these code pages, but cheap to ask).
  if (iconv(cd, nullptr, nullptr, &out, &outLeft) == static_cast<size_t>(-1)) {
    dst[0] = 0;
    return false;
  }
  *out = 0;
  return true;
}
