// The table of keyword generators: each row a generator's name, as an index
// header records it, and the rule steps it chains. One class runs every row
// (keyword/pipeline_keyword_generator.h); the registry makes one generator of each
// row (keyword/keyword_generator_config.h says what each one fills).
#ifndef VN_KEYWORD_GENERATOR_PIPELINES_H_
#define VN_KEYWORD_GENERATOR_PIPELINES_H_

#include <cstdint>

#include "keyword/rule_steps.h"

namespace Query {
namespace Internal {

// How a generator reads a keyword typed by a user (TypedInIndexForm).
enum class TypedForm : uint8_t {
  kAsTyped,                            // the index holds keywords as typed
  kUpperCasedHanziFolded,              // a-z upper-cased, traditional characters folded
  kUpperCasedHanziFoldedAsDictionary,  // the same by the dictionary's every pair
};

// Parts of a composite at most.
constexpr uint8_t kMaxCompositeParts = 8;

struct GeneratorPipeline {
  // Stored in index headers: never change one.
  const char* name;
  // 0: the steps run on the one attribute configured. N: a composite of N
  // parts, one attribute each (configured as "FULL|SHORT"), every part
  // running the steps; the keywords are joined (keyword/composite_keyword.h).
  uint8_t compositeParts;
  TypedForm typedForm;
  // Run in order up to the first RuleStep::kEnd.
  RuleStep steps[kMaxRuleSteps];
};

// The rows in registry order: FindGenerator answers the first row of a name.
constexpr uint32_t kGeneratorPipelineCount = 18;
extern const GeneratorPipeline kGeneratorPipelines[kGeneratorPipelineCount];

}  // namespace Internal
}  // namespace Query

#endif  // VN_KEYWORD_GENERATOR_PIPELINES_H_
