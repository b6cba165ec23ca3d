// Velnar::CsrdFilter: narrows the candidates of a crossroad search to the
// crossroads of exactly one road, and lets through only the first
// candidate of each crossing at each place.
//
// A candidate passes when its attribute `attrKey` equals `value` byte for
// byte (letter case matters) or, with an index form set, when the text the
// index's generator makes of the candidate equals that form (so an English
// road name matches however it is cased, and on a folding index a Chinese
// one whichever of its traditional or simplified forms is written), its
// first point can be read, it has the
// attribute `groupKey`, and the key (micro-degree longitude, micro-degree
// latitude, `groupKey` text) was not seen before in this run. The suffix
// query installs a copy in a filter holder (kpad/index_set_query.h, SetFilter)
// and announces each run with BeginRun, which forgets the keys of the
// previous run: every run (the counting run of a keystroke, each result
// run) answers the same crossings.
//
// Copyable; a copy has its own `seen`. Used by one thread at a time (the
// one running the suffix query), without a lock.
#ifndef VN_KPAD_CSRD_FILTER_H_
#define VN_KPAD_CSRD_FILTER_H_

#include <cstdint>
#include <set>
#include <string>
#include <tuple>
#include <utility>

namespace Query {
class QueryDataReader;
namespace Internal {
class KeywordGenerator;
}  // namespace Internal
}  // namespace Query

namespace Velnar {

struct CsrdFilter {
  // One crossing at one place: x and y in micro-degrees, the group text.
  // Ordered by x, y (signed), then the text byte by byte.
  using Key = std::tuple<int32_t, int32_t, std::string>;

  CsrdFilter(const std::string& wantedValue, const std::string& wantedAttrKey,
             const std::string& wantedGroupKey)
      : value(wantedValue), attrKey(wantedAttrKey), groupKey(wantedGroupKey) {}

  // True lets the candidate `nameId` through (and remembers its key); any
  // failed read, a mismatch, a position outside the key range or a key
  // already seen answers false. Out of memory also answers false.
  bool Accept(Query::QueryDataReader& data, uint32_t nameId);

  // A new run begins: forgets every key.
  void BeginRun() { seen.clear(); }

  // Compares candidates in the index's own form: the text `generator`
  // (borrowed; it must outlive the filter) makes of each candidate against
  // `form`, the text it made of the road name.
  void CompareInIndexForm(Query::Internal::KeywordGenerator* generator, std::u16string form) {
    indexGenerator = generator;
    indexValue = std::move(form);
  }

  std::string value;     // what the compared attribute must equal
  std::string attrKey;   // the compared attribute ("Pxxx" or "ENM")
  std::string groupKey;  // with the position, names a crossing ("xrd", "exrd")
  std::set<Key> seen;    // keys accepted in the current run
  Query::Internal::KeywordGenerator* indexGenerator = nullptr;  // null: compare `value`
  std::u16string indexValue;
};

// `degrees` x 1000000 truncated toward zero into `microDegrees`; false,
// `microDegrees` untouched, when the product is not finite or not inside
// the signed 32-bit range.
bool ToMicroDegrees(double degrees, int32_t& microDegrees);

}  // namespace Velnar

#endif  // VN_KPAD_CSRD_FILTER_H_
