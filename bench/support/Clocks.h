#pragma once
// The clocks a benchmark reads besides the wall clock: processor time of the
// process, of another running process, of a thread and of a finished child, and the steady clock as
// a plain number that a child process reads the same way.
#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>

namespace kalvora::bench {

// User + system time in `usage`, in seconds.
double CpuSeconds(const rusage& usage);
// This process's processor time so far, every thread, in seconds.
double ProcessCpuSeconds();
// The processor time a running process `pid` has used so far, in seconds;
// -1 when it cannot be read.
double ProcessCpuSeconds(pid_t pid);
// The calling thread's own processor time, in milliseconds.
double ThreadCpuMs();
// The steady clock (the machine's monotonic clock, the same in every
// process) in milliseconds.
double SteadyMs(std::chrono::steady_clock::time_point at = std::chrono::steady_clock::now());

}  // namespace kalvora::bench
