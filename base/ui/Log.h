#pragma once
// The program's log on the window side: one Qt logging category a floor or
// subsystem, the Qt-free floors' lines handed to those categories, and a
// message handler that writes every message, Qt's own included, to standard
// error and to the log file in the data folder, the last few runs kept.
#include <QLoggingCategory>
#include <QtGlobal>
#include <filesystem>

#include "base/Log.h"

namespace kalvora {

// "kalvora.net", "kalvora.download", ...
const QLoggingCategory& LogCategory(LogArea area);

class ProgramLog {
 public:
  // Runs whose files are kept: kalvora.log, kalvora.1.log, kalvora.2.log.
  static constexpr int kKeptRuns = 3;

  // Installs the message handler, writing to standard error until OpenFile,
  // and connects the Qt-free floors to the categories.
  ProgramLog();
  // Puts Qt's handler and the plain standard-error trace back; closes the file.
  ~ProgramLog();
  ProgramLog(const ProgramLog&) = delete;
  ProgramLog& operator=(const ProgramLog&) = delete;

  // Moves the files of earlier runs one place along (the oldest goes) and
  // starts a fresh FilePath(dataFolder). False when it cannot be made: the
  // log then goes to standard error only.
  bool OpenFile(const std::filesystem::path& dataFolder);

  // <data folder>/log/kalvora.log, or kalvora.<run>.log for an earlier run.
  static std::filesystem::path FilePath(const std::filesystem::path& dataFolder, int run = 0);

 private:
  QtMessageHandler previousHandler_;
  LogSink previousSink_;
};

}  // namespace kalvora
