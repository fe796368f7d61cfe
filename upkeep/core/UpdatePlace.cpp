#include "upkeep/core/UpdatePlace.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <vector>

#include "base/Log.h"
#include "base/TextLines.h"
#include "base/WholeFile.h"
#include "upkeep/core/FileDigest.h"

namespace kalvora {
namespace {

namespace fs = std::filesystem;

constexpr const char* kToldName = "told";
// A note or a record holds a digest and a key or a word: anything longer was
// not written by us.
constexpr size_t kMaxNoteBytes = 4096;

std::string Quoted(const fs::path& path) { return "«" + path.string() + "»"; }

std::optional<std::string> SmallFile(const fs::path& file) {
  const FileContent content = ReadFileContent(file);
  if (content.status != FileContent::Status::Read) return std::nullopt;
  if (content.bytes.size() > kMaxNoteBytes) return std::string();
  return content.bytes;
}

}  // namespace

fs::path UpdateWorkFolder(const fs::path& dataFolder) { return dataFolder / "update"; }

void MakeUpdateWorkFolder(const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (!fs::is_directory(fs::symlink_status(folder, ec))) {
    throw std::runtime_error("Не удалось создать папку обновления " + Quoted(folder) + ".");
  }
#ifndef _WIN32
  chmod(folder.c_str(), 0700);
#endif
}

std::optional<std::string> CannotReplace(const fs::path& program) {
  std::error_code ec;
  if (!fs::is_regular_file(fs::symlink_status(program, ec))) {
    return "файл программы " + Quoted(program) + " не является обычным файлом";
  }
#ifdef _WIN32
  return std::nullopt;
#else
  // The script renames a copy over the program's name: what counts is the
  // folder, not the file itself.
  const fs::path folder = program.parent_path();
  if (access(folder.c_str(), W_OK | X_OK) != 0) {
    if (errno == EROFS) return "папка " + Quoted(folder) + " доступна только для чтения";
    return "нет права записи в папку " + Quoted(folder);
  }
  struct stat folderInfo {};
  struct stat fileInfo {};
  if (stat(folder.c_str(), &folderInfo) == 0 && (folderInfo.st_mode & S_ISVTX) &&
      lstat(program.c_str(), &fileInfo) == 0 && fileInfo.st_uid != geteuid() &&
      folderInfo.st_uid != geteuid()) {
    return "файл программы " + Quoted(program) + " принадлежит другому пользователю";
  }
  return std::nullopt;
#endif
}

std::optional<InstallNote> TakeInstallNote(const fs::path& folder) {
  const fs::path file = folder / kInstallNoteName;
  const std::optional<std::string> text = SmallFile(file);
  std::error_code ec;
  if (!text) {
    if (fs::exists(fs::symlink_status(file, ec))) fs::remove(file, ec);
    return std::nullopt;
  }
  fs::remove(file, ec);
  const std::vector<std::string> lines = SplitLines(*text);
  InstallNote note;
  note.digest = lines.empty() ? std::string() : lines[0];
  note.step = lines.size() > 1 ? lines[1] : std::string("move");
  return note;
}

std::string InstallFailureMessage(const InstallNote& note, const fs::path& program) {
  if (note.step == "unstarted") {
    return "Последнее обновление не запустилось, а прежнюю версию вернуть не удалось. "
           "Установите программу заново с сайта программы.";
  }
  if (note.step == "start") {
    return "Обновление не установлено: новая версия программы не запустилась. "
           "Возвращена и запущена прежняя версия.";
  }
  return "Обновление не установлено: файл программы " + Quoted(program) +
         " не удалось заменить. Запущена прежняя версия.";
}

bool AlreadyTold(const fs::path& folder, const std::string& digest, const std::string& updateKey) {
  const std::optional<std::string> text = SmallFile(folder / kToldName);
  if (!text) return false;
  const std::vector<std::string> lines = SplitLines(*text);
  if (lines.empty() || !SameDigestText(lines[0], digest)) return false;
  return (lines.size() > 1 ? lines[1] : std::string()) == updateKey;
}

void RememberTold(const fs::path& folder, const std::string& digest, const std::string& updateKey) {
  try {
    MakeUpdateWorkFolder(folder);
    SaveFileAtomically(folder / kToldName, digest + "\n" + updateKey + "\n");
  } catch (const std::exception& error) {
    LogWarning(LogArea::Upkeep, std::string("cannot remember the told update: ") + error.what());
  }
}

}  // namespace kalvora
