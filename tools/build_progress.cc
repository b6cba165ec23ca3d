/*
 * Turns the progress reports of an index build into one status line on a terminal, or into
 * timestamped lines in a log. Stage stores the latest report and asks for a throttled redraw,
 * while Line prints a finished message and forces one. Both reach Status through Draw, which
 * composes the text from the stored reports alone. The first report of a stage other than "source"
 * switches the text from reading to writing for good. The members have no lock, so calls must not
 * overlap.
 */
#include "tools/build_progress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <vector>

namespace VnTool {
namespace {

std::string Fixed(double v, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, v);
  return text;
}

std::string Duration(double s) {
  if (s < 60) return Fixed(s, 0) + " s";
  // Minutes and seconds are cut, not rounded: 125.9 becomes "2 min 5 s".
  return std::to_string(static_cast<long>(s) / 60) + " min " +
         std::to_string(static_cast<long>(s) % 60) + " s";
}

size_t TerminalWidth(std::FILE* out) {
  struct winsize w;
  // A width of 20 or less, including an unset 0, falls back to 80. This also keeps the
  // subtractions in Draw from wrapping below zero.
  if (::ioctl(::fileno(out), TIOCGWINSZ, &w) == 0 && w.ws_col > 20) {
    return w.ws_col;
  }
  return 80;
}

}  // namespace

BuildProgressView::BuildProgressView(std::FILE* out, size_t files)
    : out_(out),
      terminal_(::isatty(::fileno(out)) != 0),
      files_(files),
      start_(Clock::now()),
      lastDraw_(start_) {}

double BuildProgressView::Seconds() const {
  return std::chrono::duration<double>(Clock::now() - start_).count();
}

void BuildProgressView::Line(const std::string& line) {
  if (terminal_) {
    // The message overwrites the status line and moves down; the forced redraw then restores the
    // status below it even within the 100 ms limit.
    std::fprintf(out_, "\r\033[K%s\n", line.c_str());
    Draw(true);
  } else {
    std::fprintf(out_, "[%7.1f s] %s\n", Seconds(), line.c_str());
  }
  std::fflush(out_);
}

void BuildProgressView::Stage(const Indexer::StageProgress& p) {
  if (p.stage == "source") {
    source_ = p;
  } else {
    // Negative means not yet set. Counting from here keeps the reading time out of the estimate
    // for the writing.
    if (writeStart_ < 0) writeStart_ = Seconds();
    stages_[p.stage] = p;
  }
  Draw(false);
}

void BuildProgressView::Finish() {
  if (terminal_ && drawn_) {
    std::fprintf(out_, "\r\033[K");
    std::fflush(out_);
  }
}

std::string BuildProgressView::Status() const {
  const double now = Seconds();
  if (stages_.empty()) {
    // Reading: bytes of the source, their rate and what is left.
    const double mb = source_.done / 1e6;
    std::string s =
        "reading the source: " + Fixed(mb, 0) + " of " + Fixed(source_.total / 1e6, 0) + " MB";
    // The guard avoids a rate of zero, by which the remainder is divided. With 300 of 900 MB read
    // in 10 s the rate is 30 MB/s and 20 s are left.
    if (now > 0.5 && source_.done > 0) {
      const double rate = mb / now;
      s += ", " + Fixed(rate, 0) + " MB/s";
      if (source_.total > source_.done) {
        s += ", " + Duration((source_.total - source_.done) / 1e6 / rate) + " left";
      }
    }
    return s;
  }
  // Writing: every file counts one, a file being written its fraction.
  double done = 0;
  size_t finished = 0;
  std::string running;
  for (const auto& st : stages_) {
    const Indexer::StageProgress& p = st.second;
    const double f = p.total == 0 ? 0 : static_cast<double>(p.done) / p.total;
    done += f;
    if (p.done >= p.total) {
      ++finished;
    } else {
      running += (running.empty() ? "" : ", ") + p.stage + " " + std::to_string(p.done) + "/" +
                 std::to_string(p.total) + " (" + Fixed(100 * f, 0) + "%)";
    }
  }
  std::string s =
      "writing: " + std::to_string(finished) + " of " + std::to_string(files_) + " files";
  if (!running.empty()) s += "; " + running;
  const double spent = now - writeStart_;
  const double fraction = done / files_;
  // Assumes that the remaining files go at the pace so far: half done after 90 s leaves 90 * 0.5 /
  // 0.5 = 90 s, shown as "1 min 30 s". Very early values are held back as too unsteady.
  if (spent > 1 && fraction > 0.02 && fraction < 1) {
    s += "; about " + Duration(spent * (1 - fraction) / fraction) + " left";
  }
  return s;
}

void BuildProgressView::Draw(bool force) {
  if (!terminal_) return;
  const Clock::time_point now = Clock::now();
  if (!force && now - lastDraw_ < std::chrono::milliseconds(100)) return;
  lastDraw_ = now;
  std::string s = Status();
  // One column stays free so that the line does not wrap; the carriage return and erase clear only
  // the row the cursor is on.
  const size_t width = TerminalWidth(out_) - 1;
  if (s.size() > width) s = s.substr(0, width - 3) + "...";
  std::fprintf(out_, "\r\033[K%s", s.c_str());
  std::fflush(out_);
  drawn_ = true;
}

}  // namespace VnTool
