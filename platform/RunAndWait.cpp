#include "platform/RunAndWait.h"

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype kMaxCommandLine = 255;

} // namespace

QString quotedArgument(const QString &text) {
    QString escaped = text;
    escaped.replace(u'"', u"\"\"\""_s);
    return u'"' + escaped + u'"';
}

QString buildCommandLine(const QString &program, const QString &params) {
    const QString line = quotedArgument(program) + u' ' + params;
    return line.left(kMaxCommandLine);
}

bool RunAndWait(const QString &program, const QString &params, int show) {
    return runAndWaitCapturing(program, params, show).started;
}
