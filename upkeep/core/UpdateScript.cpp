#include "upkeep/core/UpdateScript.h"

#include <stdexcept>

#include "base/TextCodec.h"
#include "base/WholeFile.h"

namespace kalvora {
namespace {

std::string BatchQuote(std::string_view name) {
  std::string quoted = "\"";
  for (const char c : name) {
    quoted += c;
    if (c == '%') quoted += '%';
  }
  return quoted + "\"";
}

}  // namespace

std::string UpdateBatchText(std::string_view programName) {
  const std::string name = BatchQuote(programName);
  const std::string lines[] = {
      "if not exist data.tmp (",
      "del %0",
      ") else (",
      "goto REN",
      ")",
      ":REN",
      "del " + name,
      "if exist " + name + " (",
      "goto REN",
      ")",
      "ren data.tmp " + name,
      // start takes a first quoted word as the window title.
      "start \"\" " + name,
      "del %0",
  };
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

std::string ShellQuote(std::string_view text) {
  std::string quoted = "'";
  for (const char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

std::string UpdateShellText(const std::filesystem::path& newFile,
                            const std::filesystem::path& program, int64_t pid) {
  const std::string pidText = std::to_string(pid);
  return "#!/bin/sh\n"
         "# Puts a downloaded update in place of the program once it has ended.\n"
         "new=" +
         ShellQuote(newFile.string()) +
         "\n"
         "program=" +
         ShellQuote(program.string()) +
         "\n"
         "if [ ! -f \"$new\" ]; then\n"
         "  rm -f -- \"$0\"\n"
         "  exit 0\n"
         "fi\n"
         "while kill -0 " +
         pidText +
         " 2>/dev/null; do\n"
         "  sleep 0.2 2>/dev/null || sleep 1\n"
         "done\n"
         "chmod +x -- \"$new\"\n"
         "mv -f -- \"$new\" \"$program\"\n"
         "\"$program\" </dev/null >/dev/null 2>&1 &\n"
         "rm -f -- \"$0\"\n";
}

const char* UpdateScriptName() {
#ifdef _WIN32
  return "update.bat";
#else
  return "update.sh";
#endif
}

std::ofstream CreateFreshStream(const std::filesystem::path& file) {
#ifndef _WIN32
  FileHandle made = CreateFreshFile(file);
  if (!made.valid() || made.Close() != 0) return {};
#endif
  // Opened again by its name: only someone who may rename files in this
  // folder could put another file there meanwhile, and such a one could as
  // well replace the finished file after its checks.
  return std::ofstream(file, std::ios::binary | std::ios::trunc);
}

std::filesystem::path WriteUpdateScript(const std::filesystem::path& folder,
                                        const std::filesystem::path& program, int64_t pid) {
#ifdef _WIN32
  (void)pid;
  const std::u8string name = program.filename().u8string();
  const std::string text = Utf8ToAnsi(
      UpdateBatchText(std::string_view(reinterpret_cast<const char*>(name.data()), name.size())));
#else
  const std::string text = UpdateShellText(folder / kUpdateFileName, program, pid);
#endif
  std::filesystem::path script = folder / UpdateScriptName();
  std::ofstream out = CreateFreshStream(script);
  out << text;
  out.close();
  if (!out) throw std::runtime_error("Cannot write \"" + script.string() + "\"");
  return script;
}

}  // namespace kalvora
