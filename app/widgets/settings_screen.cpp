/*
 * Builds the settings form as a fixed header, a scrolling body and a footer. Each _build helper
 * creates its widgets and registers a restyling closure through _onTheme. _applyTheme runs these
 * closures in registration order with a theme built from the platform appearance. It runs once at
 * construction and again on each appearance change. Edits stay in the line edits and in the
 * members that the dropdown and switch handlers write. _save trims the text fields and merges
 * everything into a copy of the stored configuration. It then hands that copy to onSave and shows
 * any thrown message in the footer. Quick Setup fills the four connection fields from a pasted
 * code and reports the outcome below the code field.
 */
#include "app/widgets/settings_screen.h"

#include "app/core/trimmed_text.h"
#include "app/widgets/accessible_name.h"
#include "app/widgets/material_icon.h"
#include "app/widgets/quick_setup_code.h"
#include "app/widgets/tap_area.h"
#include "app/widgets/text_label.h"
#include "app/widgets/toggle_switch.h"
#include "engine/platform_appearance.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <exception>
#include <utility>

namespace {

// The colour is written as #AARRGGBB, so a translucent theme colour keeps its alpha inside the
// style sheets built below.
QString css(const QColor& color) {
    return color.name(QColor::HexArgb);
}

// `color` over `base` at `opacity`: the overlay of a hovered or pressed button.
QColor blended(const QColor& base, const QColor& color, double opacity) {
    // Each channel moves linearly from base toward color. For example, a base red of 0.2, a colour
    // red of 1.0 and opacity 0.08 give 0.2 + 0.8 × 0.08 = 0.264. The alpha of both inputs is
    // dropped, so the result is opaque.
    return QColor::fromRgbF(
        static_cast<float>(base.redF() + (color.redF() - base.redF()) * opacity),
        static_cast<float>(base.greenF() + (color.greenF() - base.greenF()) * opacity),
        static_cast<float>(base.blueF() + (color.blueF() - base.blueF()) * opacity));
}

// The status messages and the save error use the toolkit's default font at 12 px.
TextStyle messageStyle(const QColor& color) {
    QFont font;
    font.setPixelSize(12);
    return {font, color, 0};  // the font's own line spacing
}

// A message line below a control, hidden until there is something to say: the row keeps
// `spaceAbove` pixels between the control and the text.
struct MessageRow {
    // The container that callers show or hide. Its layout holds `text`.
    QWidget* row;
    TextLabel* text;
};

// Neither widget has a parent yet; the caller adds `row` to its own layout, which adopts it. The
// label starts in the error colour. _applyConfigCode restyles it for each outcome, while the save
// error keeps that colour.
MessageRow messageRow(const QString& objectName, int spaceAbove) {
    auto* row = new QWidget;
    auto* layout = new QVBoxLayout(row);
    // The top margin is the only margin, and it sets the gap between the control and the message.
    layout->setContentsMargins(0, spaceAbove, 0, 0);
    auto* text = new TextLabel(QString(), messageStyle(AppTheme::messageError()));
    text->setObjectName(objectName);
    text->setMaxLines(0);
    layout->addWidget(text);
    row->hide();
    return {row, text};
}

// A bar of the page: an optional fill and a 1 px line along one edge.
class EdgePanel : public QWidget {
public:
    // Only Qt::TopEdge puts the line on the top row. Any other edge value draws it on the bottom
    // row.
    EdgePanel(Qt::Edge edge, QWidget* parent = nullptr) : QWidget(parent), _edge(edge) {}

    void setColors(const QColor& fill, const QColor& line) {
        _fill = fill;
        _line = line;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // A default-constructed QColor is invalid. The header passes QColor() as its fill, so it
        // paints no background and the page shows through.
        if (_fill.isValid()) {
            painter.fillRect(rect(), _fill);
        }
        // For the 44 px header with BottomEdge, y = 43, which is its last pixel row.
        const int y = _edge == Qt::TopEdge ? 0 : height() - 1;
        painter.fillRect(QRect(0, y, width(), 1), _line);
    }

private:
    Qt::Edge _edge;
    QColor _fill;
    QColor _line;
};

// A dropdown that leaves the mouse wheel to the page, so that scrolling the form never
// changes a setting under the pointer, and draws its arrow in the theme's colour.
class Dropdown : public QComboBox {
public:
    using QComboBox::QComboBox;

