#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TempDir.h"
#include "tests/support/WaitFor.h"
#include "upkeep/core/UpdateScript.h"

extern char** environ;

namespace kalvora {
namespace {

namespace fs = std::filesystem;

pid_t Spawn(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const fs::path& file, const std::string& text, fs::perms perms) {
  std::ofstream(file, std::ios::binary) << text;
  fs::permissions(file, perms);
}

TEST(UpdateScript, BatchFileHasTheThirteenLinesWithQuotedNames) {
  struct Case {
    const char* name;
    const char* quoted;
  };
  const Case cases[] = {{"Kalvora.exe", "\"Kalvora.exe\""},
                        {"my 100% app.exe", "\"my 100%% app.exe\""}};
  for (const auto& c : cases) {
    const std::string q = c.quoted;
    const std::string expected =
        "if not exist data.tmp (\r\n"
        "del %0\r\n"
        ") else (\r\n"
        "goto REN\r\n"
        ")\r\n"
        ":REN\r\n"
        "del " +
        q +
        "\r\n"
        "if exist " +
        q +
        " (\r\n"
        "goto REN\r\n"
        ")\r\n"
        "ren data.tmp " +
        q +
        "\r\n"
        "start \"\" " +
        q +
        "\r\n"
        "del %0\r\n";
    EXPECT_EQ(UpdateBatchText(c.name), expected);
  }
}

TEST(UpdateScript, QuotedWordsReachTheShellUnchanged) {
  for (const std::string text : {"plain", "two words", "it's", "$(touch pwned)", "`id`; rm -rf x",
                                 "a\"b\\c", "", "line\nbreak", "Кириллица *?"}) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(
        popen(("printf %s " + ShellQuote(text)).c_str(), "r"), pclose);
    ASSERT_TRUE(pipe);
    std::string out;
    char buffer[256];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0) out.append(buffer, n);
    EXPECT_EQ(out, text);
  }
}

// The program's file and the working folder have names a careless script
// would split or expand.
struct UpdateScene {
  test::TempDir root;
  fs::path appFolder = root.path() / "app's folder";
  fs::path workFolder = root.path() / "work $HOME";
  fs::path program = appFolder / "kalvora prog";
  fs::path started = appFolder / "kalvora prog.started";

  UpdateScene() {
    fs::create_directories(appFolder);
    fs::create_directories(workFolder);
    WriteFile(program, "#!/bin/sh\necho old >\"$0.started\"\n", static_cast<fs::perms>(0755));
  }
};

TEST(UpdateScript, ReplacesTheProgramOnceItHasEndedAndStartsTheNewOne) {
  UpdateScene scene;
  const std::string newProgram = "#!/bin/sh\necho new >\"$0.started\"\n";
  // Downloaded files are not executable.
  WriteFile(scene.workFolder / "Data.tmp", newProgram, static_cast<fs::perms>(0644));

  const pid_t running = Spawn({"sleep", "30"});
  ASSERT_GT(running, 0);
  const fs::path script = WriteUpdateScript(scene.workFolder, scene.program, running);
  EXPECT_EQ(script, scene.workFolder / "update.sh");
  const pid_t shell = Spawn({"/bin/sh", script.string()});
  ASSERT_GT(shell, 0);

  // While the old program runs, its file stays.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(ReadFile(scene.program), "#!/bin/sh\necho old >\"$0.started\"\n");
  EXPECT_TRUE(fs::exists(scene.workFolder / "Data.tmp"));

  kill(running, SIGTERM);
  waitpid(running, nullptr, 0);
  int status = 0;
  waitpid(shell, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  ASSERT_TRUE(test::WaitFor([&] { return fs::exists(scene.started); }, std::chrono::seconds(10)));
  EXPECT_TRUE(
      test::WaitFor([&] { return ReadFile(scene.started) == "new\n"; }, std::chrono::seconds(5)));
  EXPECT_EQ(ReadFile(scene.program), newProgram);
  EXPECT_NE(fs::status(scene.program).permissions() & fs::perms::owner_exec, fs::perms::none);
  EXPECT_FALSE(fs::exists(scene.workFolder / "Data.tmp"));
  EXPECT_FALSE(fs::exists(script));
}

TEST(UpdateScript, WithoutADownloadItOnlyRemovesItself) {
  UpdateScene scene;
  const fs::path script = WriteUpdateScript(scene.workFolder, scene.program, getpid());
  const pid_t shell = Spawn({"/bin/sh", script.string()});
  ASSERT_GT(shell, 0);
  int status = 0;
  waitpid(shell, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_FALSE(fs::exists(script));
  EXPECT_EQ(ReadFile(scene.program), "#!/bin/sh\necho old >\"$0.started\"\n");
  EXPECT_FALSE(fs::exists(scene.started));
}

TEST(UpdateScript, IsWrittenAsANewFileWhateverStoodAtItsName) {
  enum class Planted { LinkElsewhere, Pipe, Folder };
  struct Case {
    const char* what;
    Planted planted;
    bool written;
  };
  const Case cases[] = {
      {"a link to a file elsewhere", Planted::LinkElsewhere, true},
      // The pipe has a reader, so a script written into it would not hang.
      {"a pipe", Planted::Pipe, true},
      {"a folder", Planted::Folder, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UpdateScene scene;
    const fs::path at = scene.workFolder / "update.sh";
    const fs::path elsewhere = scene.root.path() / "victim";
    WriteFile(elsewhere, "kept\n", static_cast<fs::perms>(0644));
    int reader = -1;
    switch (c.planted) {
      case Planted::LinkElsewhere:
        fs::create_symlink(elsewhere, at);
        break;
      case Planted::Pipe:
        ASSERT_EQ(mkfifo(at.c_str(), 0644), 0);
        reader = open(at.c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(reader, 0);
        break;
      case Planted::Folder:
        fs::create_directory(at);
        break;
    }
    if (c.written) {
      EXPECT_EQ(WriteUpdateScript(scene.workFolder, scene.program, 4242), at);
      // Read only when plain: opening a pipe without a writer would wait.
      const bool plain = fs::is_regular_file(fs::symlink_status(at));
      EXPECT_TRUE(plain);
      if (plain) {
        EXPECT_EQ(ReadFile(at).rfind("#!/bin/sh\n", 0), 0u) << ReadFile(at);
      }
    } else {
      EXPECT_THROW(WriteUpdateScript(scene.workFolder, scene.program, 4242), std::runtime_error);
      EXPECT_TRUE(fs::is_directory(at));
    }
    EXPECT_EQ(ReadFile(elsewhere), "kept\n");
    if (reader >= 0) close(reader);
  }
}

}  // namespace
}  // namespace kalvora
