#include "report.h"

#include <algorithm>
#include <cstdio>

#include "console/charset_probe.h"
#include "fixtures.h"

namespace talwick::bench {
namespace {

constexpr int kLargest = 32767;

std::string Key(const benchmark::BenchmarkReporter::Run& run) {
  const auto& name = run.run_name;
  return name.args.empty() ? name.function_name : name.function_name + "/" + name.args;
}

std::string Ms(std::optional<double> ms) {
  if (!ms) return "n/a";
  char text[32];
  std::snprintf(text, sizeof text, *ms < 0.1 ? "%.4f ms" : *ms < 10 ? "%.2f ms" : "%.1f ms", *ms);
  return text;
}

std::string Count(std::optional<double> value) {
  if (!value) return "n/a";
  std::string digits = std::to_string(static_cast<long long>(*value + 0.5));
  for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(i, ",");
  return digits;
}

std::string Bytes(std::optional<double> value) { return value ? Count(value) + " B" : "n/a"; }

std::string Ratio(double ratio) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2fx", ratio);
  return text;
}

// One row of the target table.
struct Verdict {
  std::string what, figure, target;
  std::optional<bool> met;  // nothing when the figures were not measured
};

}  // namespace

void TargetReporter::ReportRuns(const std::vector<Run>& runs) {
  for (const Run& run : runs) {
    if (run.error_occurred) {
      errors_.push_back(run.benchmark_name() + ": " + run.error_message);
      continue;
    }
    if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
    if (!figures_.contains(Key(run))) order_.push_back(Key(run));
    Figure& figure = figures_[Key(run)];
    figure.ms = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e3;
    figure.counters.clear();
    for (const auto& [name, counter] : run.counters) figure.counters[name] = counter.value;
  }
  ConsoleReporter::ReportRuns(runs);
}

std::optional<Figure> TargetReporter::Find(const std::string& name) const {
  auto found = figures_.find(name);
  if (found == figures_.end()) return std::nullopt;
  return found->second;
}

std::optional<double> TargetReporter::Counter(const std::string& name,
                                              const std::string& counter) const {
  auto figure = Find(name);
  if (!figure) return std::nullopt;
  auto found = figure->counters.find(counter);
  if (found == figure->counters.end()) return std::nullopt;
  return found->second;
}

