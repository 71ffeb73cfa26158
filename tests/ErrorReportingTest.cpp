#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "ErrorReporting_p.h"

namespace {

// The reporter's own dialog, with no receiver set, on the offscreen platform.
class ErrorDialog : public ::testing::Test {
protected:
    void SetUp() override { ErrorReporting::SetReceiver(nullptr); }
    void TearDown() override {
        // No dialog, shown or hidden, outlives its test.
        for (QMessageBox* box : Dialogs(false)) {
            delete box;
        }
        Settle();
    }

    static void Settle() {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
        }
    }
    static std::vector<QMessageBox*> Dialogs(bool visibleOnly) {
        std::vector<QMessageBox*> boxes;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (box != nullptr && (!visibleOnly || box->isVisible())) {
                boxes.push_back(box);
            }
        }
        return boxes;
    }
    // The one visible dialog's text, after the reported messages have been delivered.
    static std::string OnScreen() {
        Settle();
        const std::vector<QMessageBox*> visible = Dialogs(true);
        if (visible.size() != 1) {
            ADD_FAILURE() << visible.size() << " visible dialogs";
            return {};
        }
        return visible.front()->text().toStdString();
    }
};

// One report, one dialog after the event; a burst of reports still makes one dialog,
// showing the last, and a message already on screen is not shown again.
TEST_F(ErrorDialog, OneDialogAtATime) {
    ErrorReporting::Report("first");
    EXPECT_TRUE(Dialogs(false).empty()) << "shown inside the event";
    EXPECT_EQ(OnScreen(), "first");

    ErrorReporting::Report("second");
    ErrorReporting::Report("third");
    EXPECT_EQ(OnScreen(), "third");
    QMessageBox* const shown = Dialogs(true).front();
    ErrorReporting::Report("third");
    EXPECT_EQ(OnScreen(), "third");
    EXPECT_EQ(Dialogs(true).front(), shown);
    EXPECT_EQ(Dialogs(false).size(), 1u);
}

struct Dismissal {
    std::string name;
    std::function<void(QMessageBox&)> dismiss;
};

void PrintTo(const Dismissal& d, std::ostream* out) {
    *out << d.name;
}

class DismissedDialog : public ErrorDialog, public ::testing::WithParamInterface<Dismissal> {};

// However the last dialog went away, the next report shows one again, the same message
// included, and still only one.
TEST_P(DismissedDialog, NextReportShowsADialogAgain) {
    for (const QString message : {"year 10000", "year 10000", "year 10001"}) {
        SCOPED_TRACE(message.toStdString());
        ErrorReporting::Report(message);
        ErrorReporting::Report(message);
        ASSERT_EQ(OnScreen(), message.toStdString());
        GetParam().dismiss(*Dialogs(true).front());
        EXPECT_TRUE(Dialogs(true).empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, DismissedDialog,
    ::testing::Values(
        // A key event sent to the dialog itself, as xdotool's --window does.
        Dismissal{"ReturnKey", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); }},
        Dismissal{"EscapeKey", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); }},
        Dismissal{"OkButton", [](QMessageBox& box) { box.button(QMessageBox::Ok)->click(); }},
        Dismissal{"Hidden", [](QMessageBox& box) { box.hide(); }},
        Dismissal{"Closed", [](QMessageBox& box) { box.close(); }}),
    [](const ::testing::TestParamInfo<Dismissal>& info) { return info.param.name; });

}  // namespace
