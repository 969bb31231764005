/*
 * Maps an order status to a pair of chip colours through a fixed table and builds a rounded chip
 * that shows the status text in them. statusColors lower-cases the status and compares it with
 * both spellings in each row, falling back to the default pair. The badge calls it twice, once for
 * the box's background and once for its stored colours, so both come from the same lookup.
 */
#include "app/widgets/status_badge.h"

#include "app/widgets/text_label.h"

#include <QHBoxLayout>

#include <array>

namespace {

// Each row accepts two spellings of one state and gives its text and background as ARGB values for
// QColor::fromRgba.
struct StatusRow {
    const char* first;
    const char* second;
    QRgb text;
    QRgb background;
};

constexpr std::array kStatusRows{
    StatusRow{"complete", "completed", 0xFF166534, 0xFFDCFCE7},
    StatusRow{"shipped", "delivered", 0xFF1E40AF, 0xFFDBEAFE},
    StatusRow{"processing", "pending", 0xFF92400E, 0xFFFEF3C7},
    StatusRow{"cancelled", "canceled", 0xFFDC2626, 0xFFFEE2E2},
};
constexpr QRgb kOtherText = 0xFF4B5563;
constexpr QRgb kOtherBackground = 0xFFF3F4F6;

}  // namespace

StatusColors statusColors(const QString& status) {
    const QString key = status.toLower();
    for (const StatusRow& row : kStatusRows) {
        // Matching is exact after lower-casing: "Complete" finds the first row, but " complete"
        // with a leading space matches nothing and gets the default pair.
        if (key == QLatin1String(row.first) || key == QLatin1String(row.second)) {
            return {QColor::fromRgba(row.text), QColor::fromRgba(row.background)};
        }
    }
    return {QColor::fromRgba(kOtherText), QColor::fromRgba(kOtherBackground)};
}

StatusBadge::StatusBadge(const QString& status, QWidget* parent)
    : RoundedBox(statusColors(status).background, std::nullopt, 6, parent),
      _status(status),
      _colors(statusColors(status)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    // The label gets a default font set to 11 px at weight 600, in the badge's text colour.
    auto* text = new TextLabel(status, restyled({QFont(), _colors.text, 0}, 11, 600));
    text->setObjectName(QStringLiteral("statusText"));
    row->addWidget(text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}
