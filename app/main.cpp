#include "app/umain.h"
#include "platform/ProgramFiles.h"

#include <QApplication>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(u"Lorvane"_s);
    QApplication::setApplicationDisplayName(u"Lorvane"_s);

    TfoMain FoMain(runningAppDir());
    FoMain.show();
    return app.exec();
}
