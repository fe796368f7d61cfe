#pragma once
// What every fuzz target shares: the entry point it defines, which libFuzzer
// or the replay runner calls, and FUZZ_CHECK, a property it asserts about
// the code under test. A broken one aborts, so libFuzzer keeps the input as
// a crash and the replay runner fails on it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

#define FUZZ_CHECK(condition)                                                               \
  do {                                                                                      \
    if (!(condition)) {                                                                     \
      std::fprintf(stderr, "%s:%d: property broken: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                         \
    }                                                                                       \
  } while (false)
