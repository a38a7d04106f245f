/*
 * Finds the status of the wanted nodes in a FidoNet nodelist and computes the CRC of its body,
 * from pieces cut anywhere. The reader's Take collects the first line up to its LF and passes the
 * rest to Body, which feeds the same bytes to the CRC and to the line splitter; the splitter's
 * lines go to Entries, which tracks the current zone and net and fills the shared reading. Finish
 * must follow the last piece and be called once, as it moves that reading out. ReadFidoNodelist
 * runs this sequence over a file.
 */
#include "nodes/fido_nodelist.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string>

#include "base/files.h"
#include "base/line_splitter.h"
#include "nodes/fido_address.h"

namespace talwick {
namespace {

// Entry n is the CRC of the single byte n. Bits shifted past the 16th stay in the wider variable
// without affecting the test of 0x8000, and the cast drops them: byte 1 reaches 0x8000 after seven
// shifts, the eighth gives 0x11021, and 0x1021 is kept.
constexpr std::array<uint16_t, 256> MakeCrcTable() {
  std::array<uint16_t, 256> table{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    unsigned crc = byte << 8;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1;
    table[byte] = static_cast<uint16_t>(crc);
  }
  return table;
}

constexpr std::array<uint16_t, 256> kCrcTable = MakeCrcTable();

// Nodelist lines are some 150 bytes; longer ones are damaged and read cut.
constexpr size_t kLongestLine = 1024;
constexpr char kEndOfFile = 0x1A;

// The digits of `text` as a number, up to `largest`; past it, largest + 1.
std::optional<uint32_t> Number(std::string_view text, uint32_t largest = 0xFFFF) {
  // An empty field is no number rather than 0, so its entry is passed over.
  if (text.empty()) return std::nullopt;
  uint32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    // Capped at every digit, so a long run of digits cannot overflow: with a largest of 32767,
    // "99999" goes from 9999 to 32768 and stays there.
    value = std::min(value * 10 + static_cast<uint32_t>(c - '0'), largest + 1);
  }
  return value;
}

enum class Keyword { kNone, kZone, kNet, kNode, kPrivate, kHold, kDown };

// The match is exact, letter case included. An empty keyword, as in ",12,...", is an ordinary
// node, and a Hub counts as one too.
Keyword KeywordOf(std::string_view keyword) {
  if (keyword == "Zone") return Keyword::kZone;
  if (keyword == "Region" || keyword == "Host") return Keyword::kNet;
  if (keyword.empty() || keyword == "Hub") return Keyword::kNode;
  if (keyword == "Pvt") return Keyword::kPrivate;
  if (keyword == "Hold") return Keyword::kHold;
  if (keyword == "Down") return Keyword::kDown;
  return Keyword::kNone;
}

// ";A <text> : NNNNN": the number after the last colon.
std::optional<uint16_t> StatedCrc(std::string_view first_line) {
  size_t colon = first_line.rfind(':');
  // The last colon is taken because the text before it may hold colons of its own.
  if (!first_line.starts_with(";A") || colon == std::string_view::npos) return std::nullopt;
  std::string_view digits = first_line.substr(colon + 1);
  while (!digits.empty() && digits.front() == ' ') digits.remove_prefix(1);
  // The first line is cut at its LF, so a CR may still end it: " 01234\r" gives 1234.
  while (!digits.empty() && (digits.back() == ' ' || digits.back() == '\r'))
    digits.remove_suffix(1);
  std::optional<uint32_t> value = Number(digits);
  if (!value || *value > 0xFFFF) return std::nullopt;
  return static_cast<uint16_t>(*value);
}

// Walks the entries, keeping the wanted ones.
class Entries {
 public:
  // Keeps references to both the wanted set and the reading, so the caller's set must outlive the
  // reader. Without a zone of its own, entries before the first Zone line are keyed under zone 0.
  Entries(const std::unordered_set<uint64_t>& wanted, std::optional<uint32_t> own_zone,
          FidoNodelistReading& reading)
      : wanted_(wanted), reading_(reading), zone_(own_zone.value_or(0)) {}

  void Line(std::string_view line) {
    // Counted before any return, so that blank lines and comments count in the line numbers of the
    // faults.
    ++number_;
    if (line.empty() || line.front() == ';') return;
    size_t comma = line.find(',');
    if (comma == std::string_view::npos) return;
    Keyword keyword = KeywordOf(line.substr(0, comma));
    std::string_view field = line.substr(comma + 1);
    field = field.substr(0, field.find(','));
    std::optional<uint32_t> number = Number(field, kLargestNodelistNumber);
    if (keyword == Keyword::kNone || !number) return;
    // Number caps at largest + 1, so 32768 here stands for any larger number.
    if (*number > kLargestNodelistNumber) {
      Fault(line.substr(0, comma));
      // What follows a net of no number is in no net a node of the list is in.
      if (keyword == Keyword::kZone || keyword == Keyword::kNet) in_net_ = false;
      return;
    }
    switch (keyword) {
      case Keyword::kZone:
        // A Zone line also opens the net of the same number: "Zone,2" lists 2:2/0, and nodes up to
        // the next Region or Host line are in 2:2.
        zone_ = net_ = *number;
        in_net_ = true;
        Entry(0, FidoNodelistStatus::kListed);
        break;
      case Keyword::kNet:
        net_ = *number;
        in_net_ = true;
        Entry(0, FidoNodelistStatus::kListed);
        break;
      case Keyword::kPrivate:
        Entry(*number, FidoNodelistStatus::kPrivate);
        break;
      case Keyword::kHold:
        Entry(*number, FidoNodelistStatus::kHold);
        break;
      case Keyword::kDown:
        Entry(*number, FidoNodelistStatus::kDown);
        break;
      default:
        Entry(*number, FidoNodelistStatus::kListed);
        break;
    }
  }

