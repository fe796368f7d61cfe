#include "upkeep/core/UpdateScript.h"

#include <cctype>
#include <stdexcept>
#include <utility>

#include "base/TextCodec.h"
#include "base/WholeFile.h"
#include "upkeep/core/UpdatePlace.h"

namespace kalvora {
namespace {

// Doubles the percent sign, so 100%.exe becomes "100%%.exe".
std::string BatchQuote(std::string_view name) {
  std::string quoted = "\"";
  for (const char c : name) {
    quoted += c;
    if (c == '%') quoted += '%';
  }
  return quoted + "\"";
}

std::string HexDigits(std::string_view text) {
  std::string digits;
  for (const char c : text) {
    if (std::isxdigit(static_cast<unsigned char>(c))) digits += c;
  }
  return digits;
}

std::string Utf8Path(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

// Beside the program, so that the last step is a rename within one folder.
std::filesystem::path Beside(const std::filesystem::path& program, const char* suffix) {
  return program.parent_path() / ("." + program.filename().string() + suffix);
}

}  // namespace

std::string UpdateBatchText(const UpdateScriptPlan& plan) {
  const std::string program = BatchQuote(Utf8Path(plan.program));
  const std::string staged = BatchQuote(Utf8Path(plan.program) + ".update");
  const std::string pid = std::to_string(plan.pid);
  const std::string lines[] = {
      "@echo off",
      "if not exist \"" + std::string(kUpdateFileName) + "\" goto END",
      ":WAIT",
      "tasklist /nh /fi \"PID eq " + pid + "\" 2>nul | find \" " + pid +
          " \" >nul && (ping -n 2 127.0.0.1 >nul & goto WAIT)",
      "copy /b /y \"" + std::string(kUpdateFileName) + "\" " + staged + " >nul || goto FAILCOPY",
      "move /y " + staged + " " + program + " >nul || goto FAILMOVE",
      "del \"" + std::string(kUpdateFileName) + "\"",
      // start takes a first quoted word as the window title.
      "start \"\" " + program,
      "goto END",
      ":FAILCOPY",
      "set step=copy",
      "goto FAIL",
      ":FAILMOVE",
      "set step=move",
      ":FAIL",
      "del " + staged + " 2>nul",
      "del \"" + std::string(kUpdateFileName) + "\" 2>nul",
      "(echo " + HexDigits(plan.digest) + "& echo %step%)> \"" + kInstallNoteName + "\"",
      "start \"\" " + program,
      ":END",
      "del \"%~f0\"",
  };
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

std::string ShellQuote(std::string_view text) {
  std::string quoted = "'";
  for (const char c : text) {
    // Nothing can be escaped inside single quotes, so the word is closed, an escaped apostrophe
    // added and the word reopened: it's becomes 'it'\''s'.
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

std::string UpdateShellText(const UpdateScriptPlan& plan) {
  const auto word = [](const std::filesystem::path& path) { return ShellQuote(path.string()); };
  const std::pair<const char*, std::string> names[] = {
      {"new", word(plan.folder / kUpdateFileName)},
      {"program", word(plan.program)},
      {"staged", word(Beside(plan.program, ".update"))},
      {"kept", word(Beside(plan.program, ".previous"))},
      {"note", word(plan.folder / kInstallNoteName)},
      {"digest", ShellQuote(HexDigits(plan.digest))},
      {"pid", std::to_string(plan.pid)},
  };
  std::string text =
      "#!/bin/sh\n"
      "# Puts a downloaded update in place of the program once it has ended.\n";
  for (const auto& [name, value] : names) text += std::string(name) + "=" + value + "\n";
  return text + R"(if [ ! -f "$new" ]; then
  rm -f -- "$0"
  exit 0
fi
while kill -0 "$pid" 2>/dev/null; do
  sleep 0.2 2>/dev/null || sleep 1
done
# Leaves the note for the next start and starts the program in place.
fail() {
  rm -f -- "$staged" "$new"
  printf '%s\n%s\n' "$digest" "$1" >"$note"
  "$program" </dev/null >/dev/null 2>&1 &
  rm -f -- "$0"
  exit 1
}
rm -f -- "$staged" "$kept"
cp -- "$new" "$staged" || fail copy
chmod +x -- "$staged" || fail copy
# A second name for the old file, to put it back should the new one not
# start at all.
ln -- "$program" "$kept" 2>/dev/null || kept=
mv -f -- "$staged" "$program" || fail move
rm -f -- "$new"
"$program" </dev/null >/dev/null 2>&1 &
started=$!
sleep 2
if ! kill -0 "$started" 2>/dev/null; then
  wait "$started"
  code=$?
  # 126 and 127: the system could not run the file at all.
  if [ "$code" -eq 126 ] || [ "$code" -eq 127 ]; then
    if [ -n "$kept" ] && mv -f -- "$kept" "$program"; then
      fail start
    fi
    printf '%s\n%s\n' "$digest" unstarted >"$note"
  fi
fi
if [ -n "$kept" ]; then rm -f -- "$kept"; fi
rm -f -- "$0"
)";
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

std::filesystem::path WriteUpdateScript(const UpdateScriptPlan& plan) {
#ifdef _WIN32
  const std::string text = Utf8ToAnsi(UpdateBatchText(plan));
#else
  const std::string text = UpdateShellText(plan);
#endif
  std::filesystem::path script = plan.folder / UpdateScriptName();
  std::ofstream out = CreateFreshStream(script);
  out << text;
  out.close();
  if (!out)
    throw std::runtime_error("Не удалось записать сценарий обновления «" + script.string() + "»");
  return script;
}

}  // namespace kalvora