    void setArrowColor(const QColor& color) {
        _arrowColor = color;
        update();
    }

protected:
    // An ignored wheel event is passed on to the parent, so the scroll area scrolls instead of the
    // current item changing.
    void wheelEvent(QWheelEvent* event) override { event->ignore(); }

    void paintEvent(QPaintEvent* event) override {
        // The base paint runs first so the triangle lands on top of it. The style sheet hides the
        // built-in arrow with "image: none", so only this triangle shows.
        QComboBox::paintEvent(event);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(_arrowColor);
        // The Material drop-down arrow: a 10 x 5 triangle pointing down, 12 px from the end.
        const QPointF tip(width() - 12 - 5, height() / 2.0 + 2.5);
        // The vertices are (w-22, h/2-2.5), (w-12, h/2-2.5) and (w-17, h/2+2.5). In the 48 px tall
        // dropdowns, the flat top sits at y = 21.5 and the tip at 26.5, inside the 32 px drop-down
        // area the style sheet reserves.
        painter.drawPolygon(QPolygonF({tip + QPointF(-5, -5), tip + QPointF(5, -5), tip}));
    }

private:
    QColor _arrowColor;
};

// The colours come from AppTheme's static accessors, not from the current theme, so the button is
// styled once here and registers no restyler. Hover and focus share an 8% overlay of the on-accent
// colour, and pressed uses 12%.
QPushButton* filledButton(const QString& text, const QString& objectName, int horizontalPadding) {
    auto* button = new QPushButton(text);
    button->setObjectName(objectName);
    button->setAccessibleName(text);
    button->setCursor(Qt::PointingHandCursor);
    QFont font;
    font.setPixelSize(14);
    font.setWeight(QFont::Medium);
    button->setFont(font);
    const QColor accent = AppTheme::standardAccent();
    const QColor onAccent = AppTheme::onColor();
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none;"
                                         " border-radius: 20px; padding: 12px %3px; }"
                                         " QPushButton:hover, QPushButton:focus { background: %4; }"
                                         " QPushButton:pressed { background: %5; }")
                              .arg(css(accent), css(onAccent), QString::number(horizontalPadding),
                                   css(blended(accent, onAccent, 0.08)),
                                   css(blended(accent, onAccent, 0.12))));
    return button;
}

// The single-line text field: filled, rounded, its outline in the accent while focused.
// The focused outline is thicker by what the padding gives up, so the text stays put.
QString textFieldStyle(const AppTheme& theme) {
    // Border plus padding stays the same in both states: 1 + 10 = 2 + 9 = 11 px vertically, and 1
    // + 12 = 2 + 11 = 13 px horizontally.
    return QStringLiteral(
               "QLineEdit { background: %1; color: %2; border: 1px solid %3;"
               " border-radius: 8px; padding: 10px 12px; selection-background-color: %4;"
               " selection-color: %5; }"
               " QLineEdit:focus { border: 2px solid %4; padding: 9px 11px; }")
        .arg(css(theme.surface()), css(theme.textPrimary()), css(theme.border()),
             css(theme.accent()), css(AppTheme::onColor()));
}

// Only the saved value is trimmed. The field itself keeps exactly what was typed.
QString trimmedField(const QLineEdit* field) {
    return trimmedWhiteSpace(field->text());
}

}  // namespace

