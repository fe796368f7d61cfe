/*
 * Connects the size probers to the window: they get the user-interface dispatcher and a callback
 * that writes their texts into the result list. Starting and stopping pass straight through to
 * them, and quitting the application calls their Shutdown.
 */
#include "listen/ui/SoundInfoControl.h"

#include <QCoreApplication>
#include <QTreeWidget>

#include "base/ui/QtUiDispatcher.h"
#include "listen/core/SoundInfoThreads.h"

namespace kalvora {
namespace {

constexpr int kSizeColumn = 2;
constexpr int kBitrateColumn = 3;

}  // namespace

SoundInfoControl::SoundInfoControl(ProgramState& state, QTreeWidget* musicView)
    : musicView_(musicView) {
  threads_ = std::make_unique<SoundInfoThreads>(
      state, QtUiDispatcher::Instance(),
      [this](int index, const std::string& sizeText, const std::string& bitrateText) {
        QTreeWidgetItem* row = musicView_->topLevelItem(index);
        // An index outside the list gives null, so a result whose row has gone is dropped.
        if (!row) return;
        row->setText(kSizeColumn, QString::fromStdString(sizeText));
        row->setText(kBitrateColumn, QString::fromStdString(bitrateText));
      });
  // The program ends with probers possibly running: stop them while the
  // dispatcher still exists, so none posts into a dying application.
  if (QCoreApplication* app = QCoreApplication::instance()) {
    quitting_ = QObject::connect(app, &QCoreApplication::aboutToQuit,
                                 [this] { threads_->Shutdown(std::chrono::seconds(2)); });
  }
}

// The quit handler captures `this` and must not outlive it; without an application the connection
// is empty and this does nothing.
SoundInfoControl::~SoundInfoControl() { QObject::disconnect(quitting_); }

void SoundInfoControl::StartSoundInfo() { threads_->StartSoundInfo(); }

void SoundInfoControl::TerminateGetSoundInfo() { threads_->TerminateGetSoundInfo(); }

}  // namespace kalvora
