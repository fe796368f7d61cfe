#pragma once
// Every message box of the program goes through here, so tests can answer
// them. The modal boxes have no owner window; the questions asked for
// workers are transient for the main window.
#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace kalvora {

enum class MsgIcon { None, Information, Warning, Error, Question };
enum class MsgButtons { Ok, YesNo };
enum class MsgAnswer { Ok, Yes, No };

struct MessageRequest {
  QString text;
  QString caption;  // empty: the system's default title
  MsgIcon icon = MsgIcon::None;
  MsgButtons buttons = MsgButtons::Ok;
};

// The title a box without a caption of its own gets.
QString DefaultMessageTitle();
// The application's title, used by the plain message dialog.
QString ApplicationTitle();

// Shows a modal box and returns the answer.
MsgAnswer ShowMessageBox(const MessageRequest& request);
// The plain message dialog: the text, the application's title, OK.
void ShowMessage(const QString& text);
// Shows a non-modal box on the user-interface thread; `done` gets the answer
// there. Several can be open at once. Callable from any thread.
void AskAsync(const MessageRequest& request, std::function<void(MsgAnswer)> done);
// The window AskAsync's boxes are transient for, so that a window manager
// keeps each above it rather than behind; none until it is set, and none
// once it has gone. User-interface thread.
void SetQuestionOwner(QWidget* owner);

// Tests answer boxes here: a hook that returns an answer replaces the box.
using MessageHook = std::function<std::optional<MsgAnswer>(const MessageRequest&)>;
void SetMessageHook(MessageHook hook);

}  // namespace kalvora
