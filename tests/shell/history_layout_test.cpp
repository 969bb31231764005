// The idle view's history list in the real root, at the window's size: its rows span the
// list whatever page or view was shown while they were made.
#include "app/widgets/settings_screen.h"
#include "tests/shell/root_fixture.h"
#include "tests/support/widget_lookup.h"

#include <QAbstractButton>
#include <QApplication>
#include <QScrollArea>
#include <QTest>

namespace {

class HistoryLayout : public RootFixture, public ::testing::WithParamInterface<const char*> {
protected:
    // The root with its standard pages, in mode "window", shown at the size of the
    // program's window.
    void startShown() {
        writeConfig(Json{{"call_alert_mode", "window"}});
        root = std::make_unique<DorvaneApp>(platform());
        root->start();
        ASSERT_TRUE(root->state().isStarted());
        root->resize(380, 640);
        root->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(root.get()));
    }

    void call(const QString& number) {
        appState().simulateIncomingCall(number);
        finishSlides();
        settle();
    }

    void dismiss() {
        appState().dismissPopup();
        settle();
    }

    static void settle() {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }

    // Each row as wide as the list, with its time column at the row's right padding.
    void expectRowsSpanTheList(qsizetype count) {
        const auto* list = root->findChild<QScrollArea*>("historyList");
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(list->isVisible());
        const QWidget* viewport = list->viewport();
        ASSERT_EQ(viewport->width(), 380);
        const QList<QWidget*> rows = list->widget()->findChildren<QWidget*>("historyRow");
        ASSERT_EQ(rows.size(), count);
        for (const QWidget* row : rows) {
            const std::string name = row->accessibleName().toStdString();
            EXPECT_EQ(QRect(row->mapTo(viewport, QPoint(0, 0)), row->size()).left(), 0) << name;
            EXPECT_EQ(row->width(), viewport->width()) << name;
            const auto* time = child(row, "historyTime");
            EXPECT_EQ(time->mapTo(row, QPoint(time->width(), 0)).x(), row->width() - 16) << name;
        }
    }
};

// Remembered from an earlier run: short names leave the rows' natural width well under the
// window's, a long one well over it.
INSTANTIATE_TEST_SUITE_P(
    , HistoryLayout,
    ::testing::Values(
        R"([{"phone_number": "0355555555", "caller_name": "Bo", "timestamp": "2023-11-14T20:00:00.000"}])",
        R"([{"phone_number": "0355555555", "timestamp": "2023-11-14T20:00:00.000",
             "caller_name": "Bartholomew Wolfeschlegelsteinhausen-Bergerdorff of Accounts"}])"));

TEST_P(HistoryLayout, RowsSpanTheListAfterACallThatCameWhileTheSettingsShowed) {
    putFile(directories.supportPath + "/call_history.json", GetParam());
    startShown();
    call("0298765432");
    call("0311111111");
    dismiss();
    expectRowsSpanTheList(3);

    ASSERT_TRUE(tray.choose("Settings..."));
    auto* settings = qobject_cast<SettingsScreen*>(root->currentPage());
    ASSERT_NE(settings, nullptr);
    call("0400000000");
    QTest::mouseClick(child<QAbstractButton>(settings, "cancelButton"), Qt::LeftButton);
    settle();
    dismiss();
    expectRowsSpanTheList(4);

    // Hidden to the tray and shown again.
    root->hide();
    root->show();
    settle();
    expectRowsSpanTheList(4);
}

}  // namespace
