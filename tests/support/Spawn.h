#pragma once
// What starting a program without a shell takes: its argument vector and
// the owner of the file actions the child applies before it runs.
#include <spawn.h>

#include <string>
#include <vector>

namespace kalvora::test {

// Pointers into `args` (which must outlive them), ended by a null pointer.
std::vector<char*> ArgumentVector(std::vector<std::string>& args);

class SpawnFileActions {
 public:
  SpawnFileActions() { posix_spawn_file_actions_init(&actions_); }
  ~SpawnFileActions() { posix_spawn_file_actions_destroy(&actions_); }
  SpawnFileActions(const SpawnFileActions&) = delete;
  SpawnFileActions& operator=(const SpawnFileActions&) = delete;
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_{};
};

}  // namespace kalvora::test
