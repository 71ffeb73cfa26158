// Checks what a programmer gets from the installed package: a form saved by Qt Designer
// gives its calendar the saved values, and the installed Designer plugin loads as
// Designer loads it and makes calendars that paint.
//
//     package-check PATH/TO/libyearcal-designer.so
#include <yearcal/YearCal.h>
#include <QApplication>
#include <QMessageBox>
#include <QPluginLoader>
#include <QStringList>
#include <QtDesigner/QDesignerFormEditorInterface>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>
#include <cstdio>
#include <memory>

#include "ui_SavedCalendar.h"

namespace {

// Each Check call adds to one of these two counts; main prints both and exits with 1 when any
// check failed.
int failures = 0;
int passes = 0;

// A failure is reported and counted but does not stop the run, so one run lists every failing
// check.
void Check(bool ok, const char* what) {
    if (ok) {
        ++passes;
    } else {
        ++failures;
        std::fprintf(stderr, "FAILED: %s\n", what);
    }
}

// Month titles are drawn in navy.
bool ShowsMonthTitles(const QImage& picture) {
    // The scan stops at the first pixel that is exactly pure navy; antialiased edge pixels of
    // another shade do not count, and an empty picture gives false.
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (picture.pixelColor(x, y) == QColor(0, 0, 128)) {
                return true;
            }
        }
    }
    return false;
}

// setupUi from the form's generated class builds the calendar and sets the properties the form
// saved; each is then compared with the value saved.
void CheckSavedForm() {
    QWidget form;
    Ui::SavedCalendar ui;
    ui.setupUi(&form);
    // The calendar is a child of form, so the reference stays valid only while form lives.
    TVkYearCal& calendar = *ui.yearCal;
    Check(calendar.Color() == clSilver, "saved Color");
    Check(calendar.DisplayYear(), "saved DisplayYear");
    Check(calendar.SundayColor() == clGreen, "saved SundayColor");
    Check(calendar.NumColumns() == 3, "saved NumColumns");
    Check(calendar.Year() == 2024, "saved Year");
    Check(calendar.HorzDayGap() == 5, "saved HorzDayGap");
    Check(!calendar.Lines(), "saved Lines");
    Check(calendar.Font()->Name() == QStringLiteral("Liberation Sans"), "saved font name");
    Check(calendar.Font()->Height() == -15, "saved font height");
    Check(calendar.Font()->Style() == fsBold, "saved font style");
    // MonthColor was not saved, so its value comes from the calendar's constructor.
    Check(calendar.MonthColor() == clNavy, "unsaved MonthColor keeps its default");

    // In its layout the calendar gets exactly the size it gives itself.
    form.show();
    // Several rounds let events posted while earlier ones are handled, such as the layout's resize
    // and then the paint, be delivered before size and picture are read.
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
    }
    Check(ShowsMonthTitles(calendar.grab().toImage()), "the saved calendar paints");
    Check(calendar.size() == calendar.sizeHint(), "the layout gives the calendar its size");
    // Width() is the calendar's own accessor, checked apart from the widget's size so that both
    // agree with the size hint.
    Check(calendar.Width() == calendar.sizeHint().width(), "the calendar sized itself");
}

// Filled only while KeepWarnings is installed in CheckErrorsInDesigner, and never cleared.
QStringList warnings;

// Keeps warnings only; other message types are dropped here and not handed to the previous
// handler.
void KeepWarnings(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtWarningMsg) {
        warnings << message;
    }
}

// Only a visible top-level QMessageBox counts; a hidden one is ignored.
bool AnyMessageBox() {
    for (const QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<const QMessageBox*>(widget) != nullptr && widget->isVisible()) {
            return true;
        }
    }
    return false;
}

