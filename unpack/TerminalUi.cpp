/*
 * Runs the unpack dialogue on the terminal: questions, progress and errors go to stderr, and the
 * summary goes to stdout. Questions are asked only when stdin is a terminal, and progress is drawn
 * only when stderr is one. Any other output first ends an open progress line.
 */
#include "unpack/TerminalUi.h"

#include <QTextStream>

#include <cstdio>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

} // namespace

TerminalUi::TerminalUi()
    : m_canAsk(isatty(STDIN_FILENO) != 0), m_showsProgress(isatty(STDERR_FILENO) != 0)
{
}

// Without a terminal on stdin this returns a null string, so askTarget gives no folder and
// confirmOverwrite keeps the file.
QString TerminalUi::ask(const QString &question)
{
    if (!m_canAsk)
        return QString();
    endProgressLine();
    err() << question << Qt::flush;
    static QTextStream in(stdin);
    return in.readLine().trimmed();
}

QString TerminalUi::askTarget()
{
    return ask(u"Folder to extract into: "_s);
}

void TerminalUi::showProgress(qint64 done, qint64 total)
{
    if (!m_showsProgress || total <= 0)
        return;
    const int percent = int(qMin(done, total) * 100 / total);
    // Redraws over the same line with a carriage return only when the whole percent changes.
    if (percent == m_shownPercent)
        return;
    m_shownPercent = percent;
    err() << "\rExtracting... " << percent << '%' << Qt::flush;
}

void TerminalUi::endProgressLine()
{
    // A negative value means no progress line is open.
    if (m_shownPercent < 0)
        return;
    err() << '\n' << Qt::flush;
    m_shownPercent = -1;
}

bool TerminalUi::confirmOverwrite(const QString &name)
{
    if (m_overwriteAll != OverwriteAll::Ask)
        return m_overwriteAll == OverwriteAll::Yes;
    const QString answer =
        ask(u"%1 already exists. Overwrite? [y]es, [n]o, [a]ll, n[o]ne: "_s.arg(name)).toLower();
    // "a" or "all" answers yes to this file and every later one, and "o" or "none" answers no from
    // now on. Any other answer, including an empty one, is no.
    if (answer == u"a"_s || answer == u"all"_s)
        m_overwriteAll = OverwriteAll::Yes;
    if (answer == u"o"_s || answer == u"none"_s)
        m_overwriteAll = OverwriteAll::No;
    return answer == u"y"_s || answer == u"yes"_s || m_overwriteAll == OverwriteAll::Yes;
}

void TerminalUi::showError(const QString &message)
{
    endProgressLine();
    err() << "unpack: " << message << '\n' << Qt::flush;
}

void TerminalUi::showSummary(const ExtractReport &report, const QString &target)
{
    endProgressLine();
    out() << summaryText(report, target) << '\n' << Qt::flush;
}
