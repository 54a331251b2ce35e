/*
 * Starts the Qt program: it picks a dialog or a terminal front end by whether a screen is
 * available, reads the optional --to folder and at most one place argument, and hands both to
 * runUnpack.
 */
#include "unpack/DialogUi.h"
#include "unpack/TerminalUi.h"

#include <QApplication>
#include <QCommandLineParser>

using namespace Qt::StringLiterals;

namespace {

// The offscreen and minimal platforms have no screen a dialog could show on.
bool hasDisplay()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    // Compared by prefix, so a value with anything after the platform name still counts.
    if (platform.startsWith("offscreen") || platform.startsWith("minimal"))
        return false;
    // A display is assumed only when an X11 or Wayland display variable is set; an empty variable
    // counts as unset.
    return !qEnvironmentVariableIsEmpty("DISPLAY")
           || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace

int main(int argc, char *argv[])
{
    const bool withDisplay = hasDisplay();
    // QApplication needs a GUI platform, so without a display only a QCoreApplication is made.
    const std::unique_ptr<QCoreApplication> app =
        withDisplay ? std::make_unique<QApplication>(argc, argv)
                    : std::make_unique<QCoreApplication>(argc, argv);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Checks a series of 7-Zip volumes (a.7z.001, a.7z.002, ...) and extracts it."_s);
    parser.addHelpOption();
    const QCommandLineOption to(u"to"_s, u"Extract into <folder> instead of asking for one."_s,
                                u"folder"_s);
    parser.addOption(to);
    parser.addPositionalArgument(
        u"place"_s, u"The folder holding the series, or its first volume (default: this "
                    u"program's folder)."_s);
    // The parser handles --help itself and ends the program on an unknown option.
    parser.process(*app);

    const QStringList places = parser.positionalArguments();
    // More than one place is a usage error: showHelp prints the help and exits with status 2.
    if (places.size() > 1)
        parser.showHelp(2);
    // With no argument, the folder holding the program is used.
    const QString place =
        places.isEmpty() ? QCoreApplication::applicationDirPath() : places.first();

    std::unique_ptr<UnpackUi> ui;
    // The front end follows the same display test as the application object, so a dialog is never
    // made without a QApplication.
    if (withDisplay)
        ui = std::make_unique<DialogUi>();
    else
        ui = std::make_unique<TerminalUi>();
    return runUnpack(place, parser.value(to), *ui);
}
