/*
 * Collects one figure per benchmark while the runs go by, then judges the figures against fixed
 * targets and prints them as Markdown tables. ReportRuns fills figures_ and errors_; Find, Counter
 * and Changes read them back by a name such as "MenuBytes/utf8". The Add...Verdicts functions turn
 * those figures into Verdict rows, and the Print... functions write the rows and the raw numbers.
 * PrintTables drives both and belongs after the last run. A figure that was not measured travels
 * as an empty optional and ends up as "n/a" or "not measured", not as a missed target.
 */
#include "report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

#include "console/charset_probe.h"
#include "fixtures.h"

namespace talwick::bench {
namespace {

// The argument in the names of the full-size benchmarks, equal to the last of kListSizes. The row
// texts below spell 32,767 and 32,766 out, so a new value here means changing them too.
constexpr int kLargest = 32767;

// Leaves out the suffixes the library adds for repetitions, real time and aggregates, so a median
// is found as "ImportOptionProcess/2000" however the benchmark was set up. Several arguments stay
// joined by slashes, as in "ViewerLineAtSize/0/60/200".
std::string Key(const benchmark::BenchmarkReporter::Run& run) {
  const auto& name = run.run_name;
  return name.args.empty() ? name.function_name : name.function_name + "/" + name.args;
}

std::string Ms(std::optional<double> ms) {
  if (!ms) return "n/a";
  char text[32];
  // Small times keep more decimals, so that they do not round to nothing: 0.05 gives "0.0500 ms",
  // 9.5 gives "9.50 ms" and 20 gives "20.0 ms".
  std::snprintf(text, sizeof text, *ms < 0.1 ? "%.4f ms" : *ms < 10 ? "%.2f ms" : "%.1f ms", *ms);
  return text;
}

std::string Count(std::optional<double> value) {
  if (!value) return "n/a";
  std::string digits = std::to_string(std::llround(*value));
  // Working from the right keeps the positions still to come valid: "1234567" gets its first comma
  // at 4 and its second at 1, giving "1,234,567". Three digits start at 0 and get none.
  for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(i, ",");
  return digits;
}

// The check comes first because Count has its own "n/a", which would otherwise come out as "n/a
// B".
std::string Bytes(std::optional<double> value) { return value ? Count(value) + " B" : "n/a"; }

std::string Ratio(double ratio) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2fx", ratio);
  return text;
}

// How long `bytes` take over a serial link of `bits_per_second`: ten bits a byte (a
// start bit, eight data bits, a stop bit).
std::string LinkTime(double bytes, int bits_per_second) {
  // 600 bytes at 2400 bit/s are 6,000 bits, or 2,500 ms, shown as "2.50 s"; 120 bytes at 9600
  // bit/s show as "125 ms".
  double ms = bytes * 10.0 * 1000.0 / bits_per_second;
  char text[32];
  std::snprintf(text, sizeof text, ms >= 1000 ? "%.2f s" : "%.0f ms", ms >= 1000 ? ms / 1000 : ms);
  return text;
}

// "UTF-8", "CP437", or either "without back colour erase", for a kind of terminal named
// as the byte benchmarks name it ("utf8", "cp437", "-nobce" after either).
std::string KindLabel(std::string_view kind) {
  std::string label = kind.starts_with("utf8") ? "UTF-8" : "CP437";
  if (kind.ends_with("-nobce")) label += ", no back colour erase";
  return label;
}

// One row of the target table.
struct Verdict {
  // Text ready for the table; the judgement is made on the unrounded numbers and kept in met
  // alone.
  std::string what, figure, target;
  std::optional<bool> met;  // nothing when the figures were not measured
};

}  // namespace