 private:
  void Entry(uint32_t node, FidoNodelistStatus status) {
    if (!in_net_) return;
    uint64_t key = FidoNode{zone_, net_, node}.Key();
    // emplace leaves an existing key alone, so a node listed twice keeps its first status.
    if (wanted_.contains(key)) reading_.found.emplace(key, status);
  }

  void Fault(std::string_view keyword) {
    // Past the limit faults are only counted, which bounds the memory a damaged file can take.
    if (reading_.faults.size() >= kNodelistFaultsNamed) {
      ++reading_.more_faults;
      return;
    }
    std::string name = keyword.empty() ? "a node" : "a " + std::string(keyword) + " entry";
    reading_.faults.push_back({number_, "malformed: " + name + " numbered past 32767"});
  }

  const std::unordered_set<uint64_t>& wanted_;
  FidoNodelistReading& reading_;
  uint32_t zone_, net_ = 0;
  bool in_net_ = true;
  size_t number_ = 1;  // the line's: the first line is read apart
};

// The bytes after the first line, up to the end-of-file byte: into the CRC with CR LF
// line ends, and into lines.
class Body {
 public:
  Body(XmodemCrc& crc, LineSplitter& lines) : crc_(crc), lines_(lines) {}

  void Take(std::string_view piece) {
    // The end-of-file byte ends the body for later pieces as well.
    if (ended_) return;
    size_t end = piece.find(kEndOfFile);
    if (end != std::string_view::npos) {
      piece = piece.substr(0, end);
      ended_ = true;
    }
    lines_.Take(piece);
    // A LF without its CR counts as CR LF.
    size_t from = 0;
    for (size_t at = piece.find('\n'); at != std::string_view::npos;
         at = piece.find('\n', at + 1)) {
      // A LF that opens a piece is judged by the last byte of the piece before, so a CR LF cut in
      // two gets no second CR.
      char before = at > 0 ? piece[at - 1] : last_;
      if (before != '\r') {
        crc_.Add(piece.substr(from, at - from));
        crc_.Add("\r");
        // The LF itself goes in with the next Add: "ab\ncd" is added as "ab", "\r" and "\ncd".
        from = at;
      }
    }
    crc_.Add(piece.substr(from));
    // An empty piece has no last byte, so the earlier one stays.
    if (!piece.empty()) last_ = piece.back();
  }

 private:
  XmodemCrc& crc_;
  LineSplitter& lines_;
  bool ended_ = false;
  // Starts as the LF that ended the first line, so a body opening with a bare LF gets its CR.
  char last_ = '\n';
};

}  // namespace

void XmodemCrc::Add(std::string_view bytes) {
  uint16_t crc = value_;
  for (char c : bytes) {
    // The cast to uint8_t keeps bytes above 0x7F from extending their sign into the index.
    crc = static_cast<uint16_t>((crc << 8) ^
                                kCrcTable[((crc >> 8) ^ static_cast<uint8_t>(c)) & 0xFF]);
  }
  value_ = crc;
}

// The members refer to one another, and the line callback holds this, so the State must stay at
// one address. The reading is declared before the entries that fill it, the lines and the CRC
// before the body that feeds them.
struct FidoNodelistReader::State {
  State(const std::unordered_set<uint64_t>& wanted, std::optional<uint32_t> own_zone)
      : entries(wanted, own_zone, reading),
        lines(kLongestLine, [this](std::string_view line) { entries.Line(line); }),
        body(crc, lines) {}

  FidoNodelistReading reading;
  Entries entries;
  LineSplitter lines;
  XmodemCrc crc;
  Body body;
  std::string first_line;
  bool in_first_line = true;
};

FidoNodelistReader::FidoNodelistReader(const std::unordered_set<uint64_t>& wanted,
                                       std::optional<uint32_t> own_zone)
    : state_(std::make_unique<State>(wanted, own_zone)) {}

// Defined here because unique_ptr needs the complete State to delete it.
FidoNodelistReader::~FidoNodelistReader() = default;

void FidoNodelistReader::Take(std::string_view piece) {
  State& s = *state_;
  if (s.in_first_line) {
    size_t end = piece.find('\n');
    std::string_view part = piece.substr(0, end);
    // Only the first 1024 bytes of the first line are kept, but its LF is still looked for beyond
    // them.
    s.first_line.append(part.substr(0, kLongestLine - std::min(s.first_line.size(), kLongestLine)));
    if (end == std::string_view::npos) return;
    s.in_first_line = false;
    piece.remove_prefix(end + 1);
  }
  s.body.Take(piece);
}

FidoNodelistReading FidoNodelistReader::Finish() {
  State& s = *state_;
  // Comes before the move below, since a line handed over here still goes into the reading.
  s.lines.Finish();
  s.reading.stated_crc = StatedCrc(s.first_line);
  s.reading.crc = s.crc.value();
  return std::move(s.reading);
}

FidoNodelistReading ReadFidoNodelist(const std::filesystem::path& path,
                                     const std::unordered_set<uint64_t>& wanted,
                                     std::optional<uint32_t> own_zone) {
  FidoNodelistReader reader(wanted, own_zone);
  std::string failure;
  TryReadNamedFile(
      path, [&](std::string_view piece) { reader.Take(piece); }, failure);
  FidoNodelistReading reading = reader.Finish();
  // Set after Finish, which leaves it empty; what was read before a failure is kept beside it.
  reading.failure = failure;
  return reading;
}

}  // namespace talwick
