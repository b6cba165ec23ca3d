// The entries of one section's suffix array that begin with a key, found
// with few probes. Every probe reads an entry and its name's text, and on
// a large map nearly every one is a block the cache does not hold, so the
// number of probes is what a keyword's range costs. Halving takes two
// probes per doubling of the section; the probes here are guessed from
// the texts at the two bounds known so far (where the key's value lies
// between theirs), which on texts spread evenly over their alphabet, such
// as telephone numbers, lands next to the bound in a few probes. A guess
// that does not halve the bounds is followed by a halving, so no search
// takes more than about twice the probes of halving alone.
#ifndef VN_SFX_PREFIX_RANGE_H_
#define VN_SFX_PREFIX_RANGE_H_

#include <cstdint>

#include "sfx/section_search.h"

namespace Query {
namespace Internal {
namespace Base {

// Sets context.lo/hi to the entries beginning with the n bytes of `key`
// (n > 0); an empty range at 0 when there are none. The same range as
// halving finds. False when a probe cannot be read or the entries are not
// in order around the range.
bool FindGuessedPrefixRange(SectionSearch::SearchContext& context, const uint8_t* key, uint32_t n);

}  // namespace Base
}  // namespace Internal
}  // namespace Query

#endif  // VN_SFX_PREFIX_RANGE_H_
