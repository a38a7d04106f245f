/*
 * Settles the character set at start-up by timing a question to the terminal against a deadline,
 * keeping whatever else arrives as typed input. When time runs out the fallback holds and a flag
 * stays set, by which LateCharsetAnswer accepts one later report.
 */
#include "console/charset_probe.h"

#include <chrono>
#include <cstdlib>

#include "console/keys.h"

namespace talwick {

std::optional<Charset> CharsetFromReportColumn(int column) {
  // The question's character is written in column 1.
  if (column == 2) return Charset::kUtf8;
  // Two bytes drawn as two cells move the cursor from column 1 to 3.
  if (column == 3) return Charset::kCp437;
  return std::nullopt;
}

std::optional<Charset> LateCharsetAnswer(std::optional<int> report_column, bool& answer_awaited) {
  if (!report_column || !answer_awaited) return std::nullopt;
  // Cleared before the column is judged, so even a report that tells nothing ends the waiting.
  answer_awaited = false;
  return CharsetFromReportColumn(*report_column);
}

CharsetChoice AskCharset(Terminal& terminal, Charset fallback, int wait_ms,
                         const WhileAsking& meanwhile) {
  using Clock = std::chrono::steady_clock;
  terminal.Write(kCharsetQuestion);
  // Set before `meanwhile` runs, so its work counts against the wait: 120 ms of it leaves 180 of
  // 300.
  auto deadline = Clock::now() + std::chrono::milliseconds(wait_ms);
  if (meanwhile) meanwhile();
  std::string bytes;
  for (;;) {
    // Searches everything gathered so far, as a report may arrive split over several reads.
    if (auto report = FindCursorReport(bytes)) {
      bytes.erase(report->start, report->length);
      return {CharsetFromReportColumn(report->column).value_or(fallback), false, bytes};
    }
    // Rounded up, so that 0.4 ms left still waits 1 ms instead of ending the loop early.
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    std::string got = terminal.Read(static_cast<int>(left));
    // An empty read is the time running out, unless a resize cut it short; nothing is
    // shown yet, so the resize needs nothing more.
    if (got.empty() && !terminal.TakeRedrawRequest()) break;
    bytes += got;
  }
  return {fallback, true, bytes};
}

CharsetChoice ChooseTerminalCharset(Terminal& terminal, const WhileAsking& meanwhile) {
  if (auto forced = ForcedCharset(std::getenv(kCharsetVariable))) {
    if (meanwhile) meanwhile();
    return {*forced, false, {}};
  }
  return AskCharset(terminal, CharsetFromEnvironment(), kCharsetAnswerWaitMs, meanwhile);
}

}  // namespace talwick
