/*
 * A caller card popup and the copyable text field it uses. The constructor builds every part once:
 * header, tag banner, a stack of loading, error and context views, and a holder for the stats bar.
 * `present` then fills them from a `PopupView` and theme at each call. It remembers the last view
 * in `_shown` and the theme's dark flag and accent in `_shownTheme`. From these it decides whether
 * to rebuild the order and call cards and the stats bar, and whether to scroll the details back to
 * the top. `markClosed` forgets the last view, so the next `present` treats everything as new.
 */
#include "app/main_screen/caller_popup.h"

#include "app/main_screen/layout_helpers.h"
#include "app/main_screen/window_header.h"
#include "app/widgets/accessible_name.h"
#include "app/widgets/avatar.h"
#include "app/widgets/material_icon.h"
#include "app/widgets/progress_spinner.h"
#include "app/widgets/rounded_box.h"
#include "app/widgets/sentiment_indicator.h"
#include "app/widgets/tap_area.h"
#include "app/widgets/text_label.h"

#include <QClipboard>
#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Works on a copy; `alpha` runs from 0 to 1.
QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(alpha);
    return color;
}

// A widget that holds `child` with space around it; hiding it hides the space too.
QWidget* padded(QWidget* child, int left, int top, int right, int bottom) {
    // The holder has no parent until a layout adopts it. Left alignment keeps the child at its
    // size hint instead of stretching it.
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(left, top, right, bottom);
    layout->setSpacing(0);
    layout->addWidget(child, 0, Qt::AlignLeft);
    return holder;
}

// Also used only to give a widget a vertical layout that code later reaches through `layout()` and
// casts back to `QVBoxLayout`.
QVBoxLayout* bareColumn(QWidget* parent) {
    auto* column = new QVBoxLayout(parent);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return column;
}

}  // namespace

// ---- Copyable field ---------------------------------------------------------------------------

CopyableField::CopyableField(bool isSmall, QWidget* parent) : QWidget(parent), _isSmall(isSmall) {
    // Text, a 6px gap and the copy button; the trailing stretch keeps both at the left.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    _text = new TextLabel(QString(), TextStyle{}, this);
    _text->setObjectName(QStringLiteral("text"));
    row->addWidget(_text);
    row->addSpacing(6);
    _copy = new TapArea(Qt::gray, 4, this);
    _copy->setObjectName(QStringLiteral("copyButton"));
    _copy->setCursor(Qt::PointingHandCursor);
    setToolTipAndName(_copy, QStringLiteral("Copy"));
    auto* iconBox = new QHBoxLayout(_copy);
    iconBox->setContentsMargins(4, 4, 4, 4);
    // Grey at first; `present` recolours it from the theme.
    _icon = new MaterialIcon(MaterialIcons::contentCopy, isSmall ? 12 : 14, Qt::gray,
                             MaterialIcon::Mirroring::never, _copy);
    iconBox->addWidget(_icon);
    row->addWidget(_copy);
    row->addStretch(1);
    // Copies `_textToCopy`, which may differ from the shown text. The phone field shows the
    // formatted number but copies the raw one.
    connect(_copy, &TapArea::clicked, this,
            [this] { QGuiApplication::clipboard()->setText(_textToCopy); });
}

// Replaces text, copy value and styles together; a small field uses 12px tertiary text.
void CopyableField::present(const QString& text, const QString& textToCopy, const AppTheme& theme) {
    _textToCopy = textToCopy;
    _text->setText(text);
    _text->setTextStyle(_isSmall ? restyled(theme.tertiaryText(), 12) : theme.secondaryText());
    _icon->setColor(theme.textTertiary());
    // Which value the button copies, for a screen reader that reaches the button alone.
    _copy->setAccessibleDescription(text);
}

// ---- Building --------------------------------------------------------------------------------

