/*
 * Tests the add-name dialog over a shown and active 380x640 window. The fixture turns the fade off
 * by setting a static duration to 0, opens the dialog on a child anchor of the window, and appends
 * each (number, name, company) that the dialog's save callback receives to sent. The dialog is
 * held in a QPointer, which becomes null once the dialog is deleted. Tests fill fields found by
 * object name, then check what was sent and whether the dialog is still open.
 */
#include "app/main_screen/add_name_dialog.h"

#include "tests/main_screen/screen_test_helpers.h"
#include "tests/support/qt_printers.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

class AddNameDialogTest : public ::testing::Test {
protected:
    AddNameDialogTest() {
        // The fade duration is static and so shared by every test; the destructor puts 150 back so
        // that code running after this fixture sees that value again.
        AddNameDialog::fadeMilliseconds = 0;
        window.resize(380, 640);
        anchor = new QWidget(&window);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    ~AddNameDialogTest() override { AddNameDialog::fadeMilliseconds = 150; }

    // Events are processed after opening so that the show and the initial focus have taken effect
    // before the test looks at them.
    AddNameDialog* open(const QString& number = "0298765432") {
        dialog = AddNameDialog::open(
            anchor, number, lightTheme(),
            [this](const QString& n, const QString& name, const QString& company) {
                sent.append(QStringList{n, name, company});
            });
        QApplication::processEvents();
        return dialog;
    }

    QLineEdit* field(const char* name) { return child<QLineEdit>(dialog.data(), name); }
    // setText types no keys, so the field is focused first to match where a user's typing would
    // go.
    void type(const char* name, const QString& text) {
        field(name)->setFocus();
        field(name)->setText(text);
    }
    // A dialog that has started closing counts as closed even while it is still visible.
    bool isOpen() { return dialog && dialog->isVisible() && !dialog->isClosing(); }

    QWidget window;
    QWidget* anchor;
    QPointer<AddNameDialog> dialog;
    QList<QStringList> sent;
};

TEST_F(AddNameDialogTest, ABlankNameKeepsItOpenAndSendsNothing) {
    open();
    type("companyField", "Acme");
    // The blanks are empty, spaces only, and BOM, no-break space and tab. Each one is tried with
    // both the Save button and Enter in the name field.
    for (const QString& blank : {QString(), QString("   "), QString("\uFEFF\u00A0\t")}) {
        type("nameField", blank);
        QTest::mouseClick(child(dialog.data(), "saveButton"), Qt::LeftButton);
        QTest::keyClick(field("nameField"), Qt::Key_Return);
        EXPECT_TRUE(isOpen());
        EXPECT_EQ(field("nameField")->text(), blank);  // texts unchanged
    }
    EXPECT_EQ(field("companyField")->text(), "Acme");
    EXPECT_TRUE(sent.isEmpty());
}

TEST_F(AddNameDialogTest, SaveSendsTheTrimmedTextsWithTheNumberAndCloses) {
    open("+61 2 9876 5432");
    // Only the ends are trimmed: the double space inside the name stays, while the BOM and the
    // ideographic space before the company are removed.
    type("nameField", "  Ada  Lovelace\uFEFF ");
    type("companyField", "\u3000Analytical Engines Ltd \t");
    QTest::mouseClick(child(dialog.data(), "saveButton"), Qt::LeftButton);
    EXPECT_EQ(sent,
              (QList<QStringList>{{"+61 2 9876 5432", "Ada  Lovelace", "Analytical Engines Ltd"}}));
    EXPECT_FALSE(isOpen());

    open();
    type("nameField", "Bo");
    QTest::keyClick(field("nameField"), Qt::Key_Return);  // Enter in the name field saves
    // value(1) gives an empty list when there was no second save, so a missing save fails the
    // comparison instead of reading past the end.
    EXPECT_EQ(sent.value(1), (QStringList{"0298765432", "Bo", ""}));  // an empty company
    // The closed dialog is deleted later by a deferred delete; sending those events now lets the
    // QPointer turn null.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());  // and it is gone
}

TEST_F(AddNameDialogTest, EnterInTheCompanyFieldDoesNotSave) {
    open();
    type("nameField", "Ada");
    type("companyField", "Acme");
    QTest::keyClick(field("companyField"), Qt::Key_Return);
    QTest::keyClick(field("companyField"), Qt::Key_Enter);
    EXPECT_TRUE(isOpen());
    EXPECT_TRUE(sent.isEmpty());
}

// Three ways to close the dialog. The barrier is the dialog's own area: the click at 5,5 lands
// outside the card that holds the fields.
TEST_F(AddNameDialogTest, TheBarrierCancelAndEscapeCloseWithoutSending) {
    // clang-format off
    const struct {
        const char* name;
        std::function<void()> close;
    } closers[] = {
        {"barrier", [&] { QTest::mouseClick(dialog.data(), Qt::LeftButton, {}, QPoint(5, 5)); }},
        {"cancel", [&] { QTest::mouseClick(child(dialog.data(), "cancelButton"), Qt::LeftButton); }},
        {"escape", [&] { QTest::keyClick(field("nameField"), Qt::Key_Escape); }},
    };
    // clang-format on
    for (const auto& closer : closers) {
        SCOPED_TRACE(closer.name);
        open();
        type("nameField", "Ada");
        // A click on the card itself is no click on the barrier.
        QTest::mouseClick(child(dialog.data(), "addNameCard"), Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_TRUE(isOpen());
        // If the click on the card closed the dialog, the closer is skipped, since it would act on
        // a closed dialog.
        if (!isOpen()) {
            continue;
        }
        closer.close();
        EXPECT_FALSE(isOpen());
    }
    EXPECT_TRUE(sent.isEmpty());
}

TEST_F(AddNameDialogTest, ReopeningShowsEmptyFieldsWithFocusInTheName) {
    open();
    type("nameField", "Ada");
    type("companyField", "Acme");
    QTest::mouseClick(child(dialog.data(), "cancelButton"), Qt::LeftButton);

    open();
    EXPECT_EQ(field("nameField")->text(), "");
    EXPECT_EQ(field("companyField")->text(), "");
    EXPECT_EQ(QApplication::focusWidget(), field("nameField"));
    // The dialog spans the whole window, which is what lets a click anywhere outside the card
    // reach the barrier.
    EXPECT_EQ(dialog->geometry(), window.rect());  // over the whole window
    EXPECT_EQ(field("nameField")->accessibleName(), "Name *");
    EXPECT_EQ(field("companyField")->accessibleName(), "Company");
    EXPECT_EQ(field("companyField")->placeholderText(), "Acme Inc (optional)");
}

// A line edit outside the dialog, in the window underneath, must never receive the focus in five
// Tab presses, and each new focus widget must be inside the dialog.
TEST_F(AddNameDialogTest, TabStaysInsideTheDialog) {
    auto* below = new QLineEdit(&window);
    below->show();
    open();
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_NE(QApplication::focusWidget(), below);
        EXPECT_TRUE(dialog->isAncestorOf(QApplication::focusWidget()));
    }
}

}  // namespace
