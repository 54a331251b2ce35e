#include "app/umain.h"
#include "platform/ProgramFiles.h"

#include <QApplication>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    // No display name: the window system would add it to every window title.
    QApplication::setApplicationName(u"Lorvane"_s);

    TfoMain FoMain(runningAppDir());
    FoMain.show();
    return app.exec();
}
