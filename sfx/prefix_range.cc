#include "sfx/prefix_range.h"

#include <algorithm>
#include <cstring>

namespace Query {
namespace Internal {
namespace Base {
namespace {

// Bytes of a probed suffix kept for guessing: enough to pass the prefix
// the bounds share and hold the eight bytes compared as a number.
constexpr uint32_t kKept = 64;
// Parts of at most this many entries are halved: a guess needs the texts
// at both ends, which cost more probes than a guess saves there.
constexpr uint32_t kGuessAbove = 32;

struct Probed {
  bool known = false;
  uint32_t at = 0;      // the entry
  int cmp = 0;          // as SectionSearch::CompareSuffix
  uint32_t length = 0;  // bytes kept of the suffix
  uint8_t bytes[kKept];
};

bool Probe(SectionSearch::SearchContext& c, const uint8_t* key, uint32_t n, uint32_t i,
           Probed& out) {
  SuffixEntry entry;
  if (!c.index->Read(i, 1, &entry)) return false;
  uint8_t text[SectionSearch::kNameBytes];
  const int m = c.names->Read(entry.nameId, text, sizeof text);
  if (m < 0 || static_cast<uint32_t>(m) < entry.bytePos) return false;
  const uint32_t suffixLength = static_cast<uint32_t>(m) - entry.bytePos;
  const uint8_t* suffix = text + entry.bytePos;
  const uint32_t common = std::min(n, suffixLength);
  out.cmp = suffixLength < n ? 1 : 0;
  for (uint32_t k = 0; k < common; ++k) {
    if (key[k] != suffix[k]) {
      out.cmp = key[k] > suffix[k] ? 1 : -1;
      break;
    }
  }
  out.length = std::min(suffixLength, kKept);
  std::memcpy(out.bytes, suffix, out.length);
  out.at = i;
  out.known = true;
  return true;
}

// The units the probed texts are made of, lowest and highest: numbers
// over them (below) give each unit of a short alphabet such as the digits
// its full weight.
struct Alphabet {
  uint32_t low = 0xFFFF;
  uint32_t high = 0;
  void Add(const Probed& p) {
    for (uint32_t k = 0; k + 1 < p.length; k += 2) {
      const uint32_t u = uint32_t{p.bytes[k]} << 8 | p.bytes[k + 1];
      low = std::min(low, u);
      high = std::max(high, u);
    }
  }
};

// The units of `s` (`length` bytes) from unit `d` on as a fraction in
// [0, 1): digits in base high - low + 2, the end of the text the least.
// Past its end a key is completed with the greatest digit when `greatest`.
double ValueAt(const uint8_t* s, uint32_t length, uint32_t d, const Alphabet& a, bool greatest) {
  const double base = static_cast<double>(a.high - a.low) + 2;
  double value = 0, weight = 1;
  for (uint32_t k = 2 * d; weight > 1e-15; k += 2) {
    weight /= base;
    double digit = greatest ? base - 1 : 0;
    if (k + 1 < length) {
      const uint32_t u = uint32_t{s[k]} << 8 | s[k + 1];
      digit = u < a.low ? 0 : u > a.high ? base - 1 : static_cast<double>(u - a.low + 1);
    } else if (!greatest) {
      break;
    }
    value += digit * weight;
  }
  return value;
}

// A probe in [lo, hi) placed where the key's value lies between those of
// `below` (the entry before lo) and `above` (the entry at hi), all read
// past the units the two share. False when the texts say nothing of where
// (the key outside their shared units, or these too long for the bytes
// kept).
bool Guess(const Probed& below, const Probed& above, const Alphabet& alphabet, const uint8_t* key,
           uint32_t n, bool upper, uint32_t lo, uint32_t hi, uint32_t& at) {
  const uint32_t shorter = std::min(below.length, above.length) / 2;
  uint32_t d = 0;
  while (d < shorter && below.bytes[2 * d] == above.bytes[2 * d] &&
         below.bytes[2 * d + 1] == above.bytes[2 * d + 1])
    ++d;
  if (alphabet.low > alphabet.high || 2 * d + 8 > kKept || 2 * d >= n ||
      std::memcmp(key, below.bytes, 2 * d) != 0)
    return false;
  const double vb = ValueAt(below.bytes, below.length, d, alphabet, false);
  const double va = ValueAt(above.bytes, above.length, d, alphabet, false);
  const double vk = ValueAt(key, n, d, alphabet, upper);
  if (!(va > vb)) return false;
  const double share = vk <= vb ? 0.0 : vk >= va ? 1.0 : (vk - vb) / (va - vb);
  const double pos = below.at + share * (static_cast<double>(above.at) - below.at);
  if (!(pos > lo))
    at = lo;
  else if (pos >= hi - 1)
    at = hi - 1;
  else
    at = static_cast<uint32_t>(pos);
  return true;
}

// Narrows [lo, hi) to its first entry that does not sort before the bound
// (lo == hi on return, hi when there is none). Before the lower bound lie
// the entries the key sorts after (cmp > 0), before the upper bound also
// those the key begins (cmp >= 0). `below` and `above` hold the probes of
// the entries before lo and at hi when known, and on return those next to
// the bound. `after`, when given, keeps the first entry probed that sorts
// after every entry the key begins (cmp < 0): the upper bound lies before
// it.
bool Partition(SectionSearch::SearchContext& c, const uint8_t* key, uint32_t n, bool upper,
               uint32_t& lo, uint32_t hi, Probed& below, Probed& above, Probed* after) {
  Probed p;
  Alphabet alphabet;
  alphabet.Add(below);
  alphabet.Add(above);
  auto take = [&](uint32_t i) {
    if (!Probe(c, key, n, i, p)) return false;
    alphabet.Add(p);
    if (after != nullptr && p.cmp < 0 && (!after->known || i < after->at)) *after = p;
    if (upper ? p.cmp >= 0 : p.cmp > 0) {
      lo = i + 1;
      below = p;
    } else {
      hi = i;
      above = p;
    }
    return true;
  };
  if (hi - lo > kGuessAbove) {  // the texts at both ends, for the first guess
    if (!below.known && !take(lo)) return false;
    if (lo < hi && !above.known && !take(hi - 1)) return false;
  }
  // A guess often lands beside the bound but on its far side; the next
  // guess, from the nearer texts, then closes in. Two probes that have not
  // halved the part between them are followed by a halving.
  uint32_t before1 = 0, before2 = 0;  // the part one and two probes back; 0: none
  while (lo < hi) {
    const uint32_t span = hi - lo;
    const bool guess = before2 == 0 || 2 * span <= before2;
    uint32_t mid = lo + span / 2;
    if (guess && span > kGuessAbove && below.known && above.known &&
        !Guess(below, above, alphabet, key, n, upper, lo, hi, mid))
      mid = lo + span / 2;
    if (!take(mid)) return false;
    before2 = guess ? before1 : 0;  // a halving starts the count again
    before1 = span;
  }
  return true;
}

}  // namespace

bool FindGuessedPrefixRange(SectionSearch::SearchContext& c, const uint8_t* key, uint32_t n) {
  c.lo = 0;
  c.hi = 0;
  const uint32_t count = c.index->Count();
  Probed below, above, after;
  uint32_t first = 0;
  if (!Partition(c, key, n, false, first, count, below, above, &after)) return false;
  // Unless every entry sorts before the key, `above` is the entry `first`.
  if (first == count || above.cmp != 0) return true;  // no entry begins with the key
  uint32_t end = count;
  Probed upAbove;
  if (after.known) {
    if (after.at <= first) return false;  // out of order
    end = after.at;
    upAbove = after;
  }
  uint32_t last = first + 1;
  Probed upBelow = above;
  if (!Partition(c, key, n, true, last, end, upBelow, upAbove, nullptr)) return false;
  if (upBelow.cmp != 0) return false;  // the range's last entry must begin with the key
  c.lo = first;
  c.hi = last;
  return true;
}

}  // namespace Base
}  // namespace Internal
}  // namespace Query
