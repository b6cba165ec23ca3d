/*
 * Regenerates the texts of names, by id, for one suffix index. Open() reads three strings from the
 * index header, looks up the generator they select and opens the map data and feature index it
 * draws on. Of() and SearchText() use that generator without testing it for null, so Open() must
 * have succeeded first.
 */
#include "indexer/check/check_texts.h"

#include <algorithm>

#include "mapdata/map_file_set.h"
#include "sfx/suffix_index_format.h"

using VnBase::Status;

namespace Indexer {

namespace sx = Query::Internal::SuffixIndexFormat;

Status ReadHeaderGenerator(const CheckedFile& index, HeaderGenerator& generator) {
  VN_RETURN_IF_FAILED(index.Need(0, sx::kHeaderSize, "header"));
  // The last byte of a field is never taken, so a field of 8 bytes without a zero yields its first
  // 7; otherwise the string ends at the first zero.
  auto field = [&](uint32_t at, uint32_t size) {
    std::string s = index.bytes.substr(at, size - 1);
    return s.substr(0, s.find('\0'));
  };
  generator = {field(sx::kGeneratorNameOffset, sx::kGeneratorNameSize),
               field(sx::kAttributeNamesOffset, sx::kAttributeNamesSize),
               field(sx::kGeneratorParameterOffset, sx::kGeneratorParameterSize)};
  return Status();
}

Status TextSource::Open(const CheckedFile& index, const std::string& dir, const std::string& qdx,
                        const std::string& fid) {
  HeaderGenerator g;
  VN_RETURN_IF_FAILED(ReadHeaderGenerator(index, g));
  generator_ = registry_.FindGenerator(g.name.c_str(), g.attributes.c_str(), g.parameter.c_str());
  if (generator_ == nullptr) {
    return Fault(index.name, sx::kGeneratorNameOffset,
                 "generator \"" + g.name + "\" is not registered or refuses \"" + g.attributes +
                     "\" / \"" + g.parameter + "\"");
  }
  Query::GlobalMapFileSet& maps = Query::GlobalMapFiles();
  if (!maps.UseMapFiles((dir + "/" + qdx).c_str())) {
    return Fault(qdx, 0, "the map data does not open");
  }
  data_.mapFiles = &maps;
  if (!data_.OpenFeatureIndex((dir + "/" + fid).c_str()).ok()) {
    return Fault(fid, 0, "the feature index does not open");
  }
  return Status();
}

const CheckedText& TextSource::Of(uint32_t id) {
  auto it = texts_.find(id);
  if (it != texts_.end()) return it->second;
  Query::Internal::Keyword k;
  k.length = 0;
  CheckedText t;
  // Generate() returns 0 on success. On failure the empty text is kept as well, so the id is not
  // tried again.
  if (generator_->Generate(data_, id, k, true) == 0) {
    t.units.assign(k.text, k.length);
    t.marks.assign(k.suffixStart, k.suffixStart + k.length);
  }
  // References into an unordered_map survive later insertions, so a text returned earlier stays
  // valid when other ids are added.
  return texts_[id] = t;
}

bool TextSource::SearchText(uint32_t id, std::u16string& units) {
  Query::Internal::Keyword k;
  k.length = 0;
  units.clear();
  if (generator_->Generate(data_, id, k, false) != 0) return false;
  units.assign(k.text, std::min(k.length, Query::Internal::kKeywordCapacity));
  return true;
}

}  // namespace Indexer
