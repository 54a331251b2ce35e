#include "app/umain.h"
#include "platform/ProgramFiles.h"

#include <QApplication>
#include <QFont>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    // No display name: the window system would add it to every window title.
    QApplication::setApplicationName(u"Lorvane"_s);
    // The windows name Windows' own faces; where a system lacks them (Wine, a
    // bare Linux) their metric twins keep every layout as it is drawn.
    QFont::insertSubstitution(u"Arial"_s, u"Liberation Sans"_s);
    QFont::insertSubstitution(u"Courier New"_s, u"Liberation Mono"_s);

    TfoMain FoMain(runningAppDir());
    FoMain.show();
    return app.exec();
}
