/*
 * Runs a table of argument lists through ReadCommandLine and checks whether the program should go
 * on and what text comes back. The lists hold only arguments, without a program name, and the
 * version is passed in, so the expected text does not depend on the build.
 */
#include <gtest/gtest.h>

#include "app/core/CommandLine.h"

namespace kalvora {
namespace {

TEST(CommandLine, AnswersHelpAndVersionAndLeavesTheRestToTheWindows) {
  enum class Reply { Run, Version, Help };
  const struct {
    std::vector<std::string_view> args;
    Reply reply;
  } cases[] = {
      {{}, Reply::Run},
      {{"--version"}, Reply::Version},
      {{"-v"}, Reply::Version},
      {{"--help"}, Reply::Help},
      {{"-h"}, Reply::Help},
      // Qt's own options and their values go to Qt.
      {{"-platform", "offscreen"}, Reply::Run},
      {{"-platform", "offscreen", "--version"}, Reply::Version},
      // Near misses are not taken for either option.
      {{"--verbose"}, Reply::Run},
      {{"--versions"}, Reply::Run},
      {{"-help"}, Reply::Run},
      {{"version"}, Reply::Run},
      // The first of the two decides.
      {{"--help", "--version"}, Reply::Help},
      {{"-v", "-h"}, Reply::Version},
  };
  for (const auto& c : cases) {
    std::string line;
    for (const auto arg : c.args) line += std::string(arg) + " ";
    // Names the failing row, as all cases share the same few checks.
    SCOPED_TRACE(line);
    const CommandLineReply reply = ReadCommandLine(c.args, "2.0.2");
    switch (c.reply) {
      case Reply::Run:
        EXPECT_TRUE(reply.run);
        EXPECT_EQ(reply.text, "");
        break;
      case Reply::Version:
        EXPECT_FALSE(reply.run);
        EXPECT_EQ(reply.text, "kalvora 2.0.2\n");
        break;
      case Reply::Help:
        EXPECT_FALSE(reply.run);
        // rfind from position 0 can match only at the start, so this checks a prefix and leaves
        // the wording after it open.
        EXPECT_EQ(reply.text.rfind("Usage: kalvora [--help | --version]\n", 0), 0u) << reply.text;
        EXPECT_NE(reply.text.find("--version"), std::string::npos);
        break;
    }
  }
}

}  // namespace
}  // namespace kalvora
