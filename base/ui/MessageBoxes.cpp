/*
 * Turns a MessageRequest into a box on screen and its answer. The blocking and the queued path
 * both ask the installed hook first and build a QMessageBox only when it gives no answer. The hook
 * is shared between threads under a mutex; the question owner has no lock and belongs to the
 * user-interface thread alone.
 */
#include "base/ui/MessageBoxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>
#include <mutex>

namespace kalvora {
namespace {

std::mutex hookMutex;
MessageHook& Hook() {
  static MessageHook hook;
  return hook;
}

std::optional<MsgAnswer> AskHook(const MessageRequest& request) {
  // The hook is copied under the lock and called after its release, so a slow hook holds up no
  // other thread, and one that calls SetMessageHook does not deadlock on the non-recursive mutex.
  MessageHook hook;
  {
    std::lock_guard lock(hookMutex);
    hook = Hook();
  }
  if (!hook) return std::nullopt;
  return hook(request);
}

// The main window, for the questions asked for workers.
QPointer<QWidget>& QuestionOwner() {
  // A QPointer turns null when its window is destroyed, so a later question gets no owner instead
  // of a dangling one.
  static QPointer<QWidget> owner;
  return owner;
}

QMessageBox* MakeBox(const MessageRequest& request, QWidget* owner = nullptr) {
  // With an owner the box is its dialog: transient for it, still a window.
  auto* box = new QMessageBox(owner);
  box->setWindowTitle(request.caption.isEmpty() ? DefaultMessageTitle() : request.caption);
  // Messages carry names and errors from outside. Laid out as markup, an
  // image reference in one would be read from disk, and one to /dev/zero
  // never ends.
  box->setTextFormat(Qt::PlainText);
  box->setText(request.text);
  switch (request.icon) {
    case MsgIcon::None:
      box->setIcon(QMessageBox::NoIcon);
      break;
    case MsgIcon::Information:
      box->setIcon(QMessageBox::Information);
      break;
    case MsgIcon::Warning:
      box->setIcon(QMessageBox::Warning);
      break;
    case MsgIcon::Error:
      box->setIcon(QMessageBox::Critical);
      break;
    case MsgIcon::Question:
      box->setIcon(QMessageBox::Question);
      break;
  }
  if (request.buttons == MsgButtons::YesNo) {
    box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    // button() finds these two only once setStandardButtons has created them, so the order
    // matters.
    box->button(QMessageBox::Yes)
        ->setText(QCoreApplication::translate("kalvora::MessageBoxes", "Да"));
    box->button(QMessageBox::No)
        ->setText(QCoreApplication::translate("kalvora::MessageBoxes", "Нет"));
  } else {
    box->setStandardButtons(QMessageBox::Ok);
  }
  return box;
}

// Whatever is neither Yes nor No becomes Ok, NoButton included.
MsgAnswer AnswerOf(int button) {
  if (button == QMessageBox::Yes) return MsgAnswer::Yes;
  if (button == QMessageBox::No) return MsgAnswer::No;
  return MsgAnswer::Ok;
}

}  // namespace

QString DefaultMessageTitle() {
  return QCoreApplication::translate("kalvora::MessageBoxes", "Ошибка");
}
QString ApplicationTitle() { return QStringLiteral("Kalvora"); }

void SetMessageHook(MessageHook hook) {
  std::lock_guard lock(hookMutex);
  Hook() = std::move(hook);
}

MsgAnswer ShowMessageBox(const MessageRequest& request) {
  if (auto answer = AskHook(request)) return *answer;
  QMessageBox* box = MakeBox(request);
  // exec runs a nested event loop, so other user-interface work can happen before this returns.
  const int button = box->exec();
  delete box;
  return AnswerOf(button);
}

void ShowMessage(const QString& text) {
  ShowMessageBox({text, ApplicationTitle(), MsgIcon::None, MsgButtons::Ok});
}

void SetQuestionOwner(QWidget* owner) { QuestionOwner() = owner; }

void AskAsync(const MessageRequest& request, std::function<void(MsgAnswer)> done) {
  // Queued even when the caller is on the user-interface thread, so AskAsync returns before `done`
  // runs. The lambda therefore owns copies of the request and the callback.
  QMetaObject::invokeMethod(
      qApp,
      [request, done = std::move(done)] {
        if (auto answer = AskHook(request)) {
          done(*answer);
          return;
        }
        QMessageBox* box = MakeBox(request, QuestionOwner());
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setModal(false);
        QObject::connect(box, &QMessageBox::finished, box, [box, done](int) {
          done(AnswerOf(box->standardButton(box->clickedButton())));
        });
        box->show();
      },
      Qt::QueuedConnection);
}

}  // namespace kalvora
