#include "app/umain.h"

#include <QApplication>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(u"Lorvane"_s);
    QApplication::setApplicationDisplayName(u"Lorvane"_s);

    TfoMain FoMain(QCoreApplication::applicationDirPath() + u'/');
    FoMain.show();
    return app.exec();
}