// A failed run leaves its message in errors_ and no figure, so the targets that need it read "not
// measured". A later run with the same key replaces the earlier figure, counters included.
void TargetReporter::ReportRuns(const std::vector<Run>& runs) {
  for (const Run& run : runs) {
    if (run.error_occurred) {
      errors_.push_back(run.benchmark_name() + ": " + run.error_message);
      continue;
    }
    // The aggregates of one benchmark share a key, so a mean or a standard deviation let through
    // here would overwrite the median. A plain run, which is no aggregate, passes and serves as
    // the figure of a benchmark without repetitions.
    if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
    if (!figures_.contains(Key(run))) order_.push_back(Key(run));
    Figure& figure = figures_[Key(run)];
    // The adjusted time is per iteration in the run's own unit; dividing by the multiplier gives
    // seconds. 2,500 microseconds / 1e6 = 0.0025 s, times 1e3 = 2.5 ms.
    figure.ms = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e3;
    figure.counters.clear();
    for (const auto& [name, counter] : run.counters) figure.counters[name] = counter.value;
  }
  // A session's counters, one for each screen change, go to the tables only.
  std::vector<Run> shown = runs;
  // Only the copy loses its counters; figures_ took them in the loop above, and Changes depends on
  // them.
  for (Run& run : shown) {
    if (run.run_name.function_name.starts_with("DialogBytes")) run.counters.clear();
  }
  // The console gets the whole batch, failed runs and the other aggregates included, whatever was
  // kept for the tables.
  ConsoleReporter::ReportRuns(shown);
}

std::optional<Figure> TargetReporter::Find(const std::string& name) const {
  auto found = figures_.find(name);
  if (found == figures_.end()) return std::nullopt;
  return found->second;
}

// Rebuilds the list of screen changes from flat counter names of the form "NNN label" or "NNN
// label|kind". "012 Yes", "012 Yes|done" and "012 Yes|scratch" become one Change labelled "Yes",
// with sent, done and scratch set. The result is empty when the benchmark was not measured.
std::vector<Change> TargetReporter::Changes(const std::string& name) const {
  std::vector<Change> changes;
  auto figure = Find(name);
  if (!figure) return changes;
  std::string last;
  for (const auto& [counter, value] : figure->counters) {  // sorted: by number first
    size_t bar = counter.find('|');
    // Without a bar, find gives npos and substr takes the whole name.
    std::string base = counter.substr(0, bar);  // "NNN label"
    // The number is part of the comparison, so the same label at two points of a session stays two
    // changes. Grouping needs the counters of one change to be neighbours, which the sorted order
    // gives. A name must have at least the four characters that are cut off here, or substr
    // throws.
    if (changes.empty() || base != last) changes.push_back(Change{base.substr(4)});
    last = base;
    Change& change = changes.back();
    std::string kind = bar == std::string::npos ? "" : counter.substr(bar + 1);
    if (kind.empty()) change.sent = value;
    if (kind == "scratch") change.scratch = value;
    if (kind == "plain") change.plain = value;
    // For these two kinds the counter's presence is the message; its value is not looked at.
    if (kind == "message") change.message = true;
    if (kind == "done") change.done = true;
  }
  return changes;
}

// A benchmark that did not run and a counter it did not set look the same to the caller: both give
// nothing.
std::optional<double> TargetReporter::Counter(const std::string& name,
                                              const std::string& counter) const {
  auto figure = Find(name);
  if (!figure) return std::nullopt;
  auto found = figure->counters.find(counter);
  if (found == figure->counters.end()) return std::nullopt;
  return found->second;
}