CallerPopup::CallerPopup(CardBuilders cards, QWidget* parent)
    : QWidget(parent), _cards(std::move(cards)) {
    // Everything is built here once; `present` only fills and shows or hides these parts.
    auto* column = bareColumn(this);

    _header = new WindowHeader(16, _buildTitleGroup(), this);
    _header->setObjectName(QStringLiteral("popupHeader"));
    _header->onDragStarted = callingWhenSet(onDragStarted);
    _header->addButton(QStringLiteral("minimizeButton"), MaterialIcons::remove,
                       QStringLiteral("Minimize"), callingWhenSet(onMinimize));
    _header->addButton(QStringLiteral("dismissButton"), MaterialIcons::close,
                       QStringLiteral("Dismiss"), callingWhenSet(onDismiss));
    column->addWidget(_header);
    column->addWidget(_buildTagBanner());

    auto* content = new QWidget(this);
    // The stack holds the loading, error and context views; `present` selects by widget, not by
    // index.
    _content = new QStackedLayout(content);
    // Parentless until the stack adopts it.
    _loading = new QWidget;
    _loading->setObjectName(QStringLiteral("loadingView"));
    auto* centring = new QVBoxLayout(_loading);
    _spinner = new ProgressSpinner(_loading);
    centring->addWidget(_spinner, 0, Qt::AlignCenter);
    _content->addWidget(_loading);
    _content->addWidget(_buildErrorView());
    _content->addWidget(_buildContextView());
    column->addWidget(content, 1);

    // Holds at most one stats bar, which `_presentStats` swaps out. Added with no stretch, so the
    // content above (stretch 1) takes all spare height.
    _statsHolder = new QVBoxLayout;
    _statsHolder->setContentsMargins(0, 0, 0, 0);
    column->addLayout(_statsHolder);
}

QWidget* CallerPopup::_buildTitleGroup() {
    auto* centre = new QWidget;
    auto* row = new QHBoxLayout(centre);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Stretches on both sides centre the dot and title within the header.
    row->addStretch(1);
    // A corner radius of 4 on an 8×8 box makes it round.
    auto* dot = new RoundedBox(AppTheme::green(), std::nullopt, 4, centre);
    dot->setFixedSize(8, 8);
    // The glow: a shadow of the dot's colour, which a graphics effect may draw beyond the
    // dot without taking room in the row.
    auto* glow = new QGraphicsDropShadowEffect(dot);
    glow->setOffset(0, 0);
    glow->setBlurRadius(6);
    glow->setColor(withAlpha(AppTheme::green(), 0.4));
    dot->setGraphicsEffect(glow);
    row->addWidget(dot);
    row->addSpacing(8);
    _title = new TextLabel(QStringLiteral("Incoming Call"), TextStyle{}, centre);
    _title->setObjectName(QStringLiteral("popupTitle"));
    row->addWidget(_title);
    row->addStretch(1);
    return centre;
}

QWidget* CallerPopup::_buildTagBanner() {
    // Transparent until `present` sets the view's tag colour; hidden when the view has no tag.
    _tagBanner = new RoundedBox(Qt::transparent, std::nullopt, 0, this);
    _tagBanner->setObjectName(QStringLiteral("tagBanner"));
    auto* layout = new QVBoxLayout(_tagBanner);
    layout->setContentsMargins(16, 8, 16, 8);
    QFont font;
    font.setPixelSize(13);
    font.setWeight(QFont::Bold);
    // 1.2px of extra space between letters, in absolute pixels.
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    _tagText = new TextLabel(QString(), TextStyle{font, AppTheme::onColor(), 1.0}, _tagBanner);
    _tagText->setObjectName(QStringLiteral("tagText"));
    _tagText->setAlignment(Qt::AlignCenter);
    layout->addWidget(_tagText);
    return _tagBanner;
}

