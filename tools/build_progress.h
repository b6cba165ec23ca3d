// What `vnsearch build` shows while it works. On a terminal: one line that
// updates in place (the stage, done of total, rate and time left), with
// the line of each finished file printed above it. Otherwise: each line
// once, led by the seconds since the start, so a log reads stage by stage.
#ifndef VN_TOOLS_BUILD_PROGRESS_H_
#define VN_TOOLS_BUILD_PROGRESS_H_

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

#include "indexer/builder/index_builder.h"

namespace VnTool {

class BuildProgressView {
 public:
  // `files`: the files a build writes (for "7 of 18 files").
  BuildProgressView(std::FILE* out, size_t files);
  // A line of the builder (a stage finished).
  void Line(const std::string& line);
  // A stage's state; redraws the terminal line at most ten times a second.
  void Stage(const Indexer::StageProgress& p);
  // Clears the terminal line.
  void Finish();

 private:
  using Clock = std::chrono::steady_clock;
  double Seconds() const;
  void Draw(bool force);
  std::string Status() const;

  std::FILE* out_;
  bool terminal_;
  size_t files_;
  Clock::time_point start_;
  Clock::time_point lastDraw_;
  double writeStart_ = -1;  // seconds at the first file's progress
  Indexer::StageProgress source_;
  std::map<std::string, Indexer::StageProgress> stages_;  // files
  bool drawn_ = false;
};

}  // namespace VnTool

#endif  // VN_TOOLS_BUILD_PROGRESS_H_
