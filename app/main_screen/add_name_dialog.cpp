/*
 * A full-window overlay that asks for a contact name and company for a number fixed at opening.
 * `open` parents it to the top-level window, shows it above the content, focuses the name field
 * and fades it in from the opacity 0 the constructor sets. An event filter on the window keeps the
 * overlay the window's size. `_save` and `_close` share `_closing`, so nothing runs twice once
 * closing starts. `_fade` replaces any running animation, and a fade to 0 ends with `hide()` and
 * `deleteLater()`.
 */
#include "app/main_screen/add_name_dialog.h"

#include "app/core/trimmed_text.h"
#include "app/widgets/rounded_box.h"
#include "app/widgets/text_label.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

// Fixed card width in pixels; the barrier around it stretches with the window.
constexpr int kCardWidth = 312;

// HexArgb gives "#AARRGGBB", so a translucent theme colour keeps its alpha in the style sheets
// below.
QString colourText(const QColor& colour) {
    return colour.name(QColor::HexArgb);
}

}  // namespace

AddNameDialog* AddNameDialog::open(QWidget* from, const QString& phoneNumber, const AppTheme& theme,
                                   Send send) {
    // The parent is `from`'s top-level window, not `from`, so the barrier covers the whole window
    // whatever widget asked.
    auto* dialog = new AddNameDialog(from->window(), phoneNumber, theme, std::move(send));
    dialog->show();
    // Raising puts it above sibling widgets created earlier, so it paints over them and receives
    // their clicks.
    dialog->raise();
    dialog->_name->setFocus(Qt::PopupFocusReason);
    // The fade starts from the opacity 0 set in the constructor.
    dialog->_fade(1.0);
    return dialog;
}

AddNameDialog::AddNameDialog(QWidget* window, QString phoneNumber, const AppTheme& theme, Send send)
    : QWidget(window), _phoneNumber(std::move(phoneNumber)), _send(std::move(send)) {
    setObjectName(QStringLiteral("addNameDialog"));
    setAccessibleName(QStringLiteral("Add Contact Name"));
    // Starts at the window's size; `eventFilter` keeps it matched after each resize.
    setGeometry(window->rect());
    window->installEventFilter(this);

    // `_fade` casts `graphicsEffect()` back to this type, so this must stay the widget's only
    // effect. Starting at 0 keeps the first paint invisible.
    auto* effect = new QGraphicsOpacityEffect(this);
    effect->setOpacity(0.0);
    setGraphicsEffect(effect);

    // Stretches above and below centre the card vertically; `AlignHCenter` centres it
    // horizontally.
    auto* centring = new QVBoxLayout(this);
    centring->addStretch(1);
    centring->addWidget(_buildCard(theme), 0, Qt::AlignHCenter);
    centring->addStretch(1);
}

QWidget* AddNameDialog::_buildCard(const AppTheme& theme) {
    auto* card = new RoundedBox(theme.surface(), std::nullopt, 28, this);
    // Kept so `mousePressEvent` can tell a press on the card from one on the barrier.
    _card = card;
    card->setObjectName(QStringLiteral("addNameCard"));
    card->setFixedWidth(kCardWidth);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(0);

    auto* title = new TextLabel(QStringLiteral("Add Contact Name"),
                                restyled(theme.heroText(), 22, 400), card);
    title->setObjectName(QStringLiteral("addNameTitle"));
    column->addWidget(title);
    column->addSpacing(16);

    // The focus rule swaps 1px border plus 8px padding for 2px plus 7px, so both add up to 9 and
    // the text does not shift when focus arrives.
    const QString fieldStyle =
        QStringLiteral(
            "QLineEdit { background: %1; color: %2; border: 1px solid %3;"
            " border-radius: 4px; padding: 8px; }"
            "QLineEdit:focus { border: 2px solid %4; padding: 7px; }")
            .arg(colourText(theme.surface()), colourText(theme.textPrimary()),
                 colourText(theme.border()), colourText(theme.accent()));
    // Captures by reference, which holds only because it is called within this function. Each call
    // adds a caption, a 4px gap and an edit, and `setBuddy` ties the caption to its edit.
    const auto field = [&](const QString& objectName, const QString& label, const QString& hint) {
        auto* caption = new TextLabel(label, restyled(theme.secondaryText(), 12), card);
        column->addWidget(caption);
        column->addSpacing(4);
        auto* edit = new QLineEdit(card);
        edit->setObjectName(objectName);
        edit->setPlaceholderText(hint);
        edit->setStyleSheet(fieldStyle);
        edit->setAccessibleName(label);
        caption->setBuddy(edit);
        column->addWidget(edit);
        return edit;
    };
    // "Name *" marks the only required field; `_save` refuses a blank one.
    _name =
        field(QStringLiteral("nameField"), QStringLiteral("Name *"), QStringLiteral("Jane Smith"));
    column->addSpacing(12);
    _company = field(QStringLiteral("companyField"), QStringLiteral("Company"),
                     QStringLiteral("Acme Inc (optional)"));
    // Enter in the name field saves; in the company field it does nothing.
    connect(_name, &QLineEdit::returnPressed, this, &AddNameDialog::_save);

    column->addSpacing(24);
    // Made without a parent; `column->addLayout` at the end adopts it.
    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    // The leading stretch pushes both buttons to the right edge.
    actions->addStretch(1);
    _cancel = new QPushButton(QStringLiteral("Cancel"), card);
    _cancel->setObjectName(QStringLiteral("cancelButton"));
    _cancel->setCursor(Qt::PointingHandCursor);
    _cancel->setStyleSheet(
        QStringLiteral(
            "QPushButton { color: %1; background: transparent; border: none;"
            " border-radius: 18px; min-height: 20px; padding: 8px 12px; font-weight: 600; }"
            "QPushButton:hover, QPushButton:focus { background: %2; }")
            .arg(colourText(theme.accent()), colourText(AppTheme::overlayGrey(40))));
    // Cancel goes straight to `_close`, so nothing is sent.
    connect(_cancel, &QPushButton::clicked, this, &AddNameDialog::_close);
    actions->addWidget(_cancel);
    _saveButton = new QPushButton(QStringLiteral("Save"), card);
    _saveButton->setObjectName(QStringLiteral("saveButton"));
    _saveButton->setCursor(Qt::PointingHandCursor);
    _saveButton->setStyleSheet(
        QStringLiteral(
            "QPushButton { color: %1; background: %2; border: none;"
            " border-radius: 18px; min-height: 20px; padding: 8px 24px; font-weight: 600; }"
            "QPushButton:focus { border: 2px solid %3; }")
            .arg(colourText(AppTheme::onColor()), colourText(theme.accent()),
                 colourText(theme.textPrimary())));
    connect(_saveButton, &QPushButton::clicked, this, &AddNameDialog::_save);
    actions->addWidget(_saveButton);
    column->addLayout(actions);
    return card;
}