QWidget* CallerPopup::_buildErrorView() {
    _error = new QWidget;
    _error->setObjectName(QStringLiteral("errorView"));
    auto* column = new QVBoxLayout(_error);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(0);
    // The stretches above and below centre the error content vertically.
    column->addStretch(1);
    _errorIcon = new MaterialIcon(MaterialIcons::errorOutline, 40, AppTheme::red(),
                                  MaterialIcon::Mirroring::never, _error);
    column->addWidget(_errorIcon, 0, Qt::AlignHCenter);
    column->addSpacing(12);
    _errorTitle = new TextLabel(QStringLiteral("Unable to load context"), TextStyle{}, _error);
    column->addWidget(_errorTitle, 0, Qt::AlignHCenter);
    column->addSpacing(4);
    _errorText = new TextLabel(QString(), TextStyle{}, _error);
    _errorText->setObjectName(QStringLiteral("errorText"));
    _errorText->setMaxLines(0);
    _errorText->setAlignment(Qt::AlignHCenter);
    column->addWidget(_errorText);
    column->addSpacing(16);
    _retry = new QPushButton(QStringLiteral("Retry"), _error);
    _retry->setObjectName(QStringLiteral("retryButton"));
    _retry->setFlat(true);
    _retry->setCursor(Qt::PointingHandCursor);
    connect(_retry, &QPushButton::clicked, this, callingWhenSet(onRetry));
    column->addWidget(_retry, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return _error;
}

QWidget* CallerPopup::_buildContextView() {
    QVBoxLayout* column = nullptr;
    // The helper returns the scroll area and hands back its page's column through `column`.
    _context = verticalScrollArea(16, 16, &column);
    _context->setObjectName(QStringLiteral("contextView"));
    QWidget* page = _context->widget();
    column->addWidget(_buildCustomerBlock());
    column->addSpacing(24);
    // The order and call containers start empty; `_presentSections` refills them through their
    // layouts.
    _orders = new QWidget(page);
    _orders->setObjectName(QStringLiteral("ordersSection"));
    bareColumn(_orders);
    column->addWidget(_orders);
    _calls = new QWidget(page);
    _calls->setObjectName(QStringLiteral("callsSection"));
    bareColumn(_calls);
    column->addWidget(_calls);
    // The trailing stretch keeps short content at the top of the page.
    column->addStretch(1);
    return _context;
}

QWidget* CallerPopup::_buildCustomerBlock() {
    _customerBlock = new TapArea(Qt::gray, 12);
    _customerBlock->setObjectName(QStringLiteral("customerBlock"));
    // Opens a page only when the last view gave a URL and a handler is set; otherwise a click does
    // nothing.
    connect(_customerBlock, &TapArea::clicked, this, [this] {
        if (_customerUrl && onOpenUrl)
            onOpenUrl(*_customerUrl);
    });
    auto* row = new QHBoxLayout(_customerBlock);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(0);
    _avatar = new Avatar(52, 12, _customerBlock);
    _avatar->setObjectName(QStringLiteral("customerAvatar"));
    row->addWidget(_avatar, 0, Qt::AlignTop);
    row->addSpacing(14);

    auto* details = new QVBoxLayout;
    details->setSpacing(0);
    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(0);
    _name = new TextLabel(QString(), TextStyle{}, _customerBlock);
    _name->setObjectName(QStringLiteral("customerName"));
    nameRow->addWidget(_name, 1);
    _linkIcon = new MaterialIcon(MaterialIcons::openInNew, 14, Qt::gray,
                                 MaterialIcon::Mirroring::inRightToLeft, _customerBlock);
    _linkIcon->setObjectName(QStringLiteral("customerLinkIcon"));
    nameRow->addSpacing(6);
    nameRow->addWidget(_linkIcon);
    details->addLayout(nameRow);

    // Parentless until `padded` puts it in its holder.
    _addName = new QToolButton;
    _addName->setObjectName(QStringLiteral("addNameButton"));
    _addName->setText(QStringLiteral("Add Name"));
    _addName->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    _addName->setAutoRaise(true);
    _addName->setFixedHeight(28);
    _addName->setIconSize(QSize(14, 14));
    _addName->setCursor(Qt::PointingHandCursor);
    // Sends the number stored by the last `present`, not one captured here, along with the button
    // itself.
    connect(_addName, &QToolButton::clicked, this, [this] {
        if (onAddName)
            onAddName(_phoneNumber, _addName);
    });
    // Wrapped so that hiding `_addNameRow` also hides the 4px gap above it.
    _addNameRow = padded(_addName, 0, 4, 0, 0);
    details->addWidget(_addNameRow);
    details->addSpacing(4);
    _phone = new CopyableField;
    _phone->setObjectName(QStringLiteral("phoneField"));
    details->addWidget(_phone);
    // The email field is the small variant; the phone field above is not.
    _email = new CopyableField(true);
    _email->setObjectName(QStringLiteral("emailField"));
    _emailRow = padded(_email, 0, 2, 0, 0);
    details->addWidget(_emailRow);
    _spendChip = new RoundedBox(Qt::transparent, std::nullopt, 6);
    _spendChip->setObjectName(QStringLiteral("spendChip"));
    auto* chipLayout = new QHBoxLayout(_spendChip);
    chipLayout->setContentsMargins(8, 4, 8, 4);
    _spendText = new TextLabel(QString(), TextStyle{}, _spendChip);
    chipLayout->addWidget(_spendText);
    _spendRow = padded(_spendChip, 0, 6, 0, 0);
    details->addWidget(_spendRow);
    row->addLayout(details, 1);
    return _customerBlock;
}

// Built again on each section rebuild; the old header goes with the cleared layout.
QWidget* CallerPopup::_buildSectionHeader(const QString& title, char32_t icon,
                                          const AppTheme& theme) {
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 4);
    row->setSpacing(0);
    row->addWidget(
        new MaterialIcon(icon, 16, theme.textSecondary(), MaterialIcon::Mirroring::never, header));
    row->addSpacing(8);
    row->addWidget(new TextLabel(title, restyled(theme.bodyText(), 13, 600), header));
    row->addStretch(1);
    return header;
}