// Initialised by Designer, the plugin sends a calendar's errors (here a Year it cannot
// draw) to Designer's warnings instead of an application-modal dialog.
void CheckErrorsInDesigner(QDesignerCustomWidgetInterface& plugin, QWidget& window) {
    // A form editor core made on the stack is enough for initialize, after which the plugin treats
    // its calendars as made inside Designer.
    QDesignerFormEditorInterface core;
    plugin.initialize(&core);
    Check(plugin.isInitialized(), "the plugin is initialised");
    // Installed before the calendar is made, so that warnings from createWidget, SetYear and the
    // paints are all kept; the previous handler is restored before the checks.
    const QtMessageHandler previous = qInstallMessageHandler(KeepWarnings);
    // The calendar is a child of window, which owns and deletes it.
    auto* calendar = qobject_cast<TVkYearCal*>(plugin.createWidget(&window));
    calendar->show();
    // SetYear takes the year; the error arises only when the calendar paints, which the event
    // rounds below cause.
    calendar->SetYear(10000);
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
    }
    qInstallMessageHandler(previous);
    Check(!AnyMessageBox(), "no error dialog in Designer");
    // The calendar's error text must arrive exactly, with Designer's prefix and the class name
    // before it.
    Check(warnings.contains(QStringLiteral(
              "Designer: TVkYearCal: Argumento inválido para decodificação de data")),
          "the error is one of Designer's warnings");
    // Prints what was kept, to show where the error went when a check above failed.
    if (AnyMessageBox() || warnings.isEmpty()) {
        std::fprintf(stderr, "warnings: %s\n", qPrintable(warnings.join(QLatin1String(" | "))));
    }
}

void CheckDesignerPlugin(const QString& path) {
    QPluginLoader loader(path);
    // instance() gives the plugin's root object; the cast fails when the file is not a Designer
    // custom widget plugin.
    auto* plugin = qobject_cast<QDesignerCustomWidgetInterface*>(loader.instance());
    Check(plugin != nullptr, "the Designer plugin loads");
    if (plugin == nullptr) {
        // The loader's reason says why the file did not load or did not give a plugin.
        std::fprintf(stderr, "%s\n", qPrintable(loader.errorString()));
        return;
    }
    Check(plugin->name() == QStringLiteral("TVkYearCal"), "plugin name");
    Check(plugin->group() == QStringLiteral("Year Calendar"), "plugin group");
    Check(plugin->includeFile() == QStringLiteral("yearcal/YearCal.h"), "plugin include file");
    Check(!plugin->toolTip().isEmpty(), "plugin tooltip");
    Check(!plugin->icon().isNull(), "plugin icon");
    Check(!plugin->isContainer(), "not a container");
    const QString xml = plugin->domXml();
    Check(xml.contains(QStringLiteral("<widget class=\"TVkYearCal\"")), "domXml names the class");
    Check(xml.contains(QStringLiteral("<header>yearcal/YearCal.h</header>")),
          "domXml names the header");

    // Designer makes widgets without a window first: nothing paints, nothing fails.
    std::unique_ptr<QWidget> orphan(plugin->createWidget(nullptr));
    // The unique_ptr deletes the calendar when the function returns.
    auto* orphanCalendar = qobject_cast<TVkYearCal*>(orphan.get());
    Check(orphanCalendar != nullptr, "createWidget makes a calendar");
    if (orphanCalendar != nullptr) {
        orphanCalendar->SetYear(2030);
        // A paint sizes the calendar: it keeps the size it was made with.
        Check(orphanCalendar->Width() == 100 && orphanCalendar->Height() == 100,
              "a calendar without a window paints nothing");
    }

    QWidget window;
    window.resize(900, 500);
    window.show();
    // The window is shown before the calendar is made, and the event rounds below follow, so that
    // the calendar paints.
    auto* calendar = qobject_cast<TVkYearCal*>(plugin->createWidget(&window));
    Check(calendar != nullptr, "createWidget with a parent makes a calendar");
    if (calendar == nullptr) {
        return;
    }
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
    }
    // A Width other than the 100 it was made with shows that a paint sized the calendar.
    calendar->SetYear(2031);
    Check(calendar->Width() != 100 && calendar->size() == calendar->sizeHint(),
          "a calendar made by the plugin paints and sizes itself");
    Check(ShowsMonthTitles(calendar->grab().toImage()), "it shows the month titles");
    // A second calendar is made in the same window, this time with the plugin initialised by
    // Designer's core.
    CheckErrorsInDesigner(*plugin, window);
}

}  // namespace

int main(int argc, char** argv) {
    // QApplication removes the Qt options it knows from argc and argv, so the count checked next
    // is of the program's own arguments.
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: package-check PATH/TO/libyearcal-designer.so\n");
        // Exit code 2 for wrong usage, apart from 1 for failed checks.
        return 2;
    }
    CheckSavedForm();
    CheckDesignerPlugin(QString::fromLocal8Bit(argv[1]));
    std::printf("package-check: %d passed, %d failed\n", passes, failures);
    return failures == 0 ? 0 : 1;
}