int TargetReporter::PrintTables(std::ostream& out) const {
  auto ms = [&](const std::string& name) -> std::optional<double> {
    auto figure = Find(name);
    return figure ? std::optional(figure->ms) : std::nullopt;
  };
  std::vector<Verdict> verdicts;
  auto time_ratio = [&](std::string what, const std::string& name, const std::string& floor,
                        double limit) {
    auto a = ms(name), b = ms(floor);
    Verdict v{std::move(what), Ms(a) + " vs " + Ms(b), "at most " + Ratio(limit), std::nullopt};
    if (a && b && *b > 0) {
      v.figure += " (" + Ratio(*a / *b) + ")";
      v.met = *a <= limit * *b;
    }
    verdicts.push_back(v);
  };
  const std::string largest = "/" + std::to_string(kLargest);
  time_ratio("Route text of 32,767 nodes in memory, vs one plain write of it",
             "RouteTextInMemory" + largest, "PlainWriteFloor" + largest, 1.0);
  time_ratio("Route file of 32,767 nodes built and written, vs the atomic write floor",
             "BuildAndWriteRouteFile" + largest, "AtomicWriteFloor" + largest, 1.5);

  {
    Verdict v{"Peak heap of the build and write, vs the route text (worst list size)", "n/a",
              "at most 2.00x", std::nullopt};
    double worst = -1;
    for (int count : kListSizes) {
      std::string name = "BuildPeakMemory/" + std::to_string(count);
      auto peak = Counter(name, "peak_bytes"), text = Counter(name, "text_bytes");
      if (!peak || !text || *text <= 0) continue;
      double ratio = *peak / *text;
      if (ratio > worst) {
        worst = ratio;
        v.figure = Bytes(peak) + " vs " + Bytes(text) + " at " + Count(count) + " nodes (" +
                   Ratio(ratio) + ")";
      }
    }
    if (worst >= 0) v.met = worst <= 2.0;
    verdicts.push_back(v);
  }

  time_ratio("Adding one node to 32,766, vs building and writing 32,767", "AddOneNode/32766",
             "BuildAndWriteRouteFile" + largest, 3.0);
  {
    auto peak = Counter("AddPeakMemory/32766", "peak_bytes");
    auto route = Counter("AddPeakMemory/32766", "route_bytes");
    Verdict v{"Peak heap of adding one node to 32,766, vs the route file it writes",
              Bytes(peak) + " vs " + Bytes(route), "at most 2.00x", std::nullopt};
    if (peak && route && *route > 0) {
      v.figure += " (" + Ratio(*peak / *route) + ")";
      v.met = *peak <= 2.0 * *route;
    }
    verdicts.push_back(v);
  }

  auto bytes_at_most = [&](std::string what, const std::string& name, const std::string& counter,
                           double limit) {
    auto value = Counter(name, counter);
    Verdict v{std::move(what), Bytes(value), "at most " + Count(limit) + " B", std::nullopt};
    if (value) v.met = *value <= limit;
    verdicts.push_back(v);
  };
  for (const char* charset : {"utf8", "cp437"}) {
    std::string label = std::string(" (") + (charset[0] == 'u' ? "UTF-8" : "CP437") + ")";
    std::string menu = std::string("MenuBytes/") + charset;
    bytes_at_most("First full menu draw" + label, menu, "first_draw_bytes", 6000);
    bytes_at_most("Unchanged menu redraw" + label, menu, "redraw_bytes", 200);
    bytes_at_most("One typed character" + label, menu, "typed_char_bytes", 16);
  }
  auto time_under = [&](std::string what, const std::string& name, double limit_ms) {
    auto figure = Find(name);
    Verdict v{std::move(what), figure ? Ms(figure->ms) : "n/a", "under " + Ms(limit_ms),
              std::nullopt};
    if (figure) v.met = figure->ms < limit_ms;
    verdicts.push_back(v);
  };
  time_under("Start-up to the first menu frame on screen (pty, median)", "StartUpToMenu/1", 20);
  // A terminal that never answers the character set question costs the wait, no more.
  time_under("The same on a terminal that does not answer the character set question",
             "StartUpToMenu/0", kCharsetAnswerWaitMs + 20);

  int missed = 0;
  out << "\n## Targets\n\n| What | Figure | Target | Met |\n|---|---|---|---|\n";
  for (const Verdict& v : verdicts) {
    const char* met = !v.met ? "not measured" : *v.met ? "yes" : "**NO**";
    if (v.met && !*v.met) ++missed;
    out << "| " << v.what << " | " << v.figure << " | " << v.target << " | " << met << " |\n";
  }

  out << "\n## Route file by list size\n\n"
         "| Nodes | Text | Text in memory | Plain write | Build + write | Atomic write | "
         "Add one node | Peak heap | Peak / text |\n"
         "|--:|--:|--:|--:|--:|--:|--:|--:|--:|\n";
  for (int count : kListSizes) {
    std::string arg = "/" + std::to_string(count);
    auto text = Counter("RouteTextInMemory" + arg, "text_bytes");
    auto peak = Counter("BuildPeakMemory" + arg, "peak_bytes");
    auto peak_text = Counter("BuildPeakMemory" + arg, "text_bytes");
    std::string ratio = peak && peak_text && *peak_text > 0 ? Ratio(*peak / *peak_text) : "n/a";
    std::string add = count == kLargest ? Ms(ms("AddOneNode/32766")) + " (at 32,766)" : "";
    out << "| " << Count(count) << " | " << Bytes(text) << " | "
        << Ms(ms("RouteTextInMemory" + arg)) << " | " << Ms(ms("PlainWriteFloor" + arg)) << " | "
        << Ms(ms("BuildAndWriteRouteFile" + arg)) << " | " << Ms(ms("AtomicWriteFloor" + arg))
        << " | " << add << " | " << Bytes(peak) << " | " << ratio << " |\n";
  }

  out << "\n## Bytes sent to the terminal\n\n"
         "| Screen | UTF-8, full | UTF-8, after the screen before | CP437, full | "
         "CP437, after the screen before |\n|---|--:|--:|--:|--:|\n";
  std::vector<std::string> screens;
  for (const std::string& name : order_) {
    std::string prefix = "ScreenBytes/utf8/";
    if (name.rfind(prefix, 0) == 0) screens.push_back(name.substr(prefix.size()));
  }
  auto menu = [&](const char* charset, const char* counter) {
    return Count(Counter(std::string("MenuBytes/") + charset, counter));
  };
  out << "| menu: first draw, then unchanged redraw | " << menu("utf8", "first_draw_bytes") << " | "
      << menu("utf8", "redraw_bytes") << " | " << menu("cp437", "first_draw_bytes") << " | "
      << menu("cp437", "redraw_bytes") << " |\n";
  out << "| menu: one typed character | | " << menu("utf8", "typed_char_bytes") << " | | "
      << menu("cp437", "typed_char_bytes") << " |\n";
  for (const std::string& screen : screens) {
    auto cell = [&](const char* charset, const char* counter) {
      return Count(Counter(std::string("ScreenBytes/") + charset + "/" + screen, counter));
    };
    out << "| " << screen << " | " << cell("utf8", "full_bytes") << " | "
        << cell("utf8", "after_previous_bytes") << " | " << cell("cp437", "full_bytes") << " | "
        << cell("cp437", "after_previous_bytes") << " |\n";
  }
  if (auto startup = Counter("StartUpToMenu/1", "pty_first_frame_bytes")) {
    out << "| start-up through the pty, first frame with the tty set-up (UTF-8) | "
        << Count(startup) << " | | | |\n";
  }
  for (const char* charset : {"utf8", "cp437"}) {
    auto figure = Find(std::string("RenderFullMenu/") + charset);
    if (figure) {
      out << "\nRenderer time for a full menu draw (" << charset << "): " << Ms(figure->ms) << "\n";
    }
  }

  if (!errors_.empty()) {
    out << "\nFailed benchmarks:\n";
    for (const std::string& error : errors_) out << "- " << error << "\n";
  }
  out << "\n" << missed << " target(s) missed.\n";
  return missed + static_cast<int>(errors_.size());
}

}  // namespace talwick::bench