// Icon and value share a centred row above a smaller label. The accessible name joins both, for
// example "Calls: 12".
QWidget* CallerPopup::_buildStatItem(char32_t icon, const QString& value, const QString& label,
                                     const AppTheme& theme) {
    auto* item = new QWidget;
    auto* column = bareColumn(item);
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    row->addWidget(
        new MaterialIcon(icon, 12, theme.textTertiary(), MaterialIcon::Mirroring::never, item));
    row->addSpacing(4);
    auto* valueText = new TextLabel(value, restyled(theme.bodyText(), 13, 600), item);
    valueText->setObjectName(QStringLiteral("statValue"));
    row->addWidget(valueText);
    column->addLayout(row);
    column->setAlignment(row, Qt::AlignHCenter);
    auto* labelText = new TextLabel(label, restyled(theme.tertiaryText(), 10), item);
    labelText->setObjectName(QStringLiteral("statLabel"));
    column->addWidget(labelText, 0, Qt::AlignHCenter);
    item->setAccessibleName(label + QStringLiteral(": ") + value);
    return item;
}

// A 1px border line on top, then the stats row with 16px side and 14px vertical margins.
QWidget* CallerPopup::_buildStatsBar(const PopupView::Stats& stats, const AppTheme& theme) {
    auto* bar = new RoundedBox(theme.surface(), std::nullopt, 0, this);
    bar->setObjectName(QStringLiteral("statsBar"));
    auto* column = bareColumn(bar);
    auto* topLine = new RoundedBox(theme.border(), std::nullopt, 0, bar);
    topLine->setFixedHeight(1);
    column->addWidget(topLine);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(0);
    column->addLayout(row);
    const auto divider = [&] {
        auto* line = new RoundedBox(theme.border(), std::nullopt, 0, bar);
        line->setFixedSize(1, 28);
        return line;
    };
    // Equal space around each of the five items.
    row->addStretch(1);
    auto* calls = _buildStatItem(MaterialIcons::phoneOutlined, stats.totalCalls,
                                 QStringLiteral("Calls"), theme);
    calls->setObjectName(QStringLiteral("callsStat"));
    row->addWidget(calls);
    row->addStretch(2);
    row->addWidget(divider());
    row->addStretch(2);
    auto* agent = _buildStatItem(MaterialIcons::personOutline, stats.lastStaff,
                                 QStringLiteral("Last Agent"), theme);
    agent->setObjectName(QStringLiteral("agentStat"));
    row->addWidget(agent);
    row->addStretch(2);
    row->addWidget(divider());
    row->addStretch(2);
    auto* sentiment = new QWidget(bar);
    sentiment->setObjectName(QStringLiteral("sentimentStat"));
    auto* sentimentColumn = bareColumn(sentiment);
    sentimentColumn->addWidget(new SentimentIndicator(stats.avgSentiment, false, true, sentiment),
                               0, Qt::AlignHCenter);
    sentimentColumn->addSpacing(2);
    sentimentColumn->addWidget(
        new TextLabel(QStringLiteral("Sentiment"), restyled(theme.tertiaryText(), 10), sentiment),
        0, Qt::AlignHCenter);
    row->addWidget(sentiment);
    row->addStretch(1);
    return bar;
}

