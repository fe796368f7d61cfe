#include "base/ui/Log.h"

#include <QDateTime>
#include <QFile>
#include <QString>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>

#include "base/WholeFile.h"

namespace kalvora {
namespace {

// The file every thread's messages go to; one lock keeps lines whole and in
// the same order in the file and on standard error.
struct LogFile {
  std::mutex mutex;
  std::unique_ptr<QFile> file;
};

LogFile& TheFile() {
  static LogFile file;
  return file;
}

const char* LevelWord(QtMsgType type) {
  switch (type) {
    case QtDebugMsg:
      return "debug";
    case QtInfoMsg:
      return "info";
    case QtWarningMsg:
      return "warning";
    case QtCriticalMsg:
      return "critical";
    case QtFatalMsg:
      return "fatal";
  }
  // Reached only by a value outside the enumerators above.
  return "message";
}

void WriteMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  const QString category = QString::fromUtf8(context.category ? context.category : "default");
  // Built before the lock is taken, so threads wait for each other only while writing. After the
  // time, a line reads like "warning kalvora.net: text".
  const QByteArray line = (QDateTime::currentDateTime().toString(Qt::ISODateWithMs) +
                           QLatin1Char(' ') + QLatin1String(LevelWord(type)) + QLatin1Char(' ') +
                           category + QStringLiteral(": ") + message + QLatin1Char('\n'))
                              .toUtf8();
  LogFile& log = TheFile();
  std::lock_guard lock(log.mutex);
  std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
  if (log.file) {
    log.file->write(line);
    // Flushed at once: the trace matters most when the program dies.
    log.file->flush();
  }
}

void ToCategories(LogArea area, LogLevel level, std::string_view text) {
  // A string_view need not end in a null character, so its length goes along.
  const QString message = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  if (level == LogLevel::Warning) {
    qCWarning(LogCategory(area)).noquote() << message;
  } else {
    qCInfo(LogCategory(area)).noquote() << message;
  }
}

QString PathText(const std::filesystem::path& path) {
  return QString::fromStdString(path.string());
}

}  // namespace

const QLoggingCategory& LogCategory(LogArea area) {
  // The names are the literals LogAreaName returns, which live for the run.
  static const QLoggingCategory base(LogAreaName(LogArea::Base).data());
  static const QLoggingCategory net(LogAreaName(LogArea::Net).data());
  static const QLoggingCategory search(LogAreaName(LogArea::Search).data());
  static const QLoggingCategory listen(LogAreaName(LogArea::Listen).data());
  static const QLoggingCategory download(LogAreaName(LogArea::Download).data());
  static const QLoggingCategory upkeep(LogAreaName(LogArea::Upkeep).data());
  static const QLoggingCategory app(LogAreaName(LogArea::App).data());
  switch (area) {
    case LogArea::Base:
      return base;
    case LogArea::Net:
      return net;
    case LogArea::Search:
      return search;
    case LogArea::Listen:
      return listen;
    case LogArea::Download:
      return download;
    case LogArea::Upkeep:
      return upkeep;
    case LogArea::App:
      return app;
  }
  return base;
}

ProgramLog::ProgramLog()
    : previousHandler_(qInstallMessageHandler(WriteMessage)),
      previousSink_(SetLogSink(ToCategories)) {}

ProgramLog::~ProgramLog() {
  // Undone in the reverse order of the constructor: the sink goes first, so no line is sent to the
  // categories on its way to a handler already removed.
  SetLogSink(previousSink_);
  qInstallMessageHandler(previousHandler_);
  LogFile& log = TheFile();
  std::lock_guard lock(log.mutex);
  // Another thread may still be inside WriteMessage; the lock lets it finish its line, and a later
  // one finds no file.
  log.file.reset();
}

// Run 0 is the current one: it gives log/kalvora.log, and run 2 gives log/kalvora.2.log.
std::filesystem::path ProgramLog::FilePath(const std::filesystem::path& dataFolder, int run) {
  return dataFolder / "log" /
         (run == 0 ? std::string("kalvora.log") : "kalvora." + std::to_string(run) + ".log");
}

bool ProgramLog::OpenFile(const std::filesystem::path& dataFolder) {
  std::error_code ec;
  std::filesystem::create_directories(FilePath(dataFolder).parent_path(), ec);
  std::filesystem::remove(FilePath(dataFolder, kKeptRuns - 1), ec);
  for (int run = kKeptRuns - 2; run >= 0; --run) {
    // A run whose file is missing is simply skipped.
    std::filesystem::rename(FilePath(dataFolder, run), FilePath(dataFolder, run + 1), ec);
  }
  const std::filesystem::path path = FilePath(dataFolder);
  // Something may still stand at the name when the earlier runs' files
  // could not move aside: a link there would have the log fill the file it
  // names, a pipe would hold the start.
  FileHandle created = CreateFreshFile(path);
  const int error = errno;
  auto file = std::make_unique<QFile>(PathText(path));
  if (!created.valid()) {
    qCWarning(LogCategory(LogArea::App)).noquote()
        << QStringLiteral("no log file: %1: %2")
               .arg(file->fileName(), QString::fromLocal8Bit(std::strerror(error)));
    return false;
  }
  if (!file->open(created.get(), QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
    qCWarning(LogCategory(LogArea::App)).noquote()
        << QStringLiteral("no log file: %1: %2").arg(file->fileName(), file->errorString());
    return false;
  }
  created.Release();
  LogFile& log = TheFile();
  std::lock_guard lock(log.mutex);
  log.file = std::move(file);
  return true;
}

}  // namespace kalvora