SettingsScreen::SettingsScreen(const AppConfig& config,
                               std::function<void(const AppConfig&)> onSave,
                               std::function<void()> onClose, PlatformAppearance& appearance,
                               QWidget* parent)
    : QWidget(parent),
      _config(config),
      _onSave(std::move(onSave)),
      _onClose(std::move(onClose)),
      _appearance(appearance),
      _apiBaseUrlController(new QLineEdit(config.apiBaseUrl())),
      _apiKeyController(new QLineEdit(config.apiKey())),
      _wsUrlController(new QLineEdit(config.threecxWsUrl())),
      _extensionController(new QLineEdit(config.myExtension())),
      _configCodeController(new QLineEdit),
      _theme(config.theme()),
      _autoPopup(config.autoPopup()),
      _popupDuration(config.popupDurationSeconds()),
      _callAlertMode(config.callAlertMode()) {
    setObjectName(QStringLiteral("settingsScreen"));
    _apiBaseUrlController->setObjectName(QStringLiteral("serverUrlField"));
    _apiKeyController->setObjectName(QStringLiteral("apiKeyField"));
    _wsUrlController->setObjectName(QStringLiteral("wsUrlField"));
    _extensionController->setObjectName(QStringLiteral("extensionField"));
    // Without auto-fill, the Window colour that the restyler below sets would not paint the
    // screen's background.
    setAutoFillBackground(true);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    // Each builder registers its restylers as it builds, and _applyTheme applies them in that
    // order.
    page->addWidget(_buildHeader());
    page->addWidget(_buildBody(), 1);
    page->addWidget(_buildFooter());

    // This restyler is registered after all the builders, so it runs last on every theme change.
    _onTheme([this](const AppTheme& theme) {
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, theme.background());
        palette.setColor(QPalette::Base, theme.background());
        palette.setColor(QPalette::Text, theme.textPrimary());
        palette.setColor(QPalette::WindowText, theme.textPrimary());
        palette.setColor(QPalette::PlaceholderText, theme.textTertiary());
        setPalette(palette);
    });
    // This first run finds every restyler in place. Until it runs, parts such as the header icons
    // hold an invalid colour and default text styles.
    _applyTheme();
    // With `this` as the context object, Qt drops the connection when the screen is destroyed.
    connect(&_appearance, &PlatformAppearance::changed, this, &SettingsScreen::_applyTheme);
}

SettingsScreen::~SettingsScreen() = default;

AppTheme SettingsScreen::theme() const {
    // A new theme is built on each call from the platform's dark flag alone. The configured theme
    // and accent play no part.
    return AppTheme(_appearance.isDark(), AppTheme::standardAccent());
}

void SettingsScreen::_onTheme(std::function<void(const AppTheme&)> restyle) {
    // Restylers are only appended, never removed. Every widget they capture ends up in this
    // screen's layouts, so those widgets live as long as the list.
    _restylers.append(std::move(restyle));
}

void SettingsScreen::_applyTheme() {
    const AppTheme current = theme();
    // std::as_const keeps the implicitly shared list from detaching during the loop.
    for (const auto& restyle : std::as_const(_restylers)) {
        restyle(current);
    }
}

QWidget* SettingsScreen::_buildHeader() {
    auto* header = new EdgePanel(Qt::BottomEdge);
    header->setObjectName(QStringLiteral("header"));
    header->setFixedHeight(44);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(16, 0, 8, 0);
    row->setSpacing(0);
    // Balances the close button, so that the title sits in the middle.
    row->addSpacing(32);
    row->addStretch(1);
    // The icon and the title start with an invalid colour and a default style. The restyler at the
    // end of this method gives them their real look.
    auto* icon = new MaterialIcon(MaterialIcons::settings, 16, QColor());
    row->addWidget(icon);
    row->addSpacing(8);
    auto* title = new TextLabel(QStringLiteral("Settings"), TextStyle{});
    row->addWidget(title);
    row->addStretch(1);

    // TapArea paints nothing itself, so the 18 px icon sits centred in the 32 × 32 area through
    // the area's own layout.
    auto* close = new TapArea(AppTheme::overlayGrey(), 16);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setFixedSize(32, 32);
    setToolTipAndName(close, QStringLiteral("Close"));
    auto* closeLayout = new QHBoxLayout(close);
    closeLayout->setContentsMargins(0, 0, 0, 0);
    auto* closeIcon = new MaterialIcon(MaterialIcons::close, 18, QColor());
    closeLayout->addWidget(closeIcon, 0, Qt::AlignCenter);
    // The lambda calls _onClose only when the button is clicked, not while the header is being
    // built.
    connect(close, &QAbstractButton::clicked, this, [this] { _onClose(); });
    row->addWidget(close);

    _onTheme([header, icon, title, closeIcon](const AppTheme& theme) {
        header->setColors(QColor(), theme.border());
        icon->setColor(theme.textSecondary());
        // The title uses the body text style at 15 px and weight 600.
        title->setTextStyle(restyled(theme.bodyText(), 15, 600));
        closeIcon->setColor(theme.textTertiary());
    });
    return header;
}

