#include <QApplication>
#include <QIcon>

#include "Unit1.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setWindowIcon(QIcon(QStringLiteral(":/MAINICON.png")));
    CreateForm(Form1);
    const int code = app.exec();
    delete Form1;
    Form1 = nullptr;
    return code;
}
