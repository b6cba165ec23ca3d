// Build-time tool: turns the text form of a traditional-to-simplified
// character dictionary into the compact table the Chinese-character folding
// generator searches (keyword/hanzi_fold.h).
//
//   make_fold_table DICTIONARY.txt OUTPUT.cc
//
// DICTIONARY.txt: one line per traditional form, the form, a tab, then its
// simplified candidates separated by spaces (the text that the conversion
// package's `opencc_dict -f ocd2 -t text` writes of TSCharacters.ocd2).
// What the table keeps:
// - a line whose form is one character of the 16-bit plane, mapped to its
//   first candidate when that is one such character too (the first is the
//   common reading: 餘 -> 余, 麼 -> 么); other lines are left out (forms
//   or candidates outside the plane, phrases);
// - no entry whose first candidate is the form itself (阪, 藉 stay);
// - no entry whose form is in GB2312, the simplified standard set (the
//   characters code page 936 writes with both bytes in 0xA1..0xFE): the
//   dictionary lists some of them as traditional forms of others (乾 -> 干,
//   於 -> 于, 後 -> 后), yet map data writes them as names of their own, and
//   乾县 folded to 干县 would find 余干县 too;
// - a candidate that is itself a form is followed to its end (薴 -> 苧 ->
//   苎 becomes 薴 -> 苎), so folding twice gives what folding once does.
// The output is the pairs sorted by form, for a binary search. A line that
// is not of this shape, a loop, an empty table, or a code page 936 that does
// not hold the 6763 hanzi of GB2312 fails the build.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <string>

#include "platform/code_page.h"

