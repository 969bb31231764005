#include "app/theme/app_theme.h"

#include <utility>

namespace {

// A font that sets only size and weight: QFont() with no families set resolves to the
// toolkit's default font.
QFont sizedFont(int pixelSize, int weight) {
    QFont font;
    font.setPixelSize(pixelSize);
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}

QString scrollBarStyleSheet(int width, int edgeMargin, const QColor& handle,
                            int minimumHandleLength) {
    return QStringLiteral(
               "QScrollBar:vertical { background: transparent; width: %1px;"
               " margin: 2px %2px 2px 0px; }"
               " QScrollBar::handle:vertical { background: %3; border-radius: 3px;"
               " min-height: %4px; }"
               " QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical"
               " { height: 0px; }"
               " QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical"
               " { background: transparent; }")
        .arg(QString::number(width), QString::number(edgeMargin), handle.name(QColor::HexArgb),
             QString::number(minimumHandleLength));
}

}  // namespace

AppTheme::AppTheme(bool isDark, QColor accent) : _isDark(isDark), _accent(std::move(accent)) {}

QColor AppTheme::_pick(QRgb dark, QRgb light) const {
    return QColor::fromRgba(_isDark ? dark : light);
}

QColor AppTheme::background() const {
    return _pick(0xFF0F0F12, 0xFFFAFAFC);
}
QColor AppTheme::surface() const {
    return _pick(0xFF1A1A1F, 0xFFFFFFFF);
}
QColor AppTheme::border() const {
    return _pick(0xFF2D2D35, 0xFFE5E7EB);
}
QColor AppTheme::textPrimary() const {
    return _pick(0xFFF9FAFB, 0xFF111827);
}
QColor AppTheme::textSecondary() const {
    return _pick(0xFFB0B3B8, 0xFF4B5563);
}
QColor AppTheme::textTertiary() const {
    return _pick(0xFF6B7280, 0xFF9CA3AF);
}
QColor AppTheme::avatar() const {
    return _pick(0xFF3B82F6, 0xFF6366F1);
}

QColor AppTheme::widgetText() const {
    return _pick(0xFFE6E1E5, 0xFF1C1B1F);
}
QColor AppTheme::widgetBase() const {
    return _pick(0xFF1C1B1F, 0xFFFFFFFF);
}

QColor AppTheme::green() {
    return QColor::fromRgba(0xFF22C55E);
}
QColor AppTheme::amber() {
    return QColor::fromRgba(0xFFF59E0B);
}
QColor AppTheme::red() {
    return QColor::fromRgba(0xFFEF4444);
}
QColor AppTheme::neutral() {
    // Equal to the dark tertiary text, but a colour of its own.
    return QColor::fromRgba(0xFF6B7280);
}
QColor AppTheme::standardAccent() {
    return QColor::fromRgba(0xFF00B8D4);
}
QColor AppTheme::onColor() {
    return QColor::fromRgba(0xFFFFFFFF);
}
QColor AppTheme::overlayGrey(int alpha) {
    return QColor(128, 128, 128, alpha);
}
QColor AppTheme::scrim() {
    return QColor::fromRgba(0x8A000000);
}
QColor AppTheme::messageError() {
    return QColor::fromRgba(0xFFEF5350);
}
QColor AppTheme::messageSuccess() {
    return QColor::fromRgba(0xFF66BB6A);
}

QString AppTheme::listScrollBarStyleSheet() {
    // The handle 45 % opaque.
    return scrollBarStyleSheet(6, 0, overlayGrey(114), 24);
}
QString AppTheme::formScrollBarStyleSheet() const {
    return scrollBarStyleSheet(8, 2, textTertiary(), 32);
}

QStringList AppTheme::monoFamilies() {
    return {QStringLiteral("SF Mono"), QStringLiteral("Consolas"), QStringLiteral("Monaco"),
            QStringLiteral("monospace")};
}

TextStyle AppTheme::heroText() const {
    return {sizedFont(22, 600), textPrimary(), 1.3};
}
TextStyle AppTheme::bodyText() const {
    return {sizedFont(15, 400), textPrimary(), 1.4};
}
TextStyle AppTheme::secondaryText() const {
    return {sizedFont(13, 400), textSecondary(), 1.4};
}
TextStyle AppTheme::tertiaryText() const {
    return {sizedFont(13, 400), textTertiary(), 1.4};
}
TextStyle AppTheme::monoText() const {
    QFont font = sizedFont(13, 500);
    font.setFamilies(monoFamilies());
    // Where none of the families is installed, the hint still picks a fixed-pitch font.
    font.setStyleHint(QFont::Monospace);
    return {font, textSecondary(), 1.4};
}
