#pragma once
// Window tests find a control, timer or panel by its given object name, as
// a person finds it by its place: never through a member of the window, so
// moving a control to another room breaks no test that has nothing to do
// with it.
#include <QComboBox>
#include <QLabel>
#include <QObject>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>
#include <QString>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <stdexcept>
#include <string>

#include "base/ui/PaintBoxWidget.h"
#include "download/ui/DownloadPanel.h"
#include "listen/ui/Player.h"
#include "listen/ui/PlayerPanel.h"
#include "listen/ui/SoundInfoControl.h"
#include "listen/ui/SpectrumDisplay.h"
#include "search/ui/SearchPanel.h"

namespace kalvora::test {

// The child of `window` (at any depth) called `name`, of kind W; throws if
// there is none.
template <class W>
W* Control(const QObject& window, const char* name) {
  W* found = window.findChild<W*>(QString::fromLatin1(name));
  if (!found) throw std::runtime_error(std::string("no control named ") + name);
  return found;
}

// The subsystems' rooms of a main window, by their given names.
inline SearchPanel& SearchRoom(const QObject& window) {
  return *Control<SearchPanel>(window, "SearchPanel");
}
inline PlayerPanel& PlayerRoom(const QObject& window) {
  return *Control<PlayerPanel>(window, "PlayerPanel");
}
inline DownloadPanel& DownloadRoom(const QObject& window) {
  return *Control<DownloadPanel>(window, "DownloadPanel");
}

}  // namespace kalvora::test
