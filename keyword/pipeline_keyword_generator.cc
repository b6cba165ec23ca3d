/*
 * Makes keywords by running the rule steps of one table row, once for a single attribute or once
 * per part of a composite. Configure stores the attribute names that Generate later hands to the
 * steps, so it comes first. TypedInIndexForm works apart from both and rewrites typed text in
 * place for the rows whose typed form asks for it.
 */
#include "keyword/pipeline_keyword_generator.h"

#include <cstddef>
#include <cstring>

#include "keyword/composite_keyword.h"
#include "keyword/hanzi_fold.h"
#include "keyword/rule_steps.h"

namespace Query {
namespace Internal {

// Each name starts as an empty string, so that Generate called before Configure passes on a
// terminated name rather than uninitialised bytes.
PipelineKeywordGenerator::PipelineKeywordGenerator(const GeneratorPipeline& row) : row_(row) {
  for (char* name : attributeNames_) name[0] = '\0';
}

uint8_t PipelineKeywordGenerator::PartCount() const {
  return row_.compositeParts < kMaxCompositeParts ? row_.compositeParts : kMaxCompositeParts;
}

int PipelineKeywordGenerator::Generate(AttributeSource& source, uint32_t nameId, Keyword& keyword,
                                       bool markSuffixStarts) {
  if (row_.compositeParts == 0) {
    return RunRuleSteps(row_.steps, source, nameId, attributeNames_[0], keyword, markSuffixStarts);
  }
  keyword.length = 0;
  // A part without a keyword is skipped: if the second of three fails, the first and third are
  // still appended and the answer is 0. It stays 1 only when no part succeeds.
  int answer = 1;
  for (uint8_t i = 0; i < PartCount(); ++i) {
    Keyword part;
    if (RunRuleSteps(row_.steps, source, nameId, attributeNames_[i], part, markSuffixStarts) != 0) {
      continue;
    }
    answer = 0;
    AppendCompositePart(keyword, part);
  }
  return answer;
}

bool PipelineKeywordGenerator::Configure(const char* attributeName, const char* parameter) {
  // The parameter is checked but changes no keyword.
  bool prefixFlag = false;
  int32_t parameterNumber = -1;
  if (row_.compositeParts == 0) {
    if (!CopyAttributeName(attributeName, attributeNames_[0])) return false;
    return AcceptGeneratorParameter(parameter, prefixFlag, parameterNumber);
  }
  if (attributeName == nullptr) return false;
  const char* rest = attributeName;
  for (uint8_t i = 0; i < PartCount(); ++i) {
    // For two parts, "a|b" gives "a" and "b"; "a" and "a|" both fail here at the second part, and
    // in "a|b|c" the "c" is ignored.
    if (*rest == '\0') return false;
    const char* bar = std::strchr(rest, '|');
    const size_t segment = bar != nullptr ? static_cast<size_t>(bar - rest) : std::strlen(rest);
    // A name too long for a part stays too long: CopyAttributeName refuses it.
    char name[kAttributeNameCapacity + 1];
    const size_t kept = segment < kAttributeNameCapacity ? segment : kAttributeNameCapacity;
    std::memcpy(name, rest, kept);
    name[kept] = '\0';
    // Failing here leaves the names of earlier parts already replaced.
    if (!CopyAttributeName(name, attributeNames_[i])) return false;
    if (!AcceptGeneratorParameter(parameter, prefixFlag, parameterNumber)) return false;
    rest = bar != nullptr ? bar + 1 : rest + segment;
  }
  return true;
}

bool PipelineKeywordGenerator::TypedInIndexForm(char16_t* text, uint32_t length) const {
  const bool asDictionary = row_.typedForm == TypedForm::kUpperCasedHanziFoldedAsDictionary;
  // For other typed forms the text is left as it was.
  if (row_.typedForm != TypedForm::kUpperCasedHanziFolded && !asDictionary) return false;
  for (uint32_t i = 0; i < length; ++i) {
    if (text[i] >= u'a' && text[i] <= u'z') text[i] = static_cast<char16_t>(text[i] - 0x20);
  }
  if (asDictionary) {
    FoldHanziTextAsDictionary(text, length);
  } else {
    FoldHanziText(text, length);
  }
  return true;
}

}  // namespace Internal
}  // namespace Query
