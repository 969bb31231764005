#include "app/main_screen/screen_views.h"

#include "app/state/app_state.h"
#include "app/theme/app_theme.h"

namespace {

constexpr int kShownOrders = 2;
constexpr int kShownCalls = 3;

bool isHexDigit(QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

template <typename T>
QList<T> firstOf(const QList<T>& list, int count) {
    return list.mid(0, count);
}

}  // namespace

QColor parseHexColor(const QString& text) {
    QString digits = text;
    const qsizetype hash = digits.indexOf(u'#');
    if (hash >= 0) {
        digits.remove(hash, 1);
    }
    if (digits.size() == 6) {
        digits.prepend(QStringLiteral("FF"));
    }
    if (digits.isEmpty() || !std::all_of(digits.begin(), digits.end(), isHexDigit)) {
        return QColor::fromRgba(kDefaultTagColor);
    }
    // Only the lowest 32 bits count: those are the last eight digits.
    return QColor::fromRgba(digits.right(8).toUInt(nullptr, 16));
}

std::optional<QString> initialOf(const QString& name) {
    if (name.isEmpty()) {
        return std::nullopt;
    }
    const qsizetype length = name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1;
    return name.left(length).toUpper();
}

StatusView statusViewOf(ConnectionStatus status, const QString& extension) {
    switch (status) {
        case ConnectionStatus::connected:
            return {AppTheme::green(), QStringLiteral("Connected to #") + extension, false};
        case ConnectionStatus::reconnecting:
            return {AppTheme::amber(), QStringLiteral("Reconnecting..."), true};
        case ConnectionStatus::connecting:
        case ConnectionStatus::disconnected:
            break;
    }
    return {AppTheme::red(), QStringLiteral("Disconnected"), true};
}

HistoryRowView historyRowViewOf(const CallHistoryEntry& entry, const Clock& clock) {
    return {initialOf(entry.customerName().value_or(QString())), entry.displayName(),
            entry.formattedPhone(), entry.timeAgo(clock)};
}

PopupState PopupState::of(const AppState& state) {
    return {state.currentCall(), state.currentContext(), state.isLoading(), state.errorMessage()};
}

PopupView popupViewOf(const PopupState& state) {
    PopupView view;
    const auto& call = state.call;
    const auto& context = state.context;
    const Customer* customer = context && context->customer() ? &*context->customer() : nullptr;

    if (call && call->tagName()) {
        view.tagText = call->tagName()->toUpper();
        view.tagColor = call->tagColor() ? parseHexColor(*call->tagColor())
                                         : QColor::fromRgba(kDefaultTagColor);
    }

    if (state.isLoading) {
        view.content = PopupView::Content::loading;
    } else if (state.errorMessage) {
        view.content = PopupView::Content::error;
        view.errorText = *state.errorMessage;
    }

    view.initial = initialOf(customer ? customer->name() : QString()).value_or(QStringLiteral("U"));
    view.name = context ? context->displayName() : QStringLiteral("Unknown Caller");
    if (customer) {
        view.customerUrl = customer->url();
        view.email = customer->email();
        view.spendSummary = customer->spendSummary();
    }
    view.offerAddName = call && customer == nullptr;
    if (call) {
        view.phoneNumber = call->phoneNumber();
        view.formattedPhone = call->formattedPhone();
    }

    if (context) {
        view.orders = firstOf(context->orders(), kShownOrders);
        view.calls = firstOf(context->calls(), kShownCalls);
        if (!state.isLoading) {
            const CallStats& stats = context->stats();
            view.stats = PopupView::Stats{QString::number(stats.totalCalls()),
                                          stats.lastStaff().value_or(QStringLiteral("-")),
                                          stats.avgSentiment()};
        }
    }
    return view;
}
