// Key scripts that say what each answer is for: Keys().Address("1:2/3").Confirm("")
// .Holds({"y", "y", "y", "y"}).Confirm("n") rather than "1:2/3\r\ry\ry\ry\ry\rn\r". Every
// step is its text and Enter, typed as a sysop types it; the script is the bytes of all
// the steps in order.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace talwick {

class Keys {
 public:
  // The main menu's choice.
  Keys& Choose(std::string_view choice) { return Answer(choice); }
  // A node's address, where a dialog asks for one.
  Keys& Address(std::string_view address) { return Answer(address); }
  // The answer to "Is This Correct?" and the like; "" takes the default.
  Keys& Confirm(std::string_view answer) { return Answer(answer); }
  // The hold answers of schedules A, B, C and D, in order; fewer where the dialog is
  // left part way.
  Keys& Holds(std::initializer_list<std::string_view> answers) {
    for (std::string_view answer : answers) Answer(answer);
    return *this;
  }
  // The four hold answers each left empty.
  Keys& EmptyHolds() { return Holds({"", "", "", ""}); }
  // The answer to "Do You Wish to Add (Edit) Another Node?".
  Keys& Another(std::string_view answer) { return Answer(answer); }
  // The three texts of the set-up dialog.
  Keys& Configuration(std::string_view address, std::string_view bbs, std::string_view sysop) {
    return Answer(address).Answer(bbs).Answer(sysop);
  }
  // Any other answer: its text and Enter.
  Keys& Answer(std::string_view text) {
    bytes_.append(text).append("\r");
    return *this;
  }
  // A key that is no answer: the space bar after a message, say.
  Keys& Press(std::string_view key) {
    bytes_.append(key);
    return *this;
  }

  operator std::string() const { return bytes_; }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

}  // namespace talwick