// ---- Presenting ------------------------------------------------------------------------------

void CallerPopup::markClosed() {
    // Forgetting the shown view makes the next `present` rebuild sections and stats and scroll to
    // the top, even for identical data.
    _shown.reset();
}

void CallerPopup::present(const PopupView& view, const AppTheme& theme) {
    // Only the dark flag and the accent count as a theme change; other differences between themes
    // go unnoticed here.
    const std::pair<bool, QColor> themeKey{theme.isDark(), theme.accent()};
    const bool themeChanged = _shownTheme != themeKey;
    if (themeChanged) {
        _applyTheme(theme);
    }
    // Header and title are cheap to restyle, so they follow the theme at every call.
    _header->applyTheme(theme);
    _title->setTextStyle(restyled(theme.bodyText(), 15, 600));

    _tagBanner->setVisible(view.tagText.has_value());
    // Cleared when there is no tag, so a hidden banner keeps no stale text.
    _tagText->setText(view.tagText.value_or(QString()));
    _tagBanner->setFill(view.tagColor);

    _spinner->setColor(theme.accent());
    _errorTitle->setTextStyle(theme.bodyText());
    _errorText->setTextStyle(theme.tertiaryText());
    _errorText->setText(view.errorText);
    QPalette retryPalette = _retry->palette();
    retryPalette.setColor(QPalette::ButtonText, theme.accent());
    _retry->setPalette(retryPalette);
    // The view's content kind picks which of the three stacked views is visible.
    switch (view.content) {
        case PopupView::Content::loading:
            _content->setCurrentWidget(_loading);
            break;
        case PopupView::Content::error:
            _content->setCurrentWidget(_error);
            break;
        case PopupView::Content::context:
            _content->setCurrentWidget(_context);
            break;
    }

    // Customer details are always refilled; only sections and stats are compared.
    _presentCustomer(view, theme);
    // Rebuilding creates new card widgets, so it happens only when orders or calls differ, the
    // theme changed, or nothing was shown before.
    if (themeChanged || !_shown || _shown->orders != view.orders || _shown->calls != view.calls) {
        _presentSections(view, theme);
    }
    if (themeChanged || !_shown || _shown->stats != view.stats) {
        _presentStats(view, theme);
    }
    // A caller's details come into view from their top: after loading, after an error and
    // when the popup opens again. Other notifications keep the place the user scrolled to.
    const bool contextComesIntoView = !_shown || (_shown->content != PopupView::Content::context &&
                                                  view.content == PopupView::Content::context);
    // Setting 0 jumps to the top; `_presentSections` restores the old position, so the reset must
    // come after it.
    if (contextComesIntoView) {
        _context->verticalScrollBar()->setValue(0);
    }
    // Stored last, so every comparison above saw the previous view.
    _shown = view;
    _shownTheme = themeKey;
}

void CallerPopup::_applyTheme(const AppTheme& theme) {
    // A style sheet restyles the button and all it holds: set once per appearance, not at
    // every notification.
    _addName->setIcon(materialIcon(MaterialIcons::personAdd, 14, theme.accent()));
    _addName->setStyleSheet(
        QStringLiteral("QToolButton { color: %1; padding: 0 8px; border: none; }")
            .arg(theme.accent().name(QColor::HexArgb)));
}