QWidget* SettingsScreen::_buildBody() {
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // A resizable widget makes the body follow the viewport's width. With the horizontal bar
    // always off, wide content is squeezed instead of scrolling sideways.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab goes from control to control; the page follows the focus on its own.
    scroll->setFocusPolicy(Qt::NoFocus);
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("body"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);

    column->addWidget(_buildSectionTitle(QStringLiteral("Quick Setup")));
    column->addSpacing(8);
    auto* intro = new TextLabel(
        QStringLiteral(
            "Paste the config code from your Tesmarin dashboard to auto-fill all settings."),
        TextStyle{});
    intro->setMaxLines(0);
    _onTheme([intro](const AppTheme& theme) {
        intro->setTextStyle(restyled(theme.tertiaryText(), 12));
    });
    column->addWidget(intro);
    column->addSpacing(8);

    auto* codeRow = new QHBoxLayout;
    codeRow->setSpacing(8);
    _configCodeController->setObjectName(QStringLiteral("configCodeField"));
    _configCodeController->setAccessibleName(QStringLiteral("Config code"));
    _configCodeController->setPlaceholderText(QStringLiteral("Paste config code here"));
    codeRow->addWidget(_configCodeController, 1);
    auto* apply = filledButton(QStringLiteral("Apply"), QStringLiteral("applyButton"), 16);
    // Apply reads the connection fields as they stand when it is clicked.
    connect(apply, &QPushButton::clicked, this, &SettingsScreen::_applyConfigCode);
    codeRow->addWidget(apply);
    column->addLayout(codeRow);

    // One line for both outcomes: the two messages never show at once.
    const MessageRow status = messageRow(QStringLiteral("configStatus"), 6);
    _configStatusRow = status.row;
    _configStatus = status.text;
    column->addWidget(_configStatusRow);
    column->addSpacing(24);

    column->addWidget(_buildSectionTitle(QStringLiteral("Tesmarin Server")));
    column->addSpacing(12);
    column->addWidget(_buildTextField(_apiBaseUrlController, QStringLiteral("Server URL"),
                                      QStringLiteral("https://crm.yourcompany.com")));
    column->addSpacing(12);
    column->addWidget(_buildTextField(_apiKeyController, QStringLiteral("API Key"),
                                      QStringLiteral("Your API key"), true));
    column->addSpacing(24);

    column->addWidget(_buildSectionTitle(QStringLiteral("Call Connection")));
    column->addSpacing(12);
    column->addWidget(_buildTextField(_wsUrlController, QStringLiteral("WebSocket URL"),
                                      QStringLiteral("Auto-filled from server URL")));
    column->addSpacing(12);
    column->addWidget(_buildTextField(_extensionController, QStringLiteral("Your Extension"),
                                      QStringLiteral("101")));
    column->addSpacing(24);

    column->addWidget(_buildSectionTitle(QStringLiteral("Appearance")));
    column->addSpacing(12);
    // The values are the strings stored in _theme. The lambda writes one back only when the user
    // picks an item.
    column->addWidget(_buildDropdown(QStringLiteral("Theme"), QStringLiteral("themeDropdown"),
                                     {{QStringLiteral("System"), QStringLiteral("system")},
                                      {QStringLiteral("Light"), QStringLiteral("light")},
                                      {QStringLiteral("Dark"), QStringLiteral("dark")}},
                                     _theme,
                                     [this](const QVariant& value) { _theme = value.toString(); }));
    column->addSpacing(24);

    column->addWidget(_buildSectionTitle(QStringLiteral("Behavior")));
    column->addSpacing(12);
    column->addWidget(_buildSwitch());
    column->addSpacing(12);
    // The durations are in seconds as qint64, the type of _popupDuration. "Never" maps to 0.
    column->addWidget(_buildDropdown(
        QStringLiteral("Auto-dismiss after"), QStringLiteral("durationDropdown"),
        {{QStringLiteral("15 seconds"), qint64(15)},
         {QStringLiteral("30 seconds"), qint64(30)},
         {QStringLiteral("1 minute"), qint64(60)},
         {QStringLiteral("Never"), qint64(0)}},
        _popupDuration, [this](const QVariant& value) { _popupDuration = value.toLongLong(); }));
    column->addSpacing(12);
    // The alert mode travels through QVariant as an int, and the lambda casts it back to the enum.
    column->addWidget(_buildDropdown(
        QStringLiteral("Call Alert Mode"), QStringLiteral("alertModeDropdown"),
        {{QStringLiteral("Notification only"), int(CallAlertMode::notification)},
         {QStringLiteral("Open window"), int(CallAlertMode::window)},
         {QStringLiteral("Both"), int(CallAlertMode::both)}},
        int(_callAlertMode),
        [this](const QVariant& value) { _callAlertMode = CallAlertMode(value.toInt()); }));
    // The final stretch keeps the sections at the top when the form is shorter than the viewport.
    column->addStretch(1);

    // The code field shares the text fields' look, in a monospace font.
    _onTheme([this](const AppTheme& theme) {
        // The font starts from body text at 14 px, and only its family then changes. The Monospace
        // style hint lets the font matcher pick a fixed-pitch font when no family named
        // "monospace" exists.
        QFont mono = restyled(theme.bodyText(), 14).font;
        mono.setFamilies({QStringLiteral("monospace")});
        mono.setStyleHint(QFont::Monospace);
        _configCodeController->setFont(mono);
        _configCodeController->setStyleSheet(textFieldStyle(theme));
    });
    _onTheme([scroll, body](const AppTheme& theme) {
        // The scroll area, its viewport and the body can each paint a Window background, so all
        // three get the theme's background colour.
        for (QWidget* widget : {static_cast<QWidget*>(scroll), scroll->viewport(), body}) {
            QPalette palette = widget->palette();
            palette.setColor(QPalette::Window, theme.background());
            widget->setPalette(palette);
        }
        // A slim bar in the theme's colours rather than the platform's light one.
        scroll->verticalScrollBar()->setStyleSheet(theme.formScrollBarStyleSheet());
    });
    // setWidget is called last, once the body's layout is complete.
    scroll->setWidget(body);
    return scroll;
}

