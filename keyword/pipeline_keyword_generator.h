// PipelineKeywordGenerator: the keyword generator of one row of the table
// (keyword/generator_pipelines.h), a single-attribute generator or a
// composite as the row says. Configure and Generate behave as
// keyword/keyword_generator_config.h describes.
#ifndef VN_KEYWORD_PIPELINE_KEYWORD_GENERATOR_H_
#define VN_KEYWORD_PIPELINE_KEYWORD_GENERATOR_H_

#include <cstdint>

#include "keyword/generator_configuration.h"
#include "keyword/generator_pipelines.h"
#include "keyword/keyword_generator.h"

namespace Query {
namespace Internal {

class PipelineKeywordGenerator : public KeywordGenerator {
 public:
  // `row` must outlive the generator (the table's rows do).
  explicit PipelineKeywordGenerator(const GeneratorPipeline& row);

  int Generate(AttributeSource& source, uint32_t nameId, Keyword& keyword,
               bool markSuffixStarts) override;
  const char* Name() const override { return row_.name; }
  bool Configure(const char* attributeName, const char* parameter) override;
  bool TypedInIndexForm(char16_t* text, uint32_t length) const override;

 private:
  // The row's composite parts, at most kMaxCompositeParts.
  uint8_t PartCount() const;

  const GeneratorPipeline& row_;
  // One per part; a single-attribute generator reads the first.
  char attributeNames_[kMaxCompositeParts][kAttributeNameCapacity];
};

}  // namespace Internal
}  // namespace Query

#endif  // VN_KEYWORD_PIPELINE_KEYWORD_GENERATOR_H_
