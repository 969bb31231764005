#pragma once

#include "app/theme/app_theme.h"

#include <QString>
#include <QWidget>

#include <functional>

class QLineEdit;
class QPushButton;
class QVariantAnimation;

// The "Add Contact Name" dialog: a card over a dimming barrier that covers the whole
// window, faded in and out. It lies above the window's content and is independent of it:
// the number is fixed at opening, whatever the screen below shows meanwhile. "Save" (or
// Enter in the name field) closes it and sends the trimmed name and company; a blank name
// keeps it open. "Cancel", Escape or a click on the barrier close it without sending.
class AddNameDialog : public QWidget {
    Q_OBJECT
public:
    // Called once the dialog has closed: the number, the trimmed name and the trimmed
    // (possibly empty) company.
    using Send = std::function<void(const QString& phoneNumber, const QString& name,
                                    const QString& company)>;

    // Opens the dialog over the window that holds `from`. It deletes itself once closed.
    static AddNameDialog* open(QWidget* from, const QString& phoneNumber, const AppTheme& theme,
                               Send send);

    // How long the fade in and out takes; 0 shows and closes at once.
    static inline int fadeMilliseconds = 150;

    const QString& phoneNumber() const { return _phoneNumber; }
    // Whether it is closing or closed: it takes no input any more.
    bool isClosing() const { return _closing; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    AddNameDialog(QWidget* window, QString phoneNumber, const AppTheme& theme, Send send);

    QWidget* _buildCard(const AppTheme& theme);
    void _save();
    void _close();
    void _fade(double to);

    QString _phoneNumber;
    Send _send;
    QWidget* _card = nullptr;
    QLineEdit* _name = nullptr;
    QLineEdit* _company = nullptr;
    QPushButton* _cancel = nullptr;
    QPushButton* _saveButton = nullptr;
    QVariantAnimation* _fading = nullptr;
    bool _closing = false;
};
