// The four full-screen pictures, as picture streams in code page 437.
#pragma once

#include <string>

namespace talwick {

std::string SCR1();  // menu screen
std::string SCR3();  // editor screen
std::string SCR4();  // configuration screen
std::string SCR5();  // node screen

}  // namespace talwick
