/*
 * Runs each of the three list changes against a prepared NODE.DAT and compares the whole file,
 * byte for byte, with the one expected. The cases sit in tables, and each one writes its own
 * starting list first, so no case depends on what another left. The first tests cover matching,
 * order, limits and outcomes on the fixture's disk. The last two put all three changes through the
 * same trials: a lock held elsewhere, and a memory disk that fails at one chosen call after
 * another.
 */
#include "nodes/node_changes.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/lock_test_support.h"
#include "base/memory_disk_test_support.h"
#include "base/runtime_failure.h"
#include "base/test_files_support.h"
#include "nodes/node_list.h"
#include "nodes/node_test_support.h"

namespace talwick {
namespace {

using RemoveNodeTest = NodeFileTest;

TEST_F(RemoveNodeTest, LeavesOutEveryMatchAndKeepsTheOthersInOrder) {
  // The flags mix letter case, blanks and an x, so a removal that tidied flags or swapped them
  // between records would show in the byte comparison.
  const std::string first = Record("1:1/1", "yYnN");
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
    RemoveNode(disk_, c.text, {});
    EXPECT_EQ(Nodes(), c.after);
    // This holds for the case that removes the sole record as well: the emptied list stays as a
    // file of no bytes and is not deleted.
    EXPECT_EQ(Files(), std::set<std::string>{"NODE.DAT"});  // no work file, no temporary
  }
}

TEST_F(RemoveNodeTest, KeepsTheSpellingOfTheListsName) {
  WriteWholeFile(File("node.dat"), Record("1:1/1", "nnnn") + Record("1:2/2", "yyyy"));
  RemoveNode(disk_, "1:1/1", {});
  // Comparing the whole set of names also catches a second file made as NODE.DAT beside the old
  // spelling.
  EXPECT_EQ(Files(), std::set<std::string>{"node.dat"});
  EXPECT_EQ(ReadWholeFile(File("node.dat")), Record("1:2/2", "yyyy"));
}

// The removed count, and a list past the limit keeps every other record.
TEST_F(RemoveNodeTest, CountsWhatItTookOutAndKeepsRecordsPastTheLimit) {
  std::string records;
  // 33000 records are already 233 more than kMaxNodes, so the two added below are records 33001
  // and 33002. The removal has to find its match beyond what NodeCount reports.
  for (int i = 1; i <= 33000; ++i) records += Record("2:" + std::to_string(i), "ynyn");
  WriteNodes(records + Record("1:1/1", "nnnn") + Record("2:7", "yyyy"));
  EXPECT_EQ(RemoveNode(disk_, "1:1/1", {}), 1);
  EXPECT_EQ(Nodes(), records + Record("2:7", "yyyy"));
  // One match is record 7, the other the very last record, past the limit. 33001 records less
  // these two leave 32999.
  EXPECT_EQ(RemoveNode(disk_, "2:7", {}), 2);
  EXPECT_EQ(Nodes().size(), 32999u * kNodeRecordSize);
  EXPECT_EQ(RemoveNode(disk_, "1:1/1", {}), 0);
  EXPECT_EQ(Nodes().size(), 32999u * kNodeRecordSize);
}

using StoreNodeTest = NodeFileTest;

TEST_F(StoreNodeTest, StoresOnlyANewAddressWhileThereIsRoom) {
  const std::string stored = Record("1:1/1", "ynyn");
  std::string full;
  // The addresses run from 3:0 to 3:32766, all different and none equal to 2:2/2, so the refusal
  // in the last case can only come from the limit and not from a duplicate.
  for (int i = 0; i < kMaxNodes; ++i) full += Record("3:" + std::to_string(i), "yyyy");
  struct Case {
    std::string before;
    std::string address;
    StoreOutcome outcome;
    std::string after;
  };
  // The address with the X shows both steps of the comparison: its 17 characters are cut to 16,
  // which drops the X, and the blank then at the end is dropped too, leaving the 15 characters
  // stored.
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
    // The flags are deliberately not all Y or N: they must reach the file exactly as given.
    EXPECT_EQ(StoreNode(disk_, c.address, {'n', 'Y', 'x', ' '}, {}), c.outcome);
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
    // The second record appears twice, so a rewrite that went on past its first match would change
    // the last record too.
    WriteNodes(a + b + b);
    EXPECT_EQ(RewriteNodeFlags(disk_, c.address, {'y', 'N', 'x', ' '}, {}), c.outcome);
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
    // The change takes the notice as a parameter so that the loop below can act at the moment the
    // change reports that it is waiting.
    std::function<void(const LockWaitNotice&)> change;
    std::string after;
  };
  // The duplicate and the rewrite both name 3:3/3, which is in the list only once the other
  // talwick has added it. A change that read the list before it had the lock would append a second
  // 3:3/3 or find nothing to rewrite.
  const Case cases[] = {
      {"store", [&](auto& n) { StoreNode(disk_, "4:4/4", flags, n); },
       a + b + added + Record("4:4/4", "nnyy")},
      {"store a duplicate", [&](auto& n) { StoreNode(disk_, "3:3/3", flags, n); }, a + b + added},
      {"remove", [&](auto& n) { RemoveNode(disk_, "1:1/1", n); }, b + added},
      {"rewrite", [&](auto& n) { RewriteNodeFlags(disk_, "3:3/3", flags, n); },
       a + b + Record("3:3/3", "nnyy")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteNodes(a + b);
    WhileLocked run = RunWhileLocked(dir_, [&](const LockWaitNotice& notice) {
      c.change([&](bool waiting) {
        // The other talwick appends its node before it lets go.
        if (waiting) WriteWholeFile(File("NODE.DAT"), a + b + added);
        // Passed on after the write, so the added node is in the file before the helper hears of
        // the wait.
        notice(waiting);
      });
    });
    // One notice when the wait begins and one when it ends, with no repeats between.
    EXPECT_EQ(run.notices, (std::vector<bool>{true, false}));
    EXPECT_EQ(run.files_meanwhile["NODE.DAT"], a + b + added);
    EXPECT_EQ(Nodes(), c.after);
  }
}

// Each change that fails at any call that writes (a full disk, a read-only one, a failing
// device) leaves the list byte for byte as it was, with no temporary file beside it; the
// same change made again then works.
TEST_F(ListChangeTest, AFailingDiskLeavesTheListAsItWas) {
  // These differ from the NNNN stored below, so a rewrite that succeeds is sure to change the
  // bytes, which the checks for a changed list rely on.
  const HoldFlags flags = {'y', 'n', 'y', 'n'};
  struct Case {
    const char* what;
    std::function<void(const Disk&)> change;
  };
  const Case cases[] = {
      {"a store", [&](const Disk& d) { StoreNode(d, "1:9/9", flags, {}); }},
      {"a rewrite", [&](const Disk& d) { RewriteNodeFlags(d, "1:1/2", flags, {}); }},
      {"a removal", [&](const Disk& d) { RemoveNode(d, "1:1/2", {}); }},
  };
  const std::string before = Record("1:1/1", "NNNN") + Record("1:1/2", "NNNN");
  for (const Case& c : cases) {
    for (int error : {ENOSPC, EROFS, EIO}) {
      int failures = 0;
      // No upper bound is needed: nth moves the failure one call later each round, until it lies
      // past the last call the change makes and the change returns normally.
      for (int nth = 1;; ++nth) {
        SCOPED_TRACE(std::string(c.what) + ", call " + std::to_string(nth) + ", " +
                     std::strerror(error));
        // A new disk each round starts from the same list, with only the nth call set to fail.
        MemoryDisk disk;
        disk.Put("NODE.DAT", before);
        disk.FailCall(nth, error);
        try {
          c.change(disk);
        } catch (const PartlyChanged&) {
          // Here the new list is already in place, so the old bytes must be gone, and this round
          // does not count as a failure that kept the list.
          EXPECT_NE(disk.Get("NODE.DAT"), before);  // only the last flush of the directory failed
          EXPECT_EQ(disk.Files().size(), 1u);
          continue;
        } catch (const RuntimeFailure&) {
          ++failures;
          EXPECT_EQ(disk.Files(), (std::map<std::string, std::string>{{"NODE.DAT", before}}));
          // The retry runs on the same disk, not a new one, so anything the failed attempt left
          // behind that blocks a second try would show.
          disk.Heal();
          c.change(disk);  // the retry
          EXPECT_NE(disk.Get("NODE.DAT"), before);
          continue;
        }
        // Reached only when the change went through. Without this check the test would pass even
        // if no call had ever failed; at least three must have failed with the old list intact.
        EXPECT_GT(failures, 2);
        break;
      }
    }
  }
}

}  // namespace
}  // namespace talwick
