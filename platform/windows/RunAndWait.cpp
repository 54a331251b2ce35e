/*
 * Runs a program on Windows through runCommandLine in the program's own folder, and decodes its
 * console output from the OEM code page.
 */
#include "platform/RunAndWait.h"

#include "platform/windows/Process.h"

#include <string>
#include <windows.h>

namespace {

// Everything up to and including the last backslash (or slash) of the path.
QString folderOf(const QString &programPath) {
    // Whichever separator comes last wins: C:\App/bin\7za.exe gives C:\App/bin\; with no
    // separator, -1 + 1 = 0 gives an empty folder.
    const qsizetype last = qMax(programPath.lastIndexOf(u'\\'), programPath.lastIndexOf(u'/'));
    return programPath.left(last + 1);
}

} // namespace

RunOutcome runAndWaitCapturing(const QString &program, const QString &params, int show,
                               const std::function<void()> &whileWaiting) {
    return runCommandLine(buildCommandLine(program, params), folderOf(program), show, whileWaiting);
}

QString consoleOutputText(const QByteArray &output) {
    // MultiByteToWideChar fails on zero input bytes, so empty output is answered here.
    if (output.isEmpty())
        return {};
    // The first call only measures the UTF-16 length; the second fills a buffer of exactly that
    // size.
    const int length =
        MultiByteToWideChar(CP_OEMCP, 0, output.constData(), int(output.size()), nullptr, 0);
    std::wstring text(size_t(length), L'\0');
    MultiByteToWideChar(CP_OEMCP, 0, output.constData(), int(output.size()), text.data(), length);
    return QString::fromStdWString(text);
}
