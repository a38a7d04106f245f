/*
 * Reads the system's local time into a DateTime and formats one as fixed-order text.
 */
#include "base/clock.h"

#include <cstdio>
#include <ctime>

namespace talwick {

DateTime SystemClock() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm counts years from 1900 and months from 0: 124 and 0 become 2024 and 1.
  return DateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                  local.tm_hour,        local.tm_min,     local.tm_sec};
}

std::string DateText(const DateTime& when) {
  // The remainders bound each field's width, so the text fits whatever the fields hold.
  char text[16];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", when.month % 100, when.day % 100,
                when.year % 10000);
  return text;
}

std::string TimeText(const DateTime& when) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", when.hour % 100, when.minute % 100,
                when.second % 100);
  return text;
}

}  // namespace talwick