// The `_closing` check stops a second Enter or click during the fade-out from sending again. The
// dialog closes before `_send` runs, so the callback already sees `isClosing()` true. The company
// may be empty.
void AddNameDialog::_save() {
    const QString name = trimmedWhiteSpace(_name->text());
    if (_closing || name.isEmpty()) {
        return;
    }
    const QString company = trimmedWhiteSpace(_company->text());
    _close();
    if (_send) {
        _send(_phoneNumber, name, company);
    }
}

// A second call returns at once. Removing the filter means the overlay stops following window
// resizes while it fades out.
void AddNameDialog::_close() {
    if (_closing) {
        return;
    }
    _closing = true;
    parentWidget()->removeEventFilter(this);
    _fade(0.0);
}

void AddNameDialog::_fade(double to) {
    auto* effect = static_cast<QGraphicsOpacityEffect*>(graphicsEffect());
    const auto settle = [this, effect, to] {
        effect->setOpacity(to);
        if (to == 0.0) {
            hide();
            deleteLater();
        }
    };
    // Deleting the old animation stops it and drops its connections, so a fade-in still running
    // when closing starts can never settle at 1 afterwards.
    delete _fading;
    _fading = nullptr;
    // With zero or a negative duration, opening shows at full opacity at once and closing hides
    // and schedules deletion immediately.
    if (fadeMilliseconds <= 0) {
        settle();
        return;
    }
    // Parented to the dialog, so the animation is deleted with it.
    _fading = new QVariantAnimation(this);
    _fading->setDuration(fadeMilliseconds);
    _fading->setStartValue(effect->opacity());
    _fading->setEndValue(to);
    connect(_fading, &QVariantAnimation::valueChanged, this,
            [effect](const QVariant& value) { effect->setOpacity(value.toDouble()); });
    connect(_fading, &QVariantAnimation::finished, this, settle);
    _fading->start();
}

// Only resizes of the window matter. The base result is returned, so the window still gets every
// event.
bool AddNameDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
    }
    return QWidget::eventFilter(watched, event);
}

void AddNameDialog::mousePressEvent(QMouseEvent* event) {
    // A press outside the card is on the barrier.
    if (!_card->geometry().contains(event->position().toPoint())) {
        _close();
    }
    // Accepted whether or not it closes, so the press never propagates up to the window.
    event->accept();
}

void AddNameDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        _close();
    }
    // Keys go no further: the content below the dialog takes none while it is open.
    event->accept();
}

// Fills the whole overlay with the scrim; the card paints on top. The opacity effect fades scrim
// and card together.
void AddNameDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), AppTheme::scrim());
}

bool AddNameDialog::focusNextPrevChild(bool next) {
    // Tab stays inside the dialog, as in a modal one.
    const QList<QWidget*> order{_name, _company, _cancel, _saveButton};
    // `indexOf` gives -1 when focus is on none of the four, and the clamp then treats it as the
    // name field.
    const qsizetype current = std::max<qsizetype>(0, order.indexOf(focusWidget()));
    // Adding size − 1 modulo size steps back one. For example, back-tab from the name field gives
    // (0 + 3) % 4 = 3, the Save button; tab from Save gives (3 + 1) % 4 = 0.
    const qsizetype step = next ? 1 : order.size() - 1;
    order[(current + step) % order.size()]->setFocus(next ? Qt::TabFocusReason
                                                          : Qt::BacktabFocusReason);
    // Returning true tells Qt focus was handled, so it never leaves the four fields.
    return true;
}
