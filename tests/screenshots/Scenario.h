#pragma once
// A screenshot scenario sets Kalvora's windows into one state and saves
// pictures of them. Each file of this folder registers its scenarios.
#include <QString>
#include <QWidget>
#include <functional>
#include <string>

namespace kalvora::shots {

struct ShotContext {
  QString outDir;
  std::string demoHostPort;  // the running demo service
  // Saves a picture of `window` as OUT_DIR/<name>.png.
  void Save(QWidget* window, const QString& name) const;
};

using Scenario = std::function<void(ShotContext&)>;

struct Register {
  Register(const char* name, Scenario scenario);
};

}  // namespace kalvora::shots
