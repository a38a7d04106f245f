#include "viewer/text_file.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace talwick {
namespace {

using Lines = std::vector<std::string>;
using Outcome = TextFile::Outcome;

// A file of `bytes` that lives in memory only.
int FileOf(std::string_view bytes) {
  int fd = ::memfd_create("text", MFD_CLOEXEC);
  EXPECT_GE(fd, 0);
  // The write leaves the descriptor's position at the end of the bytes, which matters to a test
  // that later writes through the same descriptor.
  EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  return fd;
}

// Lines "line N" plus N dots, so that each has its own length, CR LF ends.
std::string NumberedText(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    text += "line " + std::to_string(i) + std::string(i % 37, '.') + "\r\n";
  }
  return text;
}

// Must build the same text as the loop in NumberedText, less the CR LF; change both together.
std::string NumberedLine(int i) { return "line " + std::to_string(i) + std::string(i % 37, '.'); }

TEST(TextFileTest, CutsAtEveryLineEnd) {
  struct Case {
    const char* name;
    std::string bytes;
    Lines lines;
  };
  const Case cases[] = {
      {"empty file", "", {}},
      {"CR LF ends", "one\r\ntwo\r\n", {"one", "two"}},
      {"LF ends", "one\ntwo\n", {"one", "two"}},
      {"mixed ends", "one\r\ntwo\nthree\r\n", {"one", "two", "three"}},
      {"last line without an end", "one\r\ntwo", {"one", "two"}},
      {"empty lines kept", "\r\n\r\nx\r\n", {"", "", "x"}},
      {"lone CR stays in the line", "a\rb\r\n", {"a\rb"}},
      {"CR at the very end without LF", "a\r", {"a\r"}},
      {"code page 437 bytes unchanged", "\xC9\xCD\xBB\r\n", {"\xC9\xCD\xBB"}},
  };
  for (const Case& c : cases) {
    TextFile file(FileOf(c.bytes));
    // The tail, read back from the end, before anything is indexed.
    for (size_t count : {size_t{1}, size_t{2}, size_t{100}}) {
      // The min keeps the iterator inside the vector: with two lines, a count of 1 gives the
      // second, and 100 gives both.
      Lines tail(c.lines.end() - static_cast<long>(std::min(count, c.lines.size())), c.lines.end());
      EXPECT_EQ(file.ReadTail(count, 1000), tail) << c.name << ", last " << count;
    }
    EXPECT_EQ(file.known_lines(), c.lines.empty() ? 0u : 1u) << c.name;
    EXPECT_EQ(file.ReadLines(0, 100, 1000), c.lines) << c.name;
    EXPECT_EQ(file.LineCount(), c.lines.size()) << c.name;
    EXPECT_TRUE(file.indexed()) << c.name;
  }
}

TEST(TextFileTest, LongLinesAreCutWhereAsked) {
  std::string text = std::string(40000, 'x') + "\r\n" + "short\r\n" + std::string(5, 'y') + "\r\n";
  TextFile file(FileOf(text));
  EXPECT_EQ(file.ReadLines(0, 3, 5), (Lines{"xxxxx", "short", "yyyyy"}));
  EXPECT_EQ(file.ReadLines(1, 1, 4), (Lines{"shor"}));
  // A line exactly as long as kept loses its CR; one a byte longer keeps no CR either.
  EXPECT_EQ(file.ReadLines(2, 1, 6), (Lines{"yyyyy"}));
}

TEST(TextFileTest, AnyLineReadsTheSameWhileAndAfterIndexing) {
  constexpr int kCount = 30000;  // more than one step of the index pass
  std::string text = NumberedText(kCount);
  TextFile file(FileOf(text));
  EXPECT_EQ(file.ReadLines(0, 2, 100), (Lines{NumberedLine(0), NumberedLine(1)}));
  // The first page needs only the start of the file.
  EXPECT_FALSE(file.indexed());
  EXPECT_LT(file.known_lines(), static_cast<size_t>(kCount));
  // The end needs no index either.
  EXPECT_EQ(file.ReadTail(2, 100), (Lines{NumberedLine(kCount - 2), NumberedLine(kCount - 1)}));
  EXPECT_FALSE(file.indexed());
  for (int first : {0, 1, 31, 32, 33, 1000, 12345, kCount - 3, kCount - 1}) {
    Lines want;
    // Stops at the last line, so starting at kCount - 1 expects one line, not three.
    for (int i = first; i < std::min(first + 3, kCount); ++i) want.push_back(NumberedLine(i));
    EXPECT_EQ(file.ReadLines(first, 3, 100), want) << first;
  }
  EXPECT_EQ(file.LineCount(), static_cast<size_t>(kCount));
  EXPECT_EQ(file.ReadLines(kCount, 3, 100), Lines{});
}