// Keeps the URL and number for the click handlers built once in `_buildCustomerBlock`. The block
// acts as a link only when a URL is present.
void CallerPopup::_presentCustomer(const PopupView& view, const AppTheme& theme) {
    _customerUrl = view.customerUrl;
    _phoneNumber = view.phoneNumber;
    const bool opensPage = view.customerUrl.has_value();
    _customerBlock->setCursor(opensPage ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // With no page to open, the ink is transparent and the block takes no focus, so it gives no
    // feedback and cannot be tabbed to.
    _customerBlock->setInkColor(opensPage ? theme.textPrimary() : QColor(Qt::transparent));
    _customerBlock->setFocusPolicy(opensPage ? Qt::StrongFocus : Qt::NoFocus);
    _customerBlock->setAccessibleName(opensPage ? view.name + QStringLiteral(", open customer page")
                                                : view.name);

    _avatar->showInitial(view.initial, theme.avatar(), restyled(theme.bodyText(), 22, 600).font,
                         AppTheme::onColor());
    _name->setText(view.name);
    _name->setTextStyle(theme.heroText());
    _linkIcon->setVisible(opensPage);
    _linkIcon->setColor(theme.textTertiary());

    _addNameRow->setVisible(view.offerAddName);
    QFont addNameFont = _addName->font();
    addNameFont.setPixelSize(12);
    _addName->setFont(addNameFont);

    // Shows the formatted number and copies the raw one.
    _phone->present(view.formattedPhone, view.phoneNumber, theme);
    _emailRow->setVisible(view.email.has_value());
    // Filled with an empty string when there is no email; the row is hidden then anyway.
    _email->present(view.email.value_or(QString()), view.email.value_or(QString()), theme);
    _spendRow->setVisible(view.spendSummary.has_value());
    _spendText->setText(view.spendSummary.value_or(QString()));
    _spendText->setTextStyle({restyled(theme.bodyText(), 12, 600).font, theme.accent(), 1.4});
    // The chip fill is the accent at 10% alpha behind accent-coloured text.
    _spendChip->setFill(withAlpha(theme.accent(), 0.1));
}

void CallerPopup::_presentSections(const PopupView& view, const AppTheme& theme) {
    // The scroll position is saved first because clearing and refilling the page changes its
    // height.
    const int scrolled = _context->verticalScrollBar()->value();
    // Updates stay off while cards are removed and added, so no half-built page is painted.
    _context->setUpdatesEnabled(false);
    clearLayout(_orders->layout());
    _orders->setVisible(!view.orders.isEmpty());
    if (!view.orders.isEmpty()) {
        _orders->layout()->addWidget(_buildSectionHeader(
            QStringLiteral("Recent Orders"), MaterialIcons::shoppingBagOutlined, theme));
        // The cast holds because `bareColumn` gave this container a `QVBoxLayout`.
        static_cast<QVBoxLayout*>(_orders->layout())->addSpacing(12);
        for (const Order& order : view.orders) {
            _orders->layout()->addWidget(_cards.order(order, theme));
        }
        // 20px separate the orders from the calls below; the calls section ends with no trailing
        // gap.
        static_cast<QVBoxLayout*>(_orders->layout())->addSpacing(20);
    }
    clearLayout(_calls->layout());
    _calls->setVisible(!view.calls.isEmpty());
    if (!view.calls.isEmpty()) {
        _calls->layout()->addWidget(
            _buildSectionHeader(QStringLiteral("Call History"), MaterialIcons::history, theme));
        static_cast<QVBoxLayout*>(_calls->layout())->addSpacing(12);
        for (const CallSummary& call : view.calls) {
            _calls->layout()->addWidget(_cards.call(call, theme));
        }
    }
    // The page is resized to its new cards before the old position is restored. The scroll bar
    // clamps a position past its new maximum.
    _context->widget()->adjustSize();
    _context->verticalScrollBar()->setValue(scrolled);
    _context->setUpdatesEnabled(true);
}

void CallerPopup::_presentStats(const PopupView& view, const AppTheme& theme) {
    // The old bar goes to `discardLater` and the pointer is cleared. With no stats in the view,
    // the holder stays empty.
    discardLater(_stats);
    _stats = nullptr;
    if (view.stats) {
        _stats = _buildStatsBar(*view.stats, theme);
        _statsHolder->addWidget(_stats);
    }
}
