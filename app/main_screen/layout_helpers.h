#pragma once

class QLayout;
class QScrollArea;
class QVBoxLayout;
class QWidget;

// A vertically scrolling area on the page's own background, with a thin scroll bar, whose
// content is a column with the given padding. `column` receives that column's layout.
QScrollArea* verticalScrollArea(int horizontalPadding, int verticalPadding, QVBoxLayout** column);

// Has `area` fit its content to its content's new layout now rather than at the next turn
// of the event loop: as wide as the area, as high as the content needs, with the scroll
// range to match, so that a scroll position can be put back at once. The area alone sizes
// its content. A content resized by hand (to its size hint, say) while the area is hidden
// keeps that width in its layout for good: the area's correction comes while the pending
// resize event is delivered at the next show, and Qt drops it with that event.
void fitScrollContent(QScrollArea* area);

// Takes `widget` off the screen at once and deletes it once control is back in the event
// loop, so that a widget whose own signal led here (a click that changed the state) is
// not deleted while it is still emitting.
void discardLater(QWidget* widget);

// Empties `layout`, discarding its widgets as above.
void clearLayout(QLayout* layout);
