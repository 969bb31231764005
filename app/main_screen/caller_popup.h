#pragma once

#include "app/main_screen/screen_views.h"
#include "app/theme/app_theme.h"

#include <QWidget>

#include <functional>
#include <optional>

class Avatar;
class MaterialIcon;
class ProgressSpinner;
class QPushButton;
class QScrollArea;
class QStackedLayout;
class QToolButton;
class QVBoxLayout;
class RoundedBox;
class TapArea;
class TextLabel;
class WindowHeader;

// A text with a button that puts another text (the raw value behind the shown one) on the
// clipboard. Only the button reacts to clicks.
class CopyableField : public QWidget {
    Q_OBJECT
public:
    // The small form is fainter, with a smaller text and icon.
    explicit CopyableField(bool isSmall = false, QWidget* parent = nullptr);

    void present(const QString& text, const QString& textToCopy, const AppTheme& theme);
    const QString& textToCopy() const { return _textToCopy; }

private:
    TextLabel* _text;
    TapArea* _copy;
    MaterialIcon* _icon;
    bool _isSmall;
    QString _textToCopy;
};

// The caller popup: header, tag banner, then the loading, error or context view, and the
// statistics bar. Built once; present() shows one notification's values in place and
// rebuilds only the cards and the statistics when they changed.
class CallerPopup : public QWidget {
    Q_OBJECT
public:
    // How the order and call cards are made.
    struct CardBuilders {
        std::function<QWidget*(const Order&, const AppTheme&)> order;
        std::function<QWidget*(const CallSummary&, const AppTheme&)> call;
    };

    explicit CallerPopup(CardBuilders cards, QWidget* parent = nullptr);

    void present(const PopupView& view, const AppTheme& theme);
    // The popup is no longer shown: the next present() opens it afresh.
    void markClosed();

    std::function<void()> onMinimize;
    std::function<void()> onDismiss;
    std::function<void()> onRetry;
    std::function<void()> onDragStarted;
    std::function<void(const QString& url)> onOpenUrl;
    // "Add Name": the number of the call shown, and the button (where the dialog opens).
    std::function<void(const QString& phoneNumber, QWidget* from)> onAddName;

    static QWidget* _buildSectionHeader(const QString& title, char32_t icon, const AppTheme& theme);
    static QWidget* _buildStatItem(char32_t icon, const QString& value, const QString& label,
                                   const AppTheme& theme);

private:
    QWidget* _buildTitleGroup();
    QWidget* _buildTagBanner();
    QWidget* _buildErrorView();
    QWidget* _buildContextView();
    QWidget* _buildCustomerBlock();
    QWidget* _buildStatsBar(const PopupView::Stats& stats, const AppTheme& theme);
    // What follows the appearance alone, applied when it changes.
    void _applyTheme(const AppTheme& theme);
    void _presentCustomer(const PopupView& view, const AppTheme& theme);
    void _presentSections(const PopupView& view, const AppTheme& theme);
    void _presentStats(const PopupView& view, const AppTheme& theme);

    CardBuilders _cards;
    std::optional<PopupView> _shown;
    std::optional<std::pair<bool, QColor>> _shownTheme;

    WindowHeader* _header = nullptr;
    TextLabel* _title = nullptr;
    RoundedBox* _tagBanner = nullptr;
    TextLabel* _tagText = nullptr;

    QStackedLayout* _content = nullptr;
    QWidget* _loading = nullptr;
    ProgressSpinner* _spinner = nullptr;
    QWidget* _error = nullptr;
    MaterialIcon* _errorIcon = nullptr;
    TextLabel* _errorTitle = nullptr;
    TextLabel* _errorText = nullptr;
    QPushButton* _retry = nullptr;
    QScrollArea* _context = nullptr;

    TapArea* _customerBlock = nullptr;
    Avatar* _avatar = nullptr;
    TextLabel* _name = nullptr;
    MaterialIcon* _linkIcon = nullptr;
    QWidget* _addNameRow = nullptr;
    QToolButton* _addName = nullptr;
    CopyableField* _phone = nullptr;
    QWidget* _emailRow = nullptr;
    CopyableField* _email = nullptr;
    QWidget* _spendRow = nullptr;
    RoundedBox* _spendChip = nullptr;
    TextLabel* _spendText = nullptr;
    std::optional<QString> _customerUrl;
    QString _phoneNumber;

    QWidget* _orders = nullptr;
    QWidget* _calls = nullptr;
    QVBoxLayout* _statsHolder = nullptr;
    QWidget* _stats = nullptr;
};
