#pragma once
// The two lists of the main window (results and downloads) look and behave
// alike: single-row selection, no editing, fixed columns with a picture in
// each header, and a first column that gives up the scroll bar's width once
// the rows no longer fit.
#include <QString>

class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace kalvora {

// Makes a list as both lists are (ControlRow's `make`).
QWidget* MakeList(QWidget* parent);
// Header caption, header picture (GeneralImage) and fixed width of a column.
void SetColumn(QTreeWidget* list, int column, const QString& caption, int image, int width,
               bool centred);
// First column `columnSize` wide while the vertical scroll bar is hidden,
// narrower by the scroll bar's room (17) while it is shown.
void ColumnBalance(QTreeWidget* list, bool scrollBarShown, int columnSize);
// Keeps ColumnBalance applied as the scroll bar comes and goes: whether it
// does depends on the rows' height, which a row count cannot know.
void KeepColumnBalanced(QTreeWidget* list, int columnSize);
// Row icon of a list item from GeneralImage; the index is kept with the
// item, and setting the one it has already changes nothing.
void SetRowImage(QTreeWidgetItem* item, int index);

}  // namespace kalvora
