/*
 * Runs the removal, the store and the flag rewrite, in the forms that take the directory's lock
 * themselves, against a list written into the fixture's directory. The tests follow one path: put
 * known records in the file, make the change, then read the file back and compare its raw bytes,
 * so a moved record or an altered flag shows as well as a lost one. Most are tables of cases, with
 * the list written anew for every case so that none builds on the result of another. The last two
 * run all three changes through shared code, once against a held lock and once against a failing
 * disk.
 */
#include "nodes/node_changes.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "base/file_system_test_support.h"
#include "base/lock_test_support.h"
#include "base/runtime_failure.h"
#include "nodes/node_list.h"
#include "nodes/node_test_support.h"

namespace talwick {
namespace {

using RemoveNodeTest = NodeFileTest;

TEST_F(RemoveNodeTest, LeavesOutEveryMatchAndKeepsTheOthersInOrder) {
  const std::string first = Record("1:1/1", "yYnN");
  // The flags here and in the next record hold characters other than y and n, so a rebuild that
  // tidied flags instead of copying the stored bytes would fail the comparison.
  const std::string middle = Record("Abc/2", "nyxy");
  const std::string last = Record("1:3/3", " n y");
  struct Case {
    std::string before;
    std::string text;
    std::string after;
  };
  const Case cases[] = {
      {first + middle + last, "1:1/1", middle + last},
      {first + middle + last, "aBC/2", first + last},  // letter case does not matter
      {first + middle + last, "1:3/3", first + middle},
      {first, "1:1/1", ""},
      {middle + first + middle, "ABC/2", first},  // both records of one address go
      {first + last, "1:2/2", first + last},
      {first + last, "1:1/1 ", last},  // trailing blanks do not count
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    WriteNodes(c.before);
    RemoveNode(dir_, c.text, {});
    EXPECT_EQ(Nodes(), c.after);
    // Also checked where the only record goes: the list is then an empty NODE.DAT, not a missing
    // one.
    EXPECT_EQ(Files(), std::set<std::string>{"NODE.DAT"});  // no work file, no temporary
  }
}

TEST_F(RemoveNodeTest, KeepsTheSpellingOfTheListsName) {
  // The rebuilt list has to take the name the old one was found under. With a fixed NODE.DAT, a
  // case-sensitive file system would end up with two lists.
  ReplaceFile(File("node.dat"), Record("1:1/1", "nnnn") + Record("1:2/2", "yyyy"));
  RemoveNode(dir_, "1:1/1", {});
  EXPECT_EQ(Files(), std::set<std::string>{"node.dat"});
  EXPECT_EQ(ReadWholeFile(File("node.dat")), Record("1:2/2", "yyyy"));
}

// The removed count, and a list past the limit keeps every other record.
TEST_F(RemoveNodeTest, CountsWhatItTookOutAndKeepsRecordsPastTheLimit) {
  std::string records;
  // 33000 records are 233 more than kMaxNodes, so the two added on the next line, numbers 33001
  // and 33002, both lie past the limit.
  for (int i = 1; i <= 33000; ++i) records += Record("2:" + std::to_string(i), "ynyn");
  WriteNodes(records + Record("1:1/1", "nnnn") + Record("2:7", "yyyy"));
  // The match is record 33001, so this fails if the search for matches stops at the limit.
  EXPECT_EQ(RemoveNode(dir_, "1:1/1", {}), 1);
  EXPECT_EQ(Nodes(), records + Record("2:7", "yyyy"));
  // One match is record 7, the other the last record, past the limit: 33001 records less 2 leave
  // 32999.
  EXPECT_EQ(RemoveNode(dir_, "2:7", {}), 2);
  EXPECT_EQ(Nodes().size(), 32999u * kNodeRecordSize);
  EXPECT_EQ(RemoveNode(dir_, "1:1/1", {}), 0);
  EXPECT_EQ(Nodes().size(), 32999u * kNodeRecordSize);
}

using StoreNodeTest = NodeFileTest;

TEST_F(StoreNodeTest, StoresOnlyANewAddressWhileThereIsRoom) {
  const std::string stored = Record("1:1/1", "ynyn");
  std::string full;
  // Exactly kMaxNodes records, 3:0 to 3:32766. None has the address tried against this list, so
  // the refusal comes from the limit and not from a duplicate.
  for (int i = 0; i < kMaxNodes; ++i) full += Record("3:" + std::to_string(i), "yyyy");
  struct Case {
    std::string before;
    std::string address;
    StoreOutcome outcome;
    std::string after;
  };
  // In the case with the X, the 17 characters are cut to 16, which drops the X and leaves a blank
  // at the end. Without that blank the address equals the stored 15 digits.
  const Case cases[] = {
      {"", "2:2/2", StoreOutcome::kStored, Record("2:2/2", "nYx ")},
      {stored, "2:2/2  ", StoreOutcome::kStored, stored + Record("2:2/2", "nYx ")},
      {stored, "1:1/1", StoreOutcome::kDuplicate, stored},
      {Record("Ab:1", "yyyy"), "aB:1", StoreOutcome::kDuplicate, Record("Ab:1", "yyyy")},
      // Compared as it will be stored, cut to 16: the long address is the stored one.
      {Record("1234567890123456", "yyyy"), "1234567890123456789", StoreOutcome::kDuplicate,
       Record("1234567890123456", "yyyy")},
      {Record("abcdefghijklmnop", "yyyy"), "ABCDEFGHIJKLMNOPQ", StoreOutcome::kDuplicate,
       Record("abcdefghijklmnop", "yyyy")},
      {Record("123456789012345", "yyyy"), "123456789012345 X", StoreOutcome::kDuplicate,
       Record("123456789012345", "yyyy")},
      {"", "1234567890123456789", StoreOutcome::kStored, Record("1234567890123456", "nYx ")},
      {full, "2:2/2", StoreOutcome::kListFull, full},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    WriteNodes(c.before);
    // The four flags differ from one another and include a capital, an x and a blank, so the
    // expected "nYx " shows that they are stored in order and unchanged.
    EXPECT_EQ(StoreNode(dir_, c.address, {'n', 'Y', 'x', ' '}, {}), c.outcome);
    EXPECT_EQ(Nodes(), c.after);
  }
}

using RewriteNodeFlagsTest = NodeFileTest;

TEST_F(RewriteNodeFlagsTest, RewritesTheFirstExactMatchOnly) {
  const std::string a = Record("1:1/1", "yyyy"), b = Record("Ab:2", "nnnn");
  struct Case {
    std::string address;
    RewriteOutcome outcome;
    std::string after;
  };
  const Case cases[] = {
      {"Ab:2", RewriteOutcome::kRewritten, a + Record("Ab:2", "yNx ") + b},
      {"1:1/1 ", RewriteOutcome::kRewritten, Record("1:1/1", "yNx ") + b + b},
      {"AB:2", RewriteOutcome::kNotFound, a + b + b},  // letter case counts
      {"9:9/9", RewriteOutcome::kNotFound, a + b + b},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    // The record b is there twice, so a rewrite that went on past the first match would change the
    // last record too.
    WriteNodes(a + b + b);
    EXPECT_EQ(RewriteNodeFlags(dir_, c.address, {'y', 'N', 'x', ' '}, {}), c.outcome);
    EXPECT_EQ(Nodes(), c.after);
  }
}

// Each change waits while another talwick holds the lock, touches nothing meanwhile, and
// works on the list as that other one left it.
using ListChangeTest = NodeFileTest;

TEST_F(ListChangeTest, EveryChangeWaitsForTheLockAndWorksOnTheListAsItIsThen) {
  const std::string a = Record("1:1/1", "yyyy"), b = Record("2:2/2", "nnnn");
  const std::string added = Record("3:3/3", "ynyn");  // by the other talwick, meanwhile
  const HoldFlags flags = {'n', 'n', 'y', 'y'};
  struct Case {
    const char* what;
    // The outcome or count a change returns is dropped here, which lets all three share one
    // signature. The bytes of the list are what is judged.
    std::function<void(const LockWaitNotice&)> change;
    std::string after;
  };
  // 3:3/3 is in the list only once the other talwick has added it. A change that read the list
  // before it waited would store a second 3:3/3, find nothing to rewrite, or lose that record in
  // its rebuild.
  const Case cases[] = {
      {"store", [&](auto& n) { StoreNode(dir_, "4:4/4", flags, n); },
       a + b + added + Record("4:4/4", "nnyy")},
      {"store a duplicate", [&](auto& n) { StoreNode(dir_, "3:3/3", flags, n); }, a + b + added},
      {"remove", [&](auto& n) { RemoveNode(dir_, "1:1/1", n); }, b + added},
      {"rewrite", [&](auto& n) { RewriteNodeFlags(dir_, "3:3/3", flags, n); },
       a + b + Record("3:3/3", "nnyy")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteNodes(a + b);
    WhileLocked run = RunWhileLocked(dir_, [&](const LockWaitNotice& notice) {
      // The change gets this wrapper as its notice. When told that the wait begins, it alters the
      // file first and then passes the call on, so the helper still records it.
      c.change([&](bool waiting) {
        // The other talwick appends its node before it lets go.
        if (waiting) ReplaceFile(File("NODE.DAT"), a + b + added);
        notice(waiting);
      });
    });
    // One call when the wait begins and one when it ends, in that order and with no repeats.
    EXPECT_EQ(run.notices, (std::vector<bool>{true, false}));
    EXPECT_EQ(run.files_meanwhile["NODE.DAT"], a + b + added);
    EXPECT_EQ(Nodes(), c.after);
  }
}

// Each change that finds the disk full, or whose flush fails, fails and leaves the list
// byte for byte as it was, with no temporary file beside it.
TEST_F(ListChangeTest, AFailingDiskLeavesTheListAsItWas) {
  using Call = FailingFileSystem::Call;
  // Each flag differs from the stored N in its place, so even one flag byte left behind by a
  // failed rewrite would show.
  const HoldFlags flags = {'y', 'n', 'y', 'n'};
  struct Case {
    const char* what;
    std::function<void(const FileSystem&)> change;
    FailingFileSystem disk;
  };
  const Case cases[] = {
      {"a store, the disk full part way",
       [&](const FileSystem& d) { StoreNode(dir_, "1:9/9", flags, {}, d); },
       FailingFileSystem(Call::kWrite, 1, true)},
      {"a rewrite, the disk full",
       [&](const FileSystem& d) { RewriteNodeFlags(dir_, "1:1/2", flags, {}, d); },
       FailingFileSystem(Call::kWrite)},
      {"a removal, the disk full part way",
       [&](const FileSystem& d) { RemoveNode(dir_, "1:1/2", {}, d); },
       FailingFileSystem(Call::kWrite, 1, true)},
      {"a removal whose flush fails",
       [&](const FileSystem& d) { RemoveNode(dir_, "1:1/2", {}, d); },
       FailingFileSystem(Call::kFlush)},
  };
  // 1:1/2 is present for the rewrite and the removals to find, and 1:9/9 is absent, so the store
  // gets as far as writing instead of stopping at a duplicate.
  const std::string before = Record("1:1/1", "NNNN") + Record("1:1/2", "NNNN");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteNodes(before);
    EXPECT_THROW(c.change(c.disk), RuntimeFailure);
    // Shows that the planned failure was really reached, since a RuntimeFailure thrown earlier for
    // another reason would satisfy the line above as well.
    EXPECT_TRUE(c.disk.failed());
    EXPECT_EQ(Nodes(), before);
    EXPECT_EQ(Files(), (std::set<std::string>{"NODE.DAT"}));
  }
}

}  // namespace
}  // namespace talwick
