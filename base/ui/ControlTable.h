#pragma once
// A window layer makes its controls from one table: each row is a control's
// given name, its kind, its place (in its panel's coordinates, which are the
// main window's), its caption and the name a screen reader reads out. A new
// control is one more row; what only its kind has (a range, an icon) is set
// after the table is made.
#include <QByteArray>
#include <QObject>
#include <QRect>
#include <QWidget>
#include <span>

namespace kalvora {

// Gives a control, timer, menu or action its given object name: the name
// tests and the desktop tier find it by.
void SetGivenName(QObject* object, const char* name);
// The same, inline where the object is made.
template <class T>
T* Named(T* object, const char* name) {
  SetGivenName(object, name);
  return object;
}

struct ControlRow {
  const char* name;
  // Makes the control inside `parent`.
  QWidget* (*make)(QWidget* parent);
  QRect place;
  // The text a button, label or group box shows; null for none. Both texts
  // are the Russian sources, marked with QT_TRANSLATE_NOOP in the context
  // of the panel (or window) that makes the row, which translates them.
  const char* caption = nullptr;
  // What a screen reader reads out; null leaves the kind's own.
  const char* accessibleName = nullptr;
  // The given name of an earlier row to sit in; null for the panel itself.
  const char* inside = nullptr;
};

template <class W>
QWidget* Make(QWidget* parent) {
  return new W(parent);
}

// Makes one row's control inside `parent`, its texts translated in
// `context` (e.g. "kalvora::SearchPanel").
QWidget* MakeControl(QWidget* parent, const ControlRow& row, const char* context);

// A window layer's own widget: it lies over the main window from its
// corner, so a control's place is the same in both, and takes the mouse only
// where its controls are, so it covers nothing of the others.
class ControlPanel : public QWidget {
 public:
  // `name` is the panel's given name; its rows' texts are translated in the
  // context "kalvora::" + name.
  ControlPanel(QWidget* window, const char* name);

 protected:
  // Makes the rows' controls in table order, then fits the panel to them.
  void MakeControls(std::span<const ControlRow> rows);
  template <class W>
  W* Control(const char* name) const {
    return findChild<W*>(QString::fromLatin1(name));
  }

 private:
  QByteArray context_;
};

}  // namespace kalvora
