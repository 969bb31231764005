#pragma once

class QLayout;
class QWidget;

// Takes `widget` off the screen at once and deletes it once control is back in the event
// loop, so that a widget whose own signal led here (a click that changed the state) is
// not deleted while it is still emitting.
void discardLater(QWidget* widget);

// Empties `layout`, discarding its widgets as above.
void clearLayout(QLayout* layout);
