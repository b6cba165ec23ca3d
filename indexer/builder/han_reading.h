// Han characters read by ICU's Han-Latin transliteration, for the names
// the builder romanises (indexer/builder/name_romaniser.h): a name cut into runs
// of Han characters, each with its syllables (lower case, tone marks
// removed, so ü is u), and runs of anything else.
//
// ICU transliterates under one lock for the whole process, so the
// builder's threads would wait for each other on every name. Han-Latin
// reads almost every character alone; so each character is read once,
// and its reading kept for every thread. Only a run holding a character
// that a rule reads by its neighbours (重 before 庆) goes to ICU whole.
// Each thread makes its own transliterator once, on its first use; every
// call is safe from any number of threads.
//
// Without ICU (the 32-bit build), nothing is read: HanReadingAvailable()
// is false and SplitIntoHanRuns() answers false.
#ifndef VN_INDEXER_BUILDER_HAN_READING_H_
#define VN_INDEXER_BUILDER_HAN_READING_H_

#include <cstdint>
#include <string>
#include <vector>

namespace Indexer {

struct NameRun {
  bool han = false;
  std::vector<std::string> syllables;  // Han: one per reading ICU gave
  std::vector<uint32_t> characters;    // Han: the code points read
  // Other characters, UTF-8; full-width letters, digits and signs and
  // the ideographic space as their ASCII forms.
  std::string text;
};

// The runs of the UTF-8 `name`; false when it holds no Han character or
// nothing can be read. `whole`: every Han run read by ICU at once, not
// from the kept readings (they give the same; for tests).
bool SplitIntoHanRuns(const std::string& name, std::vector<NameRun>& runs, bool whole = false);

// False when ICU is missing or lacks the Han-Latin rules.
bool HanReadingAvailable();

// The ICU version read with ("72.1"); empty without.
std::string HanReadingVersion();

// True when the UTF-8 `name` holds at least one Han character.
bool HasHanCharacter(const std::string& name);

}  // namespace Indexer

#endif  // VN_INDEXER_BUILDER_HAN_READING_H_
