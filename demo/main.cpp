#include <QApplication>
#include <QWidget>

#include "YearCal.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("1987"));
    window.resize(640, 480);
    auto* calendar = new TVkYearCal(&window);
    TFont font;
    font.SetName(QStringLiteral("Arial"));
    font.SetHeight(-11);
    font.SetColor(clWindowText);
    calendar->SetFont(&font);
    calendar->SetColor(clSilver);
    calendar->SetYear(1997);
    window.show();
    return app.exec();
}
