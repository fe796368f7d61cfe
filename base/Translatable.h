#pragma once
// Marks a text of a Qt-free floor that a window shows: Qt's lupdate reads
// the mark into the catalogue under `context`, and the window layer
// translates the text in that context where it shows it. Where Qt's own
// macro of the name is defined already, it is the same: the text itself.
#ifndef QT_TRANSLATE_NOOP
#define QT_TRANSLATE_NOOP(context, text) text
#endif
