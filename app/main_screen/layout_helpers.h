#pragma once

class QLayout;
class QScrollArea;
class QVBoxLayout;
class QWidget;

// A vertically scrolling area on the page's own background, with a thin scroll bar, whose
// content is a column with the given padding. `column` receives that column's layout.
QScrollArea* verticalScrollArea(int horizontalPadding, int verticalPadding, QVBoxLayout** column);

// Takes `widget` off the screen at once and deletes it once control is back in the event
// loop, so that a widget whose own signal led here (a click that changed the state) is
// not deleted while it is still emitting.
void discardLater(QWidget* widget);

// Empties `layout`, discarding its widgets as above.
void clearLayout(QLayout* layout);
