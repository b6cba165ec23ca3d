/*
 * Reads a source stream in batches, parses and plans each batch on several threads, and merges the
 * results into one planner. The calling thread does all the reading; each part then works on its
 * own range of lines with a planner, fault list and counts of its own, so the parts share no
 * mutable state. Merging goes by part number, which keeps records and faults in source order
 * however the threads ran. Memory is bounded by batch, apart from what the planner and issue list
 * keep.
 */
#include "indexer/builder/source_reader.h"

#include <memory>
#include <vector>

#include "indexer/feature_index_writer.h"
#include "indexset/index_set_manifest.h"

using VnBase::ParallelFor;
using VnBase::ThreadBudget;

namespace Indexer {
namespace {

// Lines parsed at once, and parts of a batch planned apart.
constexpr size_t kBatchBytes = 16u << 20;
constexpr size_t kBatchLines = 65536;
constexpr uint32_t kPartsPerBatch = 16;

struct Batch {
  // `lines` and `tooLong` run in parallel; an overlong line keeps its place as an empty text, so
  // that line numbers stay right.
  std::vector<std::string> lines;
  std::vector<bool> tooLong;
  uint32_t firstLine = 1;  // number of lines[0]
  uint64_t bytes = 0;
};

struct Part {
  explicit Part(const BuildConfig& config) : planner(config) {}
  IndexPlanner planner;
  std::vector<SourceIssue> faults;  // line order
  uint64_t areas = 0, features = 0;
  DerivationCounts derived;
};

void ParsePart(const Batch& batch, size_t from, size_t to, const DerivationSettings& derive,
               Part& part) {
  SourceArea area;
  SourceFeature feature;
  std::string error;
  for (size_t i = from; i < to; ++i) {
    const uint32_t line = batch.firstLine + static_cast<uint32_t>(i);
    SourceLineKind kind = SourceLineKind::kFault;
    if (batch.tooLong[i]) {
      error = SourceLineTooLongMessage();
    } else {
      kind = ParseSourceLine(batch.lines[i], line, area, feature, error);
    }
    switch (kind) {
      case SourceLineKind::kBlank:
        break;
      case SourceLineKind::kArea:
        DeriveMissingTexts(area, derive, part.derived);
        part.planner.AddArea(std::move(area));
        ++part.areas;
        break;
      case SourceLineKind::kFeature:
        DeriveMissingTexts(feature, derive, part.derived);
        part.planner.AddFeature(feature);
        ++part.features;
        break;
      // Parsing goes on after a fault even in strict mode; PlanSource drops the surplus when it
      // merges.
      case SourceLineKind::kFault:
        part.faults.push_back({line, error});
        break;
    }
  }
}

}  // namespace

// `error` is set only when the line or feature limit is passed; faults and read errors go to the
// issues of the result. After a failure the planner may already hold earlier parts.
SourceReadResult PlanSource(std::istream& in, bool strict, const DerivationSettings& derive,
                            ThreadBudget* threads, IndexPlanner& planner, SourcePlanCounts& counts,
                            std::string& error, const std::function<void(uint64_t)>& progress) {
  SourceReadResult result;
  result.ok = true;
  SourceLineReader reader(in);
  const BuildConfig& config = planner.config();
  Batch batch;
  uint64_t bytesRead = 0;
  bool more = true;
  while (more) {
    batch.lines.clear();
    batch.tooLong.clear();
    batch.bytes = 0;
    batch.firstLine = result.lines + 1;
    std::string line;
    bool tooLong = false;
    // The size is tested before each line, so the last line may carry a batch past kBatchBytes.
    while (batch.bytes < kBatchBytes && batch.lines.size() < kBatchLines) {
      if (!reader.Next(line, tooLong)) {
        more = false;
        break;
      }
      // Tested before the increment, which would otherwise wrap to 0.
      if (result.lines == UINT32_MAX) {
        error = "the source has more than 4294967295 lines";
        result.ok = false;
        return result;
      }
      ++result.lines;
      batch.bytes += line.size() + 1;
      batch.lines.push_back(std::move(line));
      batch.tooLong.push_back(tooLong);
      line = std::string();
    }
    bytesRead += batch.bytes;
    const size_t n = batch.lines.size();
    // One part per started 1024 lines, at most 16: 1 line gives 1, 1025 give 2, and 15361 or more
    // give 16.
    const uint32_t parts =
        n == 0 ? 0 : static_cast<uint32_t>(std::min<size_t>(kPartsPerBatch, (n + 1023) / 1024));
    std::vector<std::unique_ptr<Part>> done(parts);
    ParallelFor(threads, parts, [&](uint32_t p) {
      done[p] = std::make_unique<Part>(config);
      // Neighbouring ranges share their bound, so no line is lost or taken twice: 2500 lines in 3
      // parts split at 833 and 1666.
      ParsePart(batch, n * p / parts, n * (p + 1) / parts, derive, *done[p]);
    });
    for (uint32_t p = 0; p < parts; ++p) {
      Part& part = *done[p];
      for (const SourceIssue& fault : part.faults) {
        ++result.skipped;
        result.issues.push_back(fault);
        if (strict) {
          // As a line by line reading: nothing after the first fault.
          result.lines = fault.line;
          result.ok = false;
          return result;
        }
      }
      counts.areas += part.areas;
      counts.features += part.features;
      counts.derived.Add(part.derived);
      planner.Append(std::move(part.planner));
      // Frees each part as soon as it is merged.
      done[p].reset();
      if (planner.FeatureCount() > kMaxIndexedFeatures) {
        error = std::string(Query::FileName(Query::IndexFile::kPoiFeatureIndex)) +
                ": the source holds more than " + std::to_string(kMaxIndexedFeatures) +
                " features, the most a feature index numbers (" +
                std::to_string(planner.FeatureCount()) + " by line " +
                std::to_string(batch.firstLine + n - 1) + ")";
        result.ok = false;
        return result;
      }
    }
    if (progress) progress(bytesRead);
  }
  if (reader.bad()) {
    result.ok = false;
    result.issues.push_back({result.lines, "read error"});
  }
  return result;
}

}  // namespace Indexer