QWidget* SettingsScreen::_buildFooter() {
    // Unlike the header, the footer receives a surface fill from its restyler as well as its top
    // line.
    auto* footer = new EdgePanel(Qt::TopEdge);
    footer->setObjectName(QStringLiteral("footer"));
    auto* column = new QVBoxLayout(footer);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);

    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setAccessibleName(cancel->text());
    cancel->setCursor(Qt::PointingHandCursor);
    // restyled takes the weight as an int, so QFont::Medium converts to 500 and is cast back.
    cancel->setFont(restyled(TextStyle{}, 14, QFont::Medium).font);
    connect(cancel, &QPushButton::clicked, this, [this] { _onClose(); });
    // Both buttons have stretch 1, so they split the row equally.
    buttons->addWidget(cancel, 1);

    auto* save = filledButton(QStringLiteral("Save"), QStringLiteral("saveButton"), 16);
    connect(save, &QPushButton::clicked, this, &SettingsScreen::_save);
    buttons->addWidget(save, 1);
    column->addLayout(buttons);

    const MessageRow saveError = messageRow(QStringLiteral("saveError"), 8);
    _saveErrorRow = saveError.row;
    _saveError = saveError.text;
    column->addWidget(_saveErrorRow);

    // Cancel's colours depend on the theme, so it is restyled here. Save keeps the fixed colours
    // filledButton gave it.
    _onTheme([footer, cancel](const AppTheme& theme) {
        footer->setColors(theme.surface(), theme.border());
        cancel->setStyleSheet(
            QStringLiteral("QPushButton { background: transparent; color: %1;"
                           " border: 1px solid %2; border-radius: 20px; padding: 12px 16px; }"
                           " QPushButton:hover, QPushButton:focus { background: %3; }"
                           " QPushButton:pressed { background: %4; }")
                .arg(css(theme.textSecondary()), css(theme.border()),
                     css(blended(theme.surface(), theme.textSecondary(), 0.08)),
                     css(blended(theme.surface(), theme.textSecondary(), 0.12))));
    });
    return footer;
}

