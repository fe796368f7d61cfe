/*
 * Takes the first three fields of /proc/loadavg as text, keeping the kernel's own rounding.
 */
#include "bench/support/LoadAverage.h"

#include <fstream>

namespace kalvora::bench {

std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  if (!(in >> one >> five >> fifteen)) return {};
  return one + " " + five + " " + fifteen;
}

}  // namespace kalvora::bench
