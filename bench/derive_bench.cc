// What deriving the pinyin of every name of a source costs, on one
// thread: each area and feature of the source (JSON Lines) is read, its
// pinyin taken out and derived again as the builder does
// (indexer/builder/source_derivation.h), and the time of the derivation
// alone printed, the reading of the source left out. The first name also
// reads the phrase dictionary; its time is printed apart.
//
//   derive_bench SOURCE.jsonl [ROUNDS]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "indexer/builder/name_romaniser.h"
#include "indexer/builder/source_derivation.h"
#include "indexer/builder/source_parser.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) {
  return std::chrono::duration<double>(Clock::now() - from).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s SOURCE.jsonl [ROUNDS]\n", argv[0]);
    return 2;
  }
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  std::vector<Indexer::SourceArea> areas;
  std::vector<Indexer::SourceFeature> features;
  Indexer::SourceLineReader lines(in);
  std::string line, error;
  bool tooLong = false;
  uint32_t number = 0;
  while (lines.Next(line, tooLong)) {
    Indexer::SourceArea area;
    Indexer::SourceFeature feature;
    switch (Indexer::ParseSourceLine(line, ++number, area, feature, error)) {
      case Indexer::SourceLineKind::kArea:
        area.hasPinyin = false;
        area.pinyin.clear();
        areas.push_back(std::move(area));
        break;
      case Indexer::SourceLineKind::kFeature: {
        auto& a = feature.attributes;
        for (size_t i = a.size(); i-- > 0;) {
          if (a[i].key == "pnm") a.erase(a.begin() + static_cast<std::ptrdiff_t>(i));
        }
        features.push_back(std::move(feature));
        break;
      }
      default:
        break;
    }
  }
  Indexer::DerivationSettings settings;
  settings.pinyin = true;
  const Clock::time_point first = Clock::now();
  const std::string warm = Indexer::DerivedPinyin("长安");
  std::printf("first name (readings loaded): %.3f s\n", Seconds(first));
  for (int round = 0; round < rounds; ++round) {
    Indexer::DerivationCounts counts;
    const Clock::time_point start = Clock::now();
    for (const Indexer::SourceArea& a : areas) {
      Indexer::SourceArea copy = a;
      Indexer::DeriveMissingTexts(copy, settings, counts);
    }
    for (const Indexer::SourceFeature& f : features) {
      Indexer::SourceFeature copy = f;
      Indexer::DeriveMissingTexts(copy, settings, counts);
    }
    std::printf("round %d: %llu pinyin derived in %.3f s\n", round + 1,
                static_cast<unsigned long long>(counts.pinyin), Seconds(start));
  }
  return 0;
}