TextLabel* SettingsScreen::_buildSectionTitle(const QString& title) {
    auto* label = new TextLabel(title, TextStyle{});
    _onTheme([label](const AppTheme& theme) {
        // The style starts from body text at 13 px and weight 600, and then only its colour is
        // replaced with the secondary text colour.
        TextStyle style = restyled(theme.bodyText(), 13, 600);
        style.color = theme.textSecondary();
        label->setTextStyle(style);
    });
    return label;
}

QWidget* SettingsScreen::_buildTextField(QLineEdit* field, const QString& label,
                                         const QString& hint, bool obscure) {
    auto* row = new QWidget;
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* caption = new TextLabel(label, TextStyle{});
    // With the field as the caption's buddy, a mnemonic in the caption moves focus to the field.
    caption->setBuddy(field);
    column->addWidget(caption);
    field->setAccessibleName(label);
    field->setPlaceholderText(hint);
    if (obscure) {
        // Password echo mode hides the typed characters. The API key field uses it.
        field->setEchoMode(QLineEdit::Password);
    }
    column->addWidget(field);
    _onTheme([caption, field](const AppTheme& theme) {
        caption->setTextStyle(restyled(theme.tertiaryText(), 12));
        field->setFont(restyled(theme.bodyText(), 14).font);
        field->setStyleSheet(textFieldStyle(theme));
    });
    return row;
}

QWidget* SettingsScreen::_buildDropdown(const QString& label, const QString& objectName,
                                        const QList<DropdownItem>& items, const QVariant& current,
                                        std::function<void(const QVariant&)> store) {
    auto* row = new QWidget;
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* caption = new TextLabel(label, TextStyle{});
    column->addWidget(caption);
    auto* dropdown = new Dropdown;
    dropdown->setObjectName(objectName);
    dropdown->setAccessibleName(label);
    caption->setBuddy(dropdown);
    // The arrow drawn in Dropdown::paintEvent is centred on this 48 px height.
    dropdown->setFixedHeight(48);
    dropdown->setFocusPolicy(Qt::StrongFocus);
    for (const DropdownItem& item : items) {
        dropdown->addItem(item.label, item.value);
    }
    // A stored value that is none of the items shows no selection and stays as it is.
    dropdown->setCurrentIndex(dropdown->findData(current));
    // activated fires only on a user's choice, not on the setCurrentIndex above, so the stored
    // member changes only when the user picks an item. `store` is moved into the lambda, which
    // then owns it.
    connect(dropdown, &QComboBox::activated, this,
            [dropdown, store = std::move(store)](int index) { store(dropdown->itemData(index)); });
    column->addWidget(dropdown);
    _onTheme([caption, dropdown](const AppTheme& theme) {
        caption->setTextStyle(restyled(theme.tertiaryText(), 12));
        dropdown->setFont(restyled(theme.bodyText(), 14).font);
        dropdown->setArrowColor(theme.textSecondary());
        // The 32 px right padding matches the drop-down area's width, so the text never runs under
        // the arrow. Selected popup items use an 8% text-colour overlay on the surface.
        dropdown->setStyleSheet(
            QStringLiteral("QComboBox { background: %1; color: %2; border: 1px solid %3;"
                           " border-radius: 8px; padding: 0px 32px 0px 12px; }"
                           " QComboBox:focus { border-color: %4; }"
                           " QComboBox::drop-down { border: none; width: 32px; }"
                           " QComboBox::down-arrow { image: none; }"
                           " QComboBox QAbstractItemView { background: %1; color: %2;"
                           " border: 1px solid %3; selection-background-color: %5;"
                           " selection-color: %2; outline: 0px; }")
                .arg(css(theme.surface()), css(theme.textPrimary()), css(theme.border()),
                     css(theme.accent()),
                     css(blended(theme.surface(), theme.textPrimary(), 0.08))));
    });
    return row;
}

