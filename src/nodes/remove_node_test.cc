/*
 * Runs the removal on real files in the test's directory and compares the resulting list byte by
 * byte, along with the names of the files left there.
 */
#include "nodes/remove_node.h"

#include <gtest/gtest.h>

#include "nodes/dialog_test_support.h"

namespace talwick {
namespace {

using RemoveNodeTest = DialogTest;

// The flags mix both letter cases, blanks and other letters, so a removal that tidied up the flags
// of a kept record would fail the comparison. Each case writes its own list first, as all of them
// share one directory.
TEST_F(RemoveNodeTest, LeavesOutEveryMatchAndKeepsTheOthersInOrder) {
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
    RemoveNode(program.dir, c.text);
    EXPECT_EQ(Nodes(), c.after);
    EXPECT_EQ(Files(), std::set<std::string>{"NODE.DAT"});  // no work file, no temporary
  }
}

// The list is found whatever the case of its name, and the replacement must not leave a second
// file called NODE.DAT.
TEST_F(RemoveNodeTest, KeepsTheSpellingOfTheListsName) {
  ReplaceFile(File("node.dat"), Record("1:1/1", "nnnn") + Record("1:2/2", "yyyy"));
  RemoveNode(program.dir, "1:1/1");
  EXPECT_EQ(Files(), std::set<std::string>{"node.dat"});
  EXPECT_EQ(ReadWholeFile(File("node.dat")), Record("1:2/2", "yyyy"));
}

}  // namespace
}  // namespace talwick