namespace {

// A time by name, where it was measured.
std::optional<double> TimeOf(const TargetReporter& figures, const std::string& name) {
  auto figure = figures.Find(name);
  return figure ? std::optional(figure->ms) : std::nullopt;
}

// `a` against `b`, within `limit` times `b`; `shown` writes each figure.
Verdict Within(std::string what, std::optional<double> a, std::optional<double> b, double limit,
               std::string (*shown)(std::optional<double>)) {
  Verdict v{std::move(what), shown(a) + " vs " + shown(b), "at most " + Ratio(limit), std::nullopt};
  // With a figure missing, or nothing to divide by, met stays empty and the row reads "not
  // measured".
  if (a && b && *b > 0) {
    v.figure += " (" + Ratio(*a / *b) + ")";
    // Compared before rounding: a ratio of 2.004 is printed as "2.00x" and still misses a limit of
    // 2. A figure of exactly the limit meets it, as 3 ms does against 2 ms at 1.5.
    v.met = *a <= limit * *b;
  }
  return v;
}

// Here `floor` names the benchmark to compare with, not a lower bound; in some rows it is another
// talwick run rather than a bare write.
Verdict TimeRatio(const TargetReporter& figures, std::string what, const std::string& name,
                  const std::string& floor, double limit) {
  return Within(std::move(what), TimeOf(figures, name), TimeOf(figures, floor), limit, Ms);
}

// The build's peak heap against its route text, at the list size where it is worst.
Verdict BuildPeak(const TargetReporter& figures) {
  Verdict v{"Peak heap of the build and write, vs the route text (worst list size)", "n/a",
            "at most 2.00x", std::nullopt};
  // Starts below any possible ratio, so a value still negative after the loop means that no size
  // was measured.
  double worst = -1;
  for (int count : kListSizes) {
    std::string name = "BuildPeakMemory/" + std::to_string(count);
    auto peak = figures.Counter(name, "peak_bytes"), text = figures.Counter(name, "text_bytes");
    // A size without both counters, or with no text to divide by, is passed over, and the verdict
    // rests on the sizes that remain.
    if (!peak || !text || *text <= 0) continue;
    double ratio = *peak / *text;
    if (ratio > worst) {
      // The figure follows the worst ratio, not the largest peak: 300 bytes against 100 (3.00x)
      // displaces 1,500 against 1,000 (1.50x).
      worst = ratio;
      v.figure = Bytes(peak) + " vs " + Bytes(text) + " at " + Count(count) + " nodes (" +
                 Ratio(ratio) + ")";
    }
  }
  if (worst >= 0) v.met = worst <= 2.0;
  return v;
}

void AddRouteVerdicts(const TargetReporter& figures, std::vector<Verdict>& verdicts) {
  // These names must match what Key makes of a run letter for letter. After a benchmark is renamed
  // or its arguments change, its row quietly turns to "not measured" instead of failing.
  const std::string largest = "/" + std::to_string(kLargest);
  verdicts.push_back(TimeRatio(figures,
                               "Route text of 32,767 nodes in memory, vs one plain write of it",
                               "RouteTextInMemory" + largest, "PlainWriteFloor" + largest, 1.0));
  verdicts.push_back(
      TimeRatio(figures, "Route file of 32,767 nodes built and written, vs the atomic write floor",
                "BuildAndWriteRouteFile" + largest, "AtomicWriteFloor" + largest, 1.5));
  verdicts.push_back(BuildPeak(figures));
  verdicts.push_back(TimeRatio(
      figures, "`talwick --make` of 32,767 nodes, the whole process, vs the atomic write floor",
      "MakeOptionProcess" + largest, "AtomicWriteFloor" + largest, 1.5));
  // Both sides handle 2,000 nodes, so this needs a run of MakeOptionProcess at that size besides
  // the one at the largest.
  verdicts.push_back(TimeRatio(
      figures, "`talwick --import` of 2,000 nodes, vs `talwick --make` of them (whole processes)",
      "ImportOptionProcess/2000", "MakeOptionProcess/2000", 2.0));
  verdicts.push_back(TimeRatio(
      figures,
      "`talwick --check --nodelist` of 32,767 nodes against 50,000 entries, vs `talwick --make` "
      "of them (whole processes)",
      "CheckNodelistProcess" + largest, "MakeOptionProcess" + largest, 3.0));
  // Adding to 32,766 nodes ends with a list of 32,767, which is why the build to compare with is
  // the one at the largest size.
  verdicts.push_back(TimeRatio(figures, "Adding one node to 32,766, vs building and writing 32,767",
                               "AddOneNode/32766", "BuildAndWriteRouteFile" + largest, 3.0));
  // Both counters come from the same benchmark, so the peak is set against the route file of that
  // very run.
  verdicts.push_back(Within("Peak heap of adding one node to 32,766, vs the route file it writes",
                            figures.Counter("AddPeakMemory/32766", "peak_bytes"),
                            figures.Counter("AddPeakMemory/32766", "route_bytes"), 2.0, Bytes));
}

Verdict BytesAtMost(const TargetReporter& figures, std::string what, const std::string& name,
                    const std::string& counter, double limit) {
  auto value = figures.Counter(name, counter);
  Verdict v{std::move(what), Bytes(value), "at most " + Count(limit) + " B", std::nullopt};
  // The limit itself still passes, as "at most" says; TimeUnder, by contrast, is strict.
  if (value) v.met = *value <= limit;
  return v;
}

// How many of a session's screen changes sent more than `limit` of them says.
Verdict NoneOver(std::string what, const std::vector<Change>& changes, double Change::*limit) {
  Verdict v{std::move(what), "n/a", "none over", std::nullopt};
  // No changes means no measurement, which must not pass as "none over".
  if (changes.empty()) return v;
  int over = 0;
  // `limit` picks the member to compare with, scratch or plain, and each comparison adds 0 or 1.
  // Every change is held to its own figure: 300 bytes sent against 300 is not over, 301 is.
  for (const Change& c : changes) over += c.sent > c.*limit;
  v.figure = std::to_string(over) + " of " + std::to_string(changes.size()) + " over";
  v.met = over == 0;
  return v;
}

// The most the changes of one kind (`which`) sent. Where the terminal erases in colour,
// within a fixed figure; where it does not, every blank on black is sent, and within what
// drawing the screen from scratch takes.
Verdict MostOf(std::string what, const std::vector<Change>& changes, bool Change::*which,
               double limit, bool erases_in_colour) {
  std::optional<double> worst;
  bool met = true;
  for (const Change& c : changes) {
    if (!(c.*which)) continue;
    worst = std::max(worst.value_or(0), c.sent);
    // Each change is judged by itself, so the one reported need not be the one that misses.
    // Without erasing in colour, 900 sent against 1,000 from scratch is within, 300 against 250 is
    // not: the figure says 900 B and the target is missed.
    met = met && c.sent <= (erases_in_colour ? limit : c.scratch);
  }
  Verdict v{std::move(what), Bytes(worst),
            erases_in_colour ? "at most " + Count(limit) + " B" : "at most from scratch",
            std::nullopt};
  // A session without a change of this kind leaves worst empty, and the row unjudged rather than
  // met.
  if (worst) v.met = met;
  return v;
}

void AddTerminalVerdicts(const TargetReporter& figures, std::vector<Verdict>& verdicts) {
  // Only the kinds with back colour erase have targets for the menu; the "-nobce" menu figures are
  // shown by PrintMenuBytes without being judged.
  for (const char* charset : {"utf8", "cp437"}) {
    std::string label = std::string(" (") + (charset[0] == 'u' ? "UTF-8" : "CP437") + ")";
    std::string menu = std::string("MenuBytes/") + charset;
    verdicts.push_back(
        BytesAtMost(figures, "First full menu draw" + label, menu, "first_draw_bytes", 6000));
    verdicts.push_back(
        BytesAtMost(figures, "Unchanged menu redraw" + label, menu, "redraw_bytes", 200));
    verdicts.push_back(
        BytesAtMost(figures, "One typed character" + label, menu, "typed_char_bytes", 16));
  }
  for (const char* kind : {"utf8", "cp437", "utf8-nobce", "cp437-nobce"}) {
    std::string label = " (" + KindLabel(kind) + ")";
    // The suffix of the benchmark's name decides which rule MostOf applies: a fixed number of
    // bytes, or each change's own cost from scratch. The two NoneOver rows hold for all four kinds
    // alike.
    bool erases_in_colour = !std::string_view(kind).ends_with("-nobce");
    std::vector<Change> changes = figures.Changes(std::string("DialogBytes/") + kind);
    verdicts.push_back(
        NoneOver("Every screen change of the dialogs, vs the new screen drawn from scratch" + label,
                 changes, &Change::scratch));
    verdicts.push_back(
        NoneOver("Every screen change of the dialogs, vs sending its changed cells alone" + label,
                 changes, &Change::plain));
    verdicts.push_back(MostOf("The \"Done!\" screen, the most of its changes" + label, changes,
                              &Change::done, 120, erases_in_colour));
    verdicts.push_back(MostOf("Each message screen, the most of its changes" + label, changes,
                              &Change::message, 200, erases_in_colour));
  }
}

Verdict TimeUnder(const TargetReporter& figures, std::string what, const std::string& name,
                  double limit_ms) {
  auto figure = figures.Find(name);
  Verdict v{std::move(what), figure ? Ms(figure->ms) : "n/a", "under " + Ms(limit_ms),
            std::nullopt};
  // Exactly the limit is a miss: a median of 20 ms does not meet "under 20.0 ms".
  if (figure) v.met = figure->ms < limit_ms;
  return v;
}

void AddStartUpVerdicts(const TargetReporter& figures, std::vector<Verdict>& verdicts) {
  verdicts.push_back(TimeUnder(figures, "Start-up to the first menu frame on screen (pty, median)",
                               "StartUpToMenu/1", 20));
  // A terminal that never answers the character set question costs the wait, no more.
  verdicts.push_back(
      TimeUnder(figures, "The same on a terminal that does not answer the character set question",
                "StartUpToMenu/0", kCharsetAnswerWaitMs + 20));
}

// A counter of the viewer's keys: VIEWIT.EXE is argument 0, less (in the same run) 1.
std::optional<double> ViewerCounter(const TargetReporter& figures, const std::string& counter,
                                    int which) {
  return figures.Counter("ViewerKeys/" + std::to_string(which), counter);
}

// A counter of the viewer's line on the 200x60 terminal, as above.
std::optional<double> LargeViewerCounter(const TargetReporter& figures, const std::string& counter,
                                         int which) {
  return figures.Counter("ViewerLineAtSize/" + std::to_string(which) + "/60/200", counter);
}

// A counter of the real program on a terminal of type `term` (one of kTerminalTypes).
std::optional<double> TerminalTypeCounter(const TargetReporter& figures, std::string_view term,
                                          const std::string& counter) {
  // The benchmark's argument is taken to be the position in kTerminalTypes: "vt100" is at 1 and is
  // looked up as "TerminalTypeBytes/1". A type that is not in the array gives nothing.
  for (size_t i = 0; i < std::size(kTerminalTypes); ++i) {
    if (kTerminalTypes[i] == term) {
      return figures.Counter("TerminalTypeBytes/" + std::to_string(i), counter);
    }
  }
  return std::nullopt;
}

// Without back colour erase or an alternate screen, Q clears and resets, no more.
Verdict QuitWithoutBce(const TargetReporter& figures) {
  std::optional<double> most;
  for (const char* term : {"vt100", "vt220", "ansi"}) {
    auto bytes = TerminalTypeCounter(figures, term, "quit_bytes");
    // Types that were not measured are passed over, so one of the three is enough for a verdict.
    if (bytes && (!most || *bytes > *most)) most = bytes;
  }
  Verdict v{
      "Q on a terminal without back colour erase or an alternate screen (vt100, vt220, "
      "ansi), the most",
      Bytes(most), "under 200 B", std::nullopt};
  if (most) v.met = *most < 200;
  return v;
}

// The viewer's peak memory after End and a search at 200x60: VIEWIT.EXE 0, less 1.
std::optional<double> LargeScreenPeak(const TargetReporter& figures, int which) {
  return figures.Counter("ViewerMemoryLargeScreen/" + std::to_string(which), "peak_bytes");
}

void AddViewerVerdicts(const TargetReporter& figures, std::vector<Verdict>& verdicts) {
  // Takes both sides from ViewerKeys, so the viewer and less are compared on the same counter
  // name. The figures that live in other benchmarks are passed to Within directly.
  auto against_less = [&](std::string what, const char* counter, double limit,
                          std::string (*shown)(std::optional<double>)) {
    verdicts.push_back(Within(std::move(what), ViewerCounter(figures, counter, 0),
                              ViewerCounter(figures, counter, 1), limit, shown));
  };
  // A limit of 1.0 leaves no margin: the viewer has to be at least as quick as less.
  verdicts.push_back(Within("Viewer: first page of the 23.7 MB route file, vs less",
                            TimeOf(figures, "ViewerFirstPage/0"),
                            TimeOf(figures, "ViewerFirstPage/1"), 1.0, Ms));
  // After End and a search, at 80x25 and on a large screen: within the manual's word
  // ("less than 5 MB") and twice less's.
  std::optional<double> peak = ViewerCounter(figures, "peak_bytes", 0);
  std::optional<double> large = LargeScreenPeak(figures, 0);
  against_less("Viewer: peak memory after End and a search (80x25), vs less", "peak_bytes", 2.0,
               Bytes);
  verdicts.push_back(Within("Viewer: peak memory after End and a search (200x60), vs less", large,
                            LargeScreenPeak(figures, 1), 2.0, Bytes));
  // The same two peaks that were set against less above, now against a fixed figure, so these rows
  // can be judged without a measurement of less.
  for (auto [what, figure] :
       {std::pair{"Viewer: peak memory (80x25), vs the manual's 5 MB", peak},
        std::pair{"Viewer: peak memory (200x60), vs the manual's 5 MB", large}}) {
    Verdict v{what, Bytes(figure), "under 5,000,000 B", std::nullopt};
    if (figure) v.met = *figure < 5'000'000;
    verdicts.push_back(v);
  }
  // The file's size is a counter of the viewer's own run, so the row needs only argument 0. Half
  // of a 23.7 MB file would allow 11.85 MB.
  verdicts.push_back(Within("Viewer: peak memory, vs the file", peak,
                            ViewerCounter(figures, "file_bytes", 0), 0.5, Bytes));
  // less seeks to the end as well: both are as quick as the terminal's round trip.
  against_less("Viewer: End at once, vs less", "end_at_once_ms", 1.5, Ms);
  against_less("Viewer: End after a look at the first page, vs less", "end_ms", 1.5, Ms);
  // The limit is below one on purpose of the comparison: where less takes 500 ms, the viewer may
  // take at most 50 ms.
  against_less("Viewer: a search to the end of the file, vs less", "search_to_end_ms", 0.1, Ms);
  verdicts.push_back(BytesAtMost(figures, "Viewer: a character typed into a search", "ViewerKeys/0",
                                 "search_char_bytes", 32));
  against_less("Viewer: a page turn, vs less", "page_turn_bytes", 1.25, Bytes);
  against_less("Viewer: a line down, vs less", "line_bytes", 1.25, Bytes);
  against_less("Viewer: the next line down, vs less", "next_line_bytes", 1.25, Bytes);
  against_less("Viewer: a line up, vs less", "line_up_bytes", 1.25, Bytes);
  // The same counter names as in the rows above, but read from ViewerLineAtSize, where the screen
  // size is part of the benchmark's name.
  for (auto [what, counter] :
       {std::pair{"Viewer: a line down at 200x60, vs less", "line_bytes"},
        std::pair{"Viewer: the next line down at 200x60, vs less", "next_line_bytes"},
        std::pair{"Viewer: a line up at 200x60, vs less", "line_up_bytes"}}) {
    verdicts.push_back(Within(what, LargeViewerCounter(figures, counter, 0),
                              LargeViewerCounter(figures, counter, 1), 1.25, Bytes));
  }
  verdicts.push_back(QuitWithoutBce(figures));
}

// The table of targets; returns how many were missed.
int PrintTargets(std::ostream& out, const std::vector<Verdict>& verdicts) {
  int missed = 0;
  out << "\n## Targets\n\n| What | Figure | Target | Met |\n|---|---|---|---|\n";
  for (const Verdict& v : verdicts) {
    // met is tested for a value before it is read. An unmeasured row is shown as such and left out
    // of the count, so a run of only some benchmarks can still report no target missed.
    const char* met = !v.met ? "not measured" : *v.met ? "yes" : "**NO**";
    if (v.met && !*v.met) ++missed;
    out << "| " << v.what << " | " << v.figure << " | " << v.target << " | " << met << " |\n";
  }
  return missed;
}

void PrintRouteTable(std::ostream& out, const TargetReporter& figures) {
  out << "\n## Route file by list size\n\n"
         "| Nodes | Text | Text in memory | Plain write | Build + write | Atomic write | "
         "Add one node | Peak heap | Peak / text |\n"
         "|--:|--:|--:|--:|--:|--:|--:|--:|--:|\n";
  auto ms = [&](const std::string& name) { return Ms(TimeOf(figures, name)); };
  for (int count : kListSizes) {
    std::string arg = "/" + std::to_string(count);
    // The Text column comes from the in-memory benchmark, while the ratio divides the peak by the
    // text size its own benchmark recorded, so neither column depends on the other's run.
    auto text = figures.Counter("RouteTextInMemory" + arg, "text_bytes");
    auto peak = figures.Counter("BuildPeakMemory" + arg, "peak_bytes");
    auto peak_text = figures.Counter("BuildPeakMemory" + arg, "text_bytes");
    std::string ratio = peak && peak_text && *peak_text > 0 ? Ratio(*peak / *peak_text) : "n/a";
    // Adding is looked up at one size only, so the other rows leave the cell blank instead of
    // claiming "n/a".
    std::string add = count == kLargest ? ms("AddOneNode/32766") + " (at 32,766)" : "";
    out << "| " << Count(count) << " | " << Bytes(text) << " | " << ms("RouteTextInMemory" + arg)
        << " | " << ms("PlainWriteFloor" + arg) << " | " << ms("BuildAndWriteRouteFile" + arg)
        << " | " << ms("AtomicWriteFloor" + arg) << " | " << add << " | " << Bytes(peak) << " | "
        << ratio << " |\n";
  }
}

void PrintMenuBytes(std::ostream& out, const TargetReporter& figures) {
  out << "\n## Bytes sent to the terminal\n\n"
         "| Screen | UTF-8, full | UTF-8, after the screen before | CP437, full | "
         "CP437, after the screen before |\n|---|--:|--:|--:|--:|\n";
  // A counter that is missing, or a whole kind that did not run, prints as "n/a" and the row keeps
  // its shape.
  auto menu = [&](const char* charset, const char* counter) {
    return Count(figures.Counter(std::string("MenuBytes/") + charset, counter));
  };
  out << "| menu: first draw, then unchanged redraw | " << menu("utf8", "first_draw_bytes") << " | "
      << menu("utf8", "redraw_bytes") << " | " << menu("cp437", "first_draw_bytes") << " | "
      << menu("cp437", "redraw_bytes") << " |\n";
  // A typed character changes a menu already on screen, so its bytes go in the "after the screen
  // before" columns and the full-draw cells stay blank.
  out << "| menu: one typed character | | " << menu("utf8", "typed_char_bytes") << " | | "
      << menu("cp437", "typed_char_bytes") << " |\n";
  out << "| menu without back colour erase: first draw, then unchanged redraw | "
      << menu("utf8-nobce", "first_draw_bytes") << " | " << menu("utf8-nobce", "redraw_bytes")
      << " | " << menu("cp437-nobce", "first_draw_bytes") << " | "
      << menu("cp437-nobce", "redraw_bytes") << " |\n";
  // Appears only when that counter was measured. It has a single value, for UTF-8 in full, and
  // leaves the other three cells empty.
  if (auto startup = figures.Counter("StartUpToMenu/1", "pty_first_frame_bytes")) {
    out << "| start-up through the pty, first frame with the tty set-up (UTF-8) | "
        << Count(startup) << " | | | |\n";
  }
}

void PrintSessionChanges(std::ostream& out, const TargetReporter& figures) {
  for (const char* kind : {"utf8", "cp437", "utf8-nobce", "cp437-nobce"}) {
    std::vector<Change> changes = figures.Changes(std::string("DialogBytes/") + kind);
    // A kind that was not measured gets no heading and no empty table.
    if (changes.empty()) continue;
    out << "\n## Screen changes of a session, " << KindLabel(kind)
        << "\n\n| After the answer | Sent | From scratch | Changed cells alone | "
           "At 2400 bit/s | At 9600 bit/s |\n|---|--:|--:|--:|--:|--:|\n";
    for (const Change& c : changes) {
      // A change marked as both is labelled "(Done!)" only, though MostOf counts it under either
      // kind.
      std::string what = c.label + (c.done ? " (Done!)" : c.message ? " (message)" : "");
      out << "| " << what << " | " << Count(c.sent) << " | " << Count(c.scratch) << " | "
          << Count(c.plain) << " | " << LinkTime(c.sent, 2400) << " | " << LinkTime(c.sent, 9600)
          << " |\n";
    }
  }
  // Renderer times exist here for the two charsets alone, and each line is left out when its
  // benchmark did not run.
  for (const char* charset : {"utf8", "cp437"}) {
    auto figure = figures.Find(std::string("RenderFullMenu/") + charset);
    if (figure) {
      out << "\nRenderer time for a full menu draw (" << charset << "): " << Ms(figure->ms) << "\n";
    }
  }
}

void PrintTerminalTypes(std::ostream& out, const TargetReporter& figures) {
  out << "\n## Bytes by terminal type (the real program on an 80x25 pty, UTF-8)\n\n"
         "| TERM | Q, after its echo | The add dialog's first screen | \"Done!\" |\n"
         "|---|--:|--:|--:|\n";
  // Goes through the array in its own order, so a type added to kTerminalTypes gets a row here
  // without further change.
  for (const char* term : kTerminalTypes) {
    out << "| " << term << " | " << Count(TerminalTypeCounter(figures, term, "quit_bytes")) << " | "
        << Count(TerminalTypeCounter(figures, term, "add_bytes")) << " | "
        << Count(TerminalTypeCounter(figures, term, "done_bytes")) << " |\n";
  }
}

void PrintViewerTable(std::ostream& out, const TargetReporter& figures) {
  out << "\n## The viewer and less on the route file of 32,767 nodes (80x25 pty, 200x60 where "
         "named)\n\n"
         "| What | VIEWIT.EXE | less |\n|---|--:|--:|\n";
  // The first page is a benchmark's time rather than a counter, so it cannot go through `row`
  // below.
  out << "| First page | " << Ms(TimeOf(figures, "ViewerFirstPage/0")) << " | "
      << Ms(TimeOf(figures, "ViewerFirstPage/1")) << " |\n";
  // `shown` sets the unit, Ms or Bytes; it has to suit the counter, since both arrive as plain
  // numbers.
  auto row = [&](const char* label, const char* counter,
                 std::string (*shown)(std::optional<double>)) {
    out << "| " << label << " | " << shown(ViewerCounter(figures, counter, 0)) << " | "
        << shown(ViewerCounter(figures, counter, 1)) << " |\n";
  };
  row("End at once", "end_at_once_ms", Ms);
  row("End after a look at the first page", "end_ms", Ms);
  row("Search to the end of the file", "search_to_end_ms", Ms);
  row("Bytes for a page turn", "page_turn_bytes", Bytes);
  row("Bytes for a line down", "line_bytes", Bytes);
  row("Bytes for the next line down", "next_line_bytes", Bytes);
  row("Bytes for a line up", "line_up_bytes", Bytes);
  for (auto [label, counter] :
       {std::pair{"Bytes for a line down at 200x60", "line_bytes"},
        std::pair{"Bytes for the next line down at 200x60", "next_line_bytes"},
        std::pair{"Bytes for a line up at 200x60", "line_up_bytes"}}) {
    out << "| " << label << " | " << Bytes(LargeViewerCounter(figures, counter, 0)) << " | "
        << Bytes(LargeViewerCounter(figures, counter, 1)) << " |\n";
  }
  row("Bytes for a character typed into a search", "search_char_bytes", Bytes);
  row("Peak memory (resident)", "peak_bytes", Bytes);
  // Written out by hand because the large-screen peak comes from ViewerMemoryLargeScreen, not from
  // the ViewerKeys counters that `row` reads.
  out << "| Peak memory (resident) at 200x60 | " << Bytes(LargeScreenPeak(figures, 0)) << " | "
      << Bytes(LargeScreenPeak(figures, 1)) << " |\n";
}

}  // namespace

// All verdicts are gathered before anything is printed, so the targets come first and the tables
// behind them follow.
int TargetReporter::PrintTables(std::ostream& out) const {
  std::vector<Verdict> verdicts;
  AddRouteVerdicts(*this, verdicts);
  AddTerminalVerdicts(*this, verdicts);
  AddStartUpVerdicts(*this, verdicts);
  AddViewerVerdicts(*this, verdicts);
  int missed = PrintTargets(out, verdicts);
  PrintRouteTable(out, *this);
  PrintMenuBytes(out, *this);
  PrintTerminalTypes(out, *this);
  PrintSessionChanges(out, *this);
  PrintViewerTable(out, *this);
  if (!errors_.empty()) {
    out << "\nFailed benchmarks:\n";
    for (const std::string& error : errors_) out << "- " << error << "\n";
  }
  out << "\n" << missed << " target(s) missed.\n";
  // Failed benchmarks count in the result but not in the line above: two missed targets and one
  // failure print 2 and return 3. Without this, a benchmark that broke would only leave its
  // targets unmeasured, and main would exit with 0.
  return missed + static_cast<int>(errors_.size());
}

}  // namespace talwick::bench
