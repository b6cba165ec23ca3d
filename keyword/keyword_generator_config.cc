// The registry: one generator of each row of the table of pipelines.
#include "keyword/keyword_generator_config.h"

#include <cstring>
#include <new>

#include "keyword/pipeline_keyword_generator.h"

namespace Query {
namespace Internal {

KeywordGeneratorConfig::KeywordGeneratorConfig() {
  for (int i = 0; i < kSlotCount; ++i) {
    // With nothrow, a failed allocation stores null instead of throwing, so the remaining slots
    // are still filled and slot i keeps matching row i.
    generators[i] = new (std::nothrow) PipelineKeywordGenerator(kGeneratorPipelines[i]);
  }
}

KeywordGeneratorConfig::~KeywordGeneratorConfig() {
  // Deleting a null slot does nothing.
  for (KeywordGenerator* g : generators) delete g;
}

KeywordGenerator* KeywordGeneratorConfig::FindGenerator(const char* generatorName,
                                                        const char* attributeNames,
                                                        const char* parameter) {
  if (generatorName == nullptr || attributeNames == nullptr) return nullptr;
  for (KeywordGenerator* g : generators) {
    // The null test must come first, since Name() is called through the pointer.
    if (g == nullptr || std::strcmp(g->Name(), generatorName) != 0) continue;
    // Repeated lookups of one name return the same object, so a new configuration also changes
    // what earlier holders of the pointer generate.
    return g->Configure(attributeNames, parameter) ? g : nullptr;
  }
  return nullptr;
}

}  // namespace Internal
}  // namespace Query
