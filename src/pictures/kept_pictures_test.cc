// The renderer's tests draw the pictures from the cells kept in src/console/testdata,
// below the pictures' own layer; they must stay the pictures as drawn.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>

#include "console/kept_screens_test_support.h"
#include "pictures/picture.h"
#include "pictures/screens.h"

namespace talwick {
namespace {

TEST(KeptPicturesTest, AreThePicturesAsDrawn) {
  for (const auto& [number, picture] :
       {std::pair{1, SCR1()}, std::pair{3, SCR3()}, std::pair{4, SCR4()}, std::pair{5, SCR5()}}) {
    SCOPED_TRACE(number);
    Screen screen;
    screen.Clear(Colour{});
    PictureState state;
    InterpretPicture(screen, state, picture + "\r\n");
    std::string drawn = KeptScreenText(screen);
    // After a change to a picture: TALWICK_WRITE_KEPT_PICTURES=src/console/testdata.
    if (const char* dir = std::getenv("TALWICK_WRITE_KEPT_PICTURES")) {
      std::ofstream(std::string(dir) + "/picture" + std::to_string(number) + ".cells") << drawn;
    }
    EXPECT_EQ(KeptScreenText(KeptPicture(number)), drawn);
  }
}

}  // namespace
}  // namespace talwick
