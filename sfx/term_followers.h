// Query::Internal::TermFollowers: the characters that may follow a keyword
// searched as ordered terms (the Chinese-character search), gathered from
// the texts of its matching names. A character follows a name's occurrence
// of the last term that completes an in-order match of every term (each
// term beginning after the start of the one before); a name counts once
// for each such character, and an occurrence at the text's end gives none.
// The characters are taken by the number of names they follow, most first,
// ties by code. Every position of a text may begin a term, as the
// Chinese-character generators mark them (and the character postings
// require); a splitting search whose generator marks fewer positions would
// need the marks here.
#ifndef VN_SFX_TERM_FOLLOWERS_H_
#define VN_SFX_TERM_FOLLOWERS_H_

#include <cstdint>
#include <string>
#include <vector>

namespace Query {
namespace Internal {

class TermFollowers {
 public:
  // The distinct characters of `text` that follow an occurrence of the
  // last of `terms` completing an in-order match, ascending, into `out`
  // (emptied first). None when the text does not hold the terms.
  static void OfText(const std::u16string& text, const std::vector<std::u16string>& terms,
                     std::vector<char16_t>& out);

  // Adds the followers of name `id`'s text. A name added twice (held by
  // two sections) counts once for each character; with EachNameOnce the
  // caller promises each name comes once (one section), and the
  // characters are counted as they come instead of sorted by name.
  void Add(uint32_t id, const std::u16string& text, const std::vector<std::u16string>& terms);
  void EachNameOnce(bool once) { once_ = once; }

  // The first `limit` characters in order: by the number of names, most
  // first, then by code; and forgets the names added.
  void Take(size_t limit, std::vector<char16_t>& out);
  // Forgets the names added.
  void Clear();

 private:
  struct Pair {
    char16_t unit;
    uint32_t id;
  };
  struct Counted {
    char16_t unit;
    uint32_t names;
  };
  bool once_ = false;
  std::vector<Pair> pairs_;        // the names' characters, unless once_
  std::vector<uint32_t> counts_;   // names by unit (once_), zero between searches
  std::vector<char16_t> touched_;  // the units counted in counts_
  std::vector<char16_t> scratch_;
};

}  // namespace Internal
}  // namespace Query

#endif  // VN_SFX_TERM_FOLLOWERS_H_
