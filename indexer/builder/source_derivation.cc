/*
 * Fills in missing pinyin and English texts of one area or feature, in place, and counts what was
 * added. Both overloads derive a text from a name, test it with Fits and only then store it, so a
 * text that fails leaves the record unchanged. Areas keep the result in their own fields, features
 * as an appended attribute.
 */
#include "indexer/builder/source_derivation.h"

#include <string>

#include "indexer/builder/latin_initials.h"
#include "indexer/builder/name_romaniser.h"
#include "indexer/builder/plan.h"
#include "indexer/builder/text_conversion.h"

namespace Indexer {
namespace {

const SourceAttribute* Find(const SourceFeature& f, const char* key) {
  for (const SourceAttribute& a : f.attributes) {
    if (a.key == key) return &a;
  }
  return nullptr;
}

// A derived text the map data's code page holds within the length limit.
bool Fits(const std::string& text, uint32_t codePage) {
  std::string converted;
  // The limit counts bytes after conversion, not UTF-8 bytes: a common Han character takes three
  // in UTF-8 but two in code page 936.
  return !text.empty() && Utf8ToCodePage(text, codePage, converted) &&
         converted.size() <= kMaxPlannedText;
}

// Adds `key` from `from` when the feature lacks it and has room.
void AddDerived(SourceFeature& f, const char* key, const std::string& from,
                std::string (*derive)(const std::string&), uint32_t codePage, uint64_t& count) {
  // An attribute that is present with an empty value still blocks the derivation.
  if (Find(f, key) != nullptr || f.attributes.size() >= kMaxSourceAttributes) {
    return;
  }
  std::string text = derive(from);
  if (!Fits(text, codePage)) return;
  f.attributes.push_back({key, std::move(text)});
  ++count;
}

}  // namespace

void DeriveMissingTexts(SourceArea& area, const DerivationSettings& settings,
                        DerivationCounts& counts) {
  // The flag catches a field given as empty; the test for an empty text keeps one that is already
  // filled.
  if (settings.pinyin && !area.hasPinyin && area.pinyin.empty()) {
    std::string text = DerivedPinyinOrLatin(area.name);
    if (Fits(text, settings.codePage)) {
      area.pinyin = std::move(text);
      ++counts.pinyin;
    }
  }
  if (settings.english && !area.hasEnglish && area.english.empty()) {
    std::string text = DerivedEnglish(area.name);
    if (Fits(text, settings.codePage)) {
      area.english = std::move(text);
      ++counts.english;
    }
  }
}

void DeriveMissingTexts(SourceFeature& feature, const DerivationSettings& settings,
                        DerivationCounts& counts) {
  if (!settings.pinyin && !settings.english) return;
  const SourceAttribute* crossing = Find(feature, "xrd");
  const bool hasCrossing = crossing != nullptr;
  // Copied, because AddDerived appends to the attributes, which may reallocate them and leave
  // `crossing` dangling.
  const std::string crossingName = hasCrossing ? crossing->value : "";
  const bool crossroad = feature.layer == SourceLayer::kCrossroad;
  if (settings.pinyin) {
    if (crossroad) {
      if (hasCrossing) {
        AddDerived(feature, "pxrd", crossingName, DerivedPinyinOrLatin, settings.codePage,
                   counts.pinyin);
      }
    } else {
      AddDerived(feature, "pnm", feature.name, DerivedPinyinOrLatin, settings.codePage,
                 counts.pinyin);
    }
  }
  // Pinyin goes first, so with room for a single attribute a fitting pinyin text takes it and the
  // English one is dropped.
  if (settings.english) {
    AddDerived(feature, "ENM", feature.name, DerivedEnglish, settings.codePage, counts.english);
    if (crossroad && hasCrossing) {
      AddDerived(feature, "exrd", crossingName, DerivedEnglish, settings.codePage, counts.english);
    }
  }
}

}  // namespace Indexer
