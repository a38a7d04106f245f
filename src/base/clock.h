// The system clock, as the program reads the date and time.
#pragma once

#include <functional>
#include <string>

namespace talwick {

struct DateTime {
  int year = 2000;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

using Clock = std::function<DateTime()>;

// Local time now, to the nearest second.
DateTime SystemClock();

// "MM-DD-YYYY" and "HH:MM:SS", with leading zeros.
std::string DateText(const DateTime& when);
std::string TimeText(const DateTime& when);

}  // namespace talwick