QWidget* SettingsScreen::_buildSwitch() {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    const QString text = QStringLiteral("Auto-popup on incoming call");
    auto* caption = new TextLabel(text, TextStyle{});
    layout->addWidget(caption, 1);
    auto* toggle = new ToggleSwitch;
    toggle->setObjectName(QStringLiteral("autoPopupSwitch"));
    toggle->setAccessibleName(text);
    // setChecked runs before the connect below, so the initial state does not pass through the
    // handler.
    toggle->setChecked(_autoPopup);
    caption->setBuddy(toggle);
    // toggled fires on programmatic changes too, not only on clicks, and each one updates
    // _autoPopup.
    connect(toggle, &QAbstractButton::toggled, this, [this](bool on) { _autoPopup = on; });
    layout->addWidget(toggle);
    _onTheme([caption, toggle](const AppTheme& theme) {
        caption->setTextStyle(restyled(theme.bodyText(), 14));
        toggle->setColors(theme.accent(), theme.textTertiary(), theme.border());
    });
    return row;
}

void SettingsScreen::_applyConfigCode() {
    // The fields go in as typed, without trimming. Only _save trims.
    const ConnectionFields fields{_apiBaseUrlController->text(), _apiKeyController->text(),
                                  _wsUrlController->text(), _extensionController->text()};
    // The outcome holds the four field values to show, a message, and whether the code was
    // applied.
    const QuickSetupOutcome outcome = applyConfigCode(_configCodeController->text(), fields);
    // setText only where the text changes, so that the user's undo history and cursor in
    // an untouched field stay.
    const auto fill = [](QLineEdit* field, const QString& text) {
        if (field->text() != text) {
            field->setText(text);
        }
    };
    fill(_apiBaseUrlController, outcome.fields.apiBaseUrl);
    fill(_apiKeyController, outcome.fields.apiKey);
    fill(_wsUrlController, outcome.fields.threecxWsUrl);
    fill(_extensionController, outcome.fields.myExtension);
    _configStatus->setText(outcome.message);
    // One label serves both outcomes, so its style is set on every apply. Otherwise a success
    // shown after an error would keep the error colour.
    _configStatus->setTextStyle(
        messageStyle(outcome.applied ? AppTheme::messageSuccess() : AppTheme::messageError()));
    // Once shown, the row stays visible for all later applies.
    _configStatusRow->show();
}

void SettingsScreen::_showSaveError(const std::optional<QString>& reason) {
    // With no reason, the text is cleared as well as hidden, so an old message never reappears
    // with the row.
    _saveError->setText(reason ? QStringLiteral("Settings could not be saved: ") + *reason
                               : QString());
    _saveErrorRow->setVisible(reason.has_value());
}

void SettingsScreen::_save() {
    // The old error is cleared before onSave runs, because after a successful onSave the screen
    // may be destroyed and nothing may touch it.
    _showSaveError(std::nullopt);
    // The four text fields are trimmed, and the other values come from the members their controls'
    // handlers update. The config code field is never saved.
    const AppConfig edited = _config.copyWith({
        .threecxWsUrl = trimmedField(_wsUrlController),
        .myExtension = trimmedField(_extensionController),
        .apiBaseUrl = trimmedField(_apiBaseUrlController),
        .apiKey = trimmedField(_apiKeyController),
        .theme = _theme,
        .autoPopup = _autoPopup,
        .popupDurationSeconds = _popupDuration,
        .callAlertMode = _callAlertMode,
    });
    try {
        _onSave(edited);
        // Stored: the owner may now destroy this screen, so nothing below touches it.
    } catch (const std::exception& error) {
        _showSaveError(QString::fromUtf8(error.what()));
    } catch (...) {
        _showSaveError(QStringLiteral("unknown error"));
    }
}
