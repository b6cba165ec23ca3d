// Readings that Chinese place names use and the phrase dictionary
// (indexer/builder/phrase_readings.h) does not give: a character's reading
// in names where the dictionary's most frequent one is another (长 is
// chang in names, 咀 zui), and words the dictionary lacks (建行). Each row
// was checked against the national sample's names
// (docs/source-format.md, "Polyphonic characters"); a row wins over the
// dictionary.
#ifndef VN_INDEXER_BUILDER_PLACE_NAME_READINGS_H_
#define VN_INDEXER_BUILDER_PLACE_NAME_READINGS_H_

#include <cstddef>

namespace Indexer {

struct PlaceNameReading {
  const char* text;       // UTF-8, simplified characters
  const char* syllables;  // one per character, space separated, ü as v
};

extern const PlaceNameReading kPlaceNameReadings[];
extern const size_t kPlaceNameReadingCount;

}  // namespace Indexer

#endif  // VN_INDEXER_BUILDER_PLACE_NAME_READINGS_H_