namespace {

// Decodes one UTF-8 character of `s` at `at`; false for a malformed one.
bool DecodeUtf8(const std::string& s, size_t& at, char32_t& c) {
  const unsigned char b = static_cast<unsigned char>(s[at]);
  int extra = 0;
  if (b < 0x80) {
    c = b;
  } else if ((b & 0xE0) == 0xC0) {
    c = b & 0x1F;
    extra = 1;
  } else if ((b & 0xF0) == 0xE0) {
    c = b & 0x0F;
    extra = 2;
  } else if ((b & 0xF8) == 0xF0) {
    c = b & 0x07;
    extra = 3;
  } else {
    return false;
  }
  ++at;
  for (int i = 0; i < extra; ++i, ++at) {
    if (at >= s.size() || (static_cast<unsigned char>(s[at]) & 0xC0) != 0x80) return false;
    c = (c << 6) | (static_cast<unsigned char>(s[at]) & 0x3F);
  }
  return true;
}

// The characters of `s`; false when it is not UTF-8.
bool Characters(const std::string& s, std::u32string& out) {
  out.clear();
  for (size_t at = 0; at < s.size();) {
    char32_t c = 0;
    if (!DecodeUtf8(s, at, c)) return false;
    out.push_back(c);
  }
  return true;
}

bool InPlane(char32_t c) { return c < 0xD800 || (c >= 0xE000 && c <= 0xFFFF); }

// The characters of GB2312 as code page 936 converts them: every two-byte
// code with both bytes in 0xA1..0xFE that gives one 16-bit character.
// `hanzi`: how many of them are CJK ideographs.
std::set<char16_t> Gb2312Characters(unsigned& hanzi) {
  std::set<char16_t> set;
  hanzi = 0;
  for (unsigned lead = 0xA1; lead <= 0xFE; ++lead) {
    for (unsigned trail = 0xA1; trail <= 0xFE; ++trail) {
      const char code[3] = {static_cast<char>(lead), static_cast<char>(trail), 0};
      char16_t wide[4] = {};
      if (!MbyteToWchar(936, code, wide, sizeof wide) || wide[0] == 0 || wide[1] != 0) continue;
      if (set.insert(wide[0]).second && wide[0] >= 0x4E00 && wide[0] <= 0x9FFF) ++hanzi;
    }
  }
  return set;
}

// GB2312 holds 6763 hanzi (rows 0xB0-0xF7); any other count means the code
// page is not the one map data is written in.
constexpr unsigned kGb2312Hanzi = 6763;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_fold_table DICTIONARY.txt OUTPUT.cc\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::cerr << argv[1] << ": cannot be read\n";
    return 1;
  }
  unsigned hanzi = 0;
  const std::set<char16_t> gb2312 = Gb2312Characters(hanzi);
  if (hanzi != kGb2312Hanzi) {
    std::cerr << "code page 936 gives " << hanzi << " hanzi of GB2312, not " << kGb2312Hanzi
              << "\n";
    return 1;
  }
  // `dictionary`: every pair, the table of the folding generators of 1.0.0;
  // `fold`: those whose form is not of GB2312.
  std::map<char16_t, char16_t> dictionary, fold;
  std::string line;
  unsigned lineNumber = 0, lines = 0, standard = 0;
  while (std::getline(in, line)) {
    ++lineNumber;
    if (line.empty()) continue;
    ++lines;
    const size_t tab = line.find('\t');
    const size_t space = line.find(' ', tab == std::string::npos ? 0 : tab + 1);
    std::u32string form, first;
    if (tab == std::string::npos || tab == 0 || !Characters(line.substr(0, tab), form) ||
        !Characters(
            line.substr(tab + 1, space == std::string::npos ? std::string::npos : space - tab - 1),
            first) ||
        first.empty()) {
      std::cerr << argv[1] << ":" << lineNumber << ": not a form, a tab and its candidates\n";
      return 1;
    }
    if (form.size() != 1 || first.size() != 1 || !InPlane(form[0]) || !InPlane(first[0])) continue;
    if (form[0] == first[0]) continue;
    if (!dictionary.emplace(static_cast<char16_t>(form[0]), static_cast<char16_t>(first[0]))
             .second) {
      std::cerr << argv[1] << ":" << lineNumber << ": a form given twice\n";
      return 1;
    }
    if (gb2312.count(static_cast<char16_t>(form[0])) != 0) {
      ++standard;
      continue;
    }
    fold.emplace(static_cast<char16_t>(form[0]), static_cast<char16_t>(first[0]));
  }
  // Chains end where a candidate is no form; a table of n pairs has none
  // longer than n steps. No GB2312 character is a form of `fold`, so its
  // chains end at the first one they meet.
  for (std::map<char16_t, char16_t>* table : {&dictionary, &fold}) {
    for (auto& pair : *table) {
      size_t steps = 0;
      for (auto next = table->find(pair.second); next != table->end();
           next = table->find(pair.second)) {
        if (++steps > table->size() || next->second == pair.first) {
          std::cerr << argv[1] << ": the candidates of U+" << std::hex
                    << static_cast<unsigned>(pair.first) << " lead back to it\n";
          return 1;
        }
        pair.second = next->second;
      }
    }
  }
  if (fold.empty()) {
    std::cerr << argv[1] << ": no one-character mapping in " << lines << " lines\n";
    return 1;
  }

  const std::string temporary = std::string(argv[2]) + ".tmp";
  std::FILE* out = std::fopen(temporary.c_str(), "w");
  if (out == nullptr) {
    std::cerr << temporary << ": cannot be written\n";
    return 1;
  }
  const std::string from(argv[1]);
  const std::string source = from.substr(from.find_last_of('/') + 1);
  std::fprintf(out,
               "// Written by keyword/fold_table/make_fold_table.cc from %s at build time;\n"
               "// not to be edited. The second table leaves out %u forms of GB2312.\n"
               "#include \"keyword/hanzi_fold.h\"\n\n"
               "namespace Query {\nnamespace Internal {\n",
               source.c_str(), standard);
  auto writeTable = [out](const char* name, const char* count,
                          const std::map<char16_t, char16_t>& table) {
    std::fprintf(out, "\nconst HanziFoldPair %s[] = {\n", name);
    unsigned column = 0;
    for (const auto& pair : table) {
      std::fprintf(out, "%s{0x%04X, 0x%04X},", column == 0 ? "    " : " ",
                   static_cast<unsigned>(pair.first), static_cast<unsigned>(pair.second));
      if (++column == 6) {
        std::fputc('\n', out);
        column = 0;
      }
    }
    if (column != 0) std::fputc('\n', out);
    std::fprintf(out, "};\n\nconst uint32_t %s = %zu;\n", count, table.size());
  };
  writeTable("kHanziFoldPairs", "kHanziFoldPairCount", fold);
  writeTable("kDictionaryFoldPairs", "kDictionaryFoldPairCount", dictionary);
  std::fprintf(out, "\n}  // namespace Internal\n}  // namespace Query\n");
  const bool written = std::fflush(out) == 0 && !std::ferror(out);
  if (std::fclose(out) != 0 || !written || std::rename(temporary.c_str(), argv[2]) != 0) {
    std::remove(temporary.c_str());
    std::cerr << argv[2] << ": cannot be written\n";
    return 1;
  }
  return 0;
}
