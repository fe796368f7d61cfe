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
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TempDir.h"
#include "tests/support/WaitFor.h"
#include "upkeep/core/UpdatePlace.h"
#include "upkeep/core/UpdateScript.h"

// POSIX leaves this declaration to the program. Handing it to the child passes on the test's
// environment.
extern char** environ;

namespace kalvora {
namespace {

namespace fs = std::filesystem;

// Takes the words by value because argv needs writable pointers into them; they stay alive until
// the call has returned. The result is -1 when nothing was started, which callers catch by
// asserting a positive id.
pid_t Spawn(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

// A file that cannot be opened reads as empty text, so a test may poll a file that does not exist
// yet.
std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const fs::path& file, const std::string& text, fs::perms perms) {
  // The temporary stream closes at the end of this statement, so the text is on file before the
  // mode changes or anything runs it.
  std::ofstream(file, std::ios::binary) << text;
  fs::permissions(file, perms);
}

TEST(UpdateScript, BatchFileQuotesThePathsAndNotesOnlyTheDigestsDigits) {
  UpdateScriptPlan plan;
  plan.folder = "C:\\Users\\u\\AppData\\Local\\Kalvora\\update";
  plan.program = "C:\\Programs\\my 100% app\\Kalvora.exe";
  plan.pid = 4242;
  plan.digest = "0123abcdEF\" & del *";
  const std::string text = UpdateBatchText(plan);
  // Every line ends in CR LF.
  EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1);
  EXPECT_NE(text.find("move /y \"C:\\Programs\\my 100%% app\\Kalvora.exe.update\" "
                      "\"C:\\Programs\\my 100%% app\\Kalvora.exe\""),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("(echo 0123abcdEFde& echo %step%)"), std::string::npos) << text;
  EXPECT_EQ(text.find("del *"), std::string::npos) << text;
}

TEST(UpdateScript, QuotedWordsReachTheShellUnchanged) {
  for (const std::string text : {"plain", "two words", "it's", "$(touch pwned)", "`id`; rm -rf x",
                                 "a\"b\\c", "", "line\nbreak", "Кириллица *?"}) {
    // The shell started by popen parses the quoted word and printf returns it without an added
    // newline, so any expansion, splitting or lost character shows as a difference.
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

// The program's file and the update's folder have names a careless script
// would split or expand. The programs say where they were started from a
// folder of their own, since their folder may be read-only.
struct UpdateScene {
  test::TempDir root;
  fs::path appFolder = root.path() / "app's folder";
  fs::path workFolder = root.path() / "work $HOME";
  fs::path program = appFolder / "kalvora prog";
  fs::path started = root.path() / "started";
  std::string oldProgram = Program("old");

  UpdateScene() {
    fs::create_directories(appFolder);
    fs::create_directories(workFolder);
    WriteFile(program, oldProgram, static_cast<fs::perms>(0755));
  }
  std::string Program(const std::string& name) const {
    return "#!/bin/sh\necho " + name + " >>" + ShellQuote(started.string()) + "\n";
  }
  UpdateScriptPlan Plan(int64_t pid) const {
    UpdateScriptPlan plan;
    plan.folder = workFolder;
    plan.program = program;
    plan.pid = pid;
    plan.digest = "0123456789abcdef0123456789ABCDEF";
    return plan;
  }
  // Runs the script as the ended program would have it run, from the
  // update's folder, with the program's folder read-only when asked: a
  // read-only bind mount for root, whom no permission stops, else a folder
  // this user cannot write.
  int Run(const fs::path& script, bool readOnlyAppFolder) const {
    std::vector<std::string> args = {"/bin/sh", script.string()};
    if (readOnlyAppFolder) {
      if (geteuid() == 0) {
        const std::string folder = ShellQuote(appFolder.string());
        args = {"unshare", "-m", "/bin/sh", "-c",
                "mount --bind -o ro " + folder + " " + folder + " && exec /bin/sh " +
                    ShellQuote(script.string())};
      } else {
        fs::permissions(appFolder, static_cast<fs::perms>(0555));
      }
    }
    const pid_t shell = Spawn(args);
    int status = -1;
    if (shell > 0) waitpid(shell, &status, 0);
    fs::permissions(appFolder, static_cast<fs::perms>(0755));
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

TEST(UpdateScript, ReplacesTheProgramOnceItHasEndedAndStartsTheNewOne) {
  UpdateScene scene;
  const std::string newProgram = scene.Program("new");
  // Downloaded files are not executable.
  WriteFile(scene.workFolder / "Data.tmp", newProgram, static_cast<fs::perms>(0644));

  const pid_t running = Spawn({"sleep", "30"});
  ASSERT_GT(running, 0);
  const fs::path script = WriteUpdateScript(scene.Plan(running));
  EXPECT_EQ(script, scene.workFolder / "update.sh");
  const pid_t shell = Spawn({"/bin/sh", script.string()});
  ASSERT_GT(shell, 0);

  // While the old program runs, its file stays.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(ReadFile(scene.program), scene.oldProgram);
  EXPECT_TRUE(fs::exists(scene.workFolder / "Data.tmp"));

  kill(running, SIGTERM);
  waitpid(running, nullptr, 0);
  int status = 0;
  waitpid(shell, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  EXPECT_TRUE(
      test::WaitFor([&] { return ReadFile(scene.started) == "new\n"; }, std::chrono::seconds(10)));
  EXPECT_EQ(ReadFile(scene.program), newProgram);
  EXPECT_NE(fs::status(scene.program).permissions() & fs::perms::owner_exec, fs::perms::none);
  EXPECT_FALSE(fs::exists(scene.workFolder / "Data.tmp"));
  EXPECT_FALSE(fs::exists(script));
  EXPECT_FALSE(fs::exists(scene.workFolder / kInstallNoteName));
  // Nothing of the swap is left beside the program.
  EXPECT_EQ(std::distance(fs::directory_iterator(scene.appFolder), fs::directory_iterator()), 1);
}

TEST(UpdateScript, AFailedStepStartsTheOldProgramWithANoteForTheNextStart) {
  struct Case {
    const char* what;
    bool readOnlyAppFolder;
    std::string newProgram;  // empty: the scene's "new" program
    const char* step;
  };
  const Case cases[] = {
      {"the program's folder is read-only", true, "", "copy"},
      // The system cannot run it: the old file is put back.
      {"the new file does not start", false, "#!/nonexistent/interpreter\n", "start"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UpdateScene scene;
    WriteFile(scene.workFolder / "Data.tmp",
              c.newProgram.empty() ? scene.Program("new") : c.newProgram,
              static_cast<fs::perms>(0644));
    const fs::path script = WriteUpdateScript(scene.Plan(999999999));
    EXPECT_NE(scene.Run(script, c.readOnlyAppFolder), 0);

    EXPECT_TRUE(
        test::WaitFor([&] { return ReadFile(scene.started) == "old\n"; }, std::chrono::seconds(10)))
        << ReadFile(scene.started);
    EXPECT_EQ(ReadFile(scene.program), scene.oldProgram);
    EXPECT_EQ(ReadFile(scene.workFolder / kInstallNoteName),
              std::string("0123456789abcdef0123456789ABCDEF\n") + c.step + "\n");
    EXPECT_FALSE(fs::exists(scene.workFolder / "Data.tmp"));
    EXPECT_FALSE(fs::exists(script));
    EXPECT_EQ(std::distance(fs::directory_iterator(scene.appFolder), fs::directory_iterator()), 1);
  }
}

TEST(UpdateScript, WithoutADownloadItOnlyRemovesItself) {
  UpdateScene scene;
  const fs::path script = WriteUpdateScript(scene.Plan(getpid()));
  EXPECT_EQ(scene.Run(script, false), 0);
  EXPECT_FALSE(fs::exists(script));
  EXPECT_EQ(ReadFile(scene.program), scene.oldProgram);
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
      EXPECT_EQ(WriteUpdateScript(scene.Plan(4242)), at);
      // Read only when plain: opening a pipe without a writer would wait.
      const bool plain = fs::is_regular_file(fs::symlink_status(at));
      EXPECT_TRUE(plain);
      if (plain) {
        EXPECT_EQ(ReadFile(at).rfind("#!/bin/sh\n", 0), 0u) << ReadFile(at);
      }
    } else {
      EXPECT_THROW(WriteUpdateScript(scene.Plan(4242)), std::runtime_error);
      EXPECT_TRUE(fs::is_directory(at));
    }
    EXPECT_EQ(ReadFile(elsewhere), "kept\n");
    if (reader >= 0) close(reader);
  }
}

}  // namespace
}  // namespace kalvora
