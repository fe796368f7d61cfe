#pragma once
// Saves that fail partway: each fault is set up in a child process, so the
// test's own process keeps its limits and rights.
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace kalvora::test {

enum class SaveFault {
  FileSizeLimit,   // no file may grow past kSaveSizeLimit bytes (RLIMIT_FSIZE)
  ReadOnlyFolder,  // no new file can be made in the file's folder
  ReadOnlyFile,    // the file may not be written, though its folder may
};

inline constexpr off_t kSaveSizeLimit = 1024;

struct SaveRun {
  bool threw = false;   // std::runtime_error left `save`
  std::string message;  // its text
};

// Runs `save` in a child process under `fault` on `file`. A child that
// returns normally gives threw == false; one that ends any other way than by
// returning or by std::runtime_error fails the test.
SaveRun RunSaveUnder(SaveFault fault, const std::filesystem::path& file,
                     const std::function<void()>& save);

// For every fault: puts `before` into `file`, runs `save` under the fault,
// and expects it to throw for that fault's reason, `file` to hold `before`
// byte for byte and nothing else to be in its folder. Then runs `save`
// as it is and expects it to have replaced `before` with more than
// kSaveSizeLimit bytes, so the faults above did stop a real write.
void ExpectFailedSavesLeaveTheFile(const std::filesystem::path& file, std::string_view before,
                                   const std::function<void()>& save);

}  // namespace kalvora::test