TEST(TextFileTest, FindsTheNearestLineEitherWay) {
  // Far enough apart that the hits lie in different stretches of the search.
  constexpr int kCount = 120000;
  std::string text = NumberedText(kCount);
  auto mark = [&](int line, std::string_view with) {
    text.replace(text.find("line " + std::to_string(line) + "."), 4, with);
  };
  mark(10, "Send");
  mark(70001, "sEND");
  mark(119999, "SEND");
  TextFile file(FileOf(text));
  struct Case {
    const char* text;
    size_t from;
    bool forward;
    Outcome outcome;
    size_t line;
  };
  const Case cases[] = {
      {"send", 0, true, Outcome::kFound, 10},
      {"send", 10, true, Outcome::kFound, 10},
      {"send", 11, true, Outcome::kFound, 70001},
      {"send", 70002, true, Outcome::kFound, 119999},
      {"send", 119999, false, Outcome::kFound, 119999},
      {"send", 119998, false, Outcome::kFound, 70001},
      {"send", 70000, false, Outcome::kFound, 10},
      {"send", 9, false, Outcome::kNotFound, 0},
      {"send", kCount + 5, false, Outcome::kFound, 119999},
      {"send", kCount, true, Outcome::kNotFound, 0},
      {"files-to", 0, true, Outcome::kNotFound, 0},
      {"1...", 0, true, Outcome::kFound, 11},
  };
  for (const Case& c : cases) {
    // The last argument is an empty std::function, which throws if called, so Find has to test it
    // before asking.
    TextFile::Search found = file.Find(c.text, c.from, c.forward, {});
    EXPECT_EQ(found.outcome, c.outcome) << c.text << " from " << c.from;
    // Rows that expect no hit carry 0 only as a filler for the line.
    if (c.outcome == Outcome::kFound) {
      EXPECT_EQ(found.line, c.line) << c.text << " from " << c.from;
    }
  }
  int asked = 0;
  // The text occurs nowhere, so only the callback can stop the search early. It says yes on the
  // second call, and the count shows that it is not asked again afterwards.
  TextFile::Search stopped = file.Find("files-to", 0, true, [&] { return ++asked == 2; });
  EXPECT_EQ(stopped.outcome, Outcome::kCancelled);
  EXPECT_EQ(asked, 2);
}

// The file changed after it was opened: looked at again, its lines are what it holds now.
TEST(TextFileTest, ARecheckFindsTheFileCutOrGrown) {
  struct Case {
    const char* name;
    std::string before;
    std::string after;
    TextFile::Change change;
    Lines lines;
  };
  std::string many = NumberedText(100);
  const Case cases[] = {
      {"grown after a line end",
       "a\r\n",
       "a\r\nb\r\nc",
       TextFile::Change::kLonger,
       {"a", "b", "c"}},
      {"grown within its last line",
       "a\r\nb",
       "a\r\nbc\r\n",
       TextFile::Change::kLonger,
       {"a", "bc"}},
      {"grown from empty", "", "x\n", TextFile::Change::kLonger, {"x"}},
      {"cut to a few lines",
       many,
       many.substr(0, many.find("line 3")),
       TextFile::Change::kShorter,
       {NumberedLine(0), NumberedLine(1), NumberedLine(2)}},
      {"cut to nothing", many, "", TextFile::Change::kShorter, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int fd = FileOf(c.before);
    TextFile file(fd);
    file.LineCount();
    ASSERT_EQ(::ftruncate(fd, 0), 0);
    ASSERT_EQ(::pwrite(fd, c.after.data(), c.after.size(), 0),
              static_cast<ssize_t>(c.after.size()));
    EXPECT_EQ(file.Recheck(), c.change);
    EXPECT_EQ(file.LineCount(), c.lines.size());
    EXPECT_EQ(file.ReadLines(0, 200, 100), c.lines);
  }
}

// Written anew at the same size, or another file put at its name: the size alone would
// not tell. The modification time and the file at the name do.
TEST(TextFileTest, ARecheckFindsTheFileWrittenAnewOrReplaced) {
  int fd = FileOf("a\r\nb\r\n");
  TextFile same(::dup(fd));
  same.LineCount();
  EXPECT_EQ(same.Recheck(), TextFile::Change::kNone);
  ASSERT_EQ(::pwrite(fd, "x\r\ny\r\n", 6, 0), 6);
  // A time of its own: the clock the file system stamps with may not have moved yet.
  const struct timespec times[] = {{0, UTIME_OMIT}, {1'000'000'000, 0}};
  ASSERT_EQ(::futimens(fd, times), 0);
  EXPECT_EQ(same.Recheck(), TextFile::Change::kRewritten);
  EXPECT_EQ(same.ReadLines(0, 10, 10), (Lines{"x", "y"}));
  EXPECT_EQ(same.Recheck(), TextFile::Change::kNone);

  int other = FileOf("new\r\nfile\r\n");
  bool replaced = false;
  TextFile named(fd, [&](dev_t, ino_t) { return replaced ? ::dup(other) : ::dup(fd); });
  named.LineCount();
  EXPECT_EQ(named.Recheck(), TextFile::Change::kNone);
  replaced = true;
  EXPECT_EQ(named.Recheck(), TextFile::Change::kRewritten);
  EXPECT_EQ(named.LineCount(), 2u);
  EXPECT_EQ(named.ReadLines(0, 10, 10), (Lines{"new", "file"}));
  EXPECT_EQ(named.Recheck(), TextFile::Change::kNone);
  ::close(other);
}

}  // namespace
}  // namespace talwick
