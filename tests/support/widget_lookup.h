#pragma once

#include <QObject>
#include <QString>
#include <QWidget>

#include <stdexcept>
#include <string>

// A widget the test needs is not there. gtest reports the exception as the test's failure
// and ends the test at the lookup, where going on with a null pointer would crash the
// whole test program; outside gtest (the gallery) the program ends with its message.
class MissingChild : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The descendant of `root` of type Widget named `name` (of any name when `name` is null).
// Throws MissingChild when there is none; a test that expects none asks findChild itself.
template <class Widget = QWidget>
Widget* child(const QObject* root, const QString& name) {
    Widget* found = root != nullptr ? root->findChild<Widget*>(name) : nullptr;
    if (found == nullptr) {
        throw MissingChild(std::string("no ") + Widget::staticMetaObject.className() +
                           (name.isNull() ? std::string() : " named " + name.toStdString()) +
                           (root != nullptr ? std::string() : " (no widget to look in)"));
    }
    return found;
}

template <class Widget = QWidget>
Widget* child(const QObject* root, const char* name) {
    return child<Widget>(root, QString::fromLatin1(name));
}
