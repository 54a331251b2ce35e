/*
 * A small tool window that reports an archiver's progress as elapsed time and the megabytes of
 * volumes in the work folder. The constructor builds a bold title and two empty labels. start()
 * starts the clock, centres the window on its owner, shows it and fills the labels once. Each
 * later tick() reads the clock and the folder again. tick() relies on start() having started
 * m_clock first.
 */
#include "series/uPacking.h"

#include "series/WorkDir.h"
#include "widgets/Artwork.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Only names that isOwnWorkFile accepts are summed, so other files in the folder do not count; the
// resume file, when present, does.
qint64 volumeBytes(const QString &workDir) {
    qint64 total = 0;
    const QFileInfoList files = QDir(workDir).entryInfoList(QDir::Files);
    for (const QFileInfo &file : files)
        if (isOwnWorkFile(file.fileName()))
            total += file.size();
    return total;
}

} // namespace

TfoPacking::TfoPacking(const QString &workDir, QWidget *owner)
    : QWidget(owner, Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint), m_workDir(workDir) {
    setObjectName(u"foPacking"_s);
    setWindowTitle(u"Packing"_s);
    setFixedSize(260, 86);
    setFont(Artwork::arial(12));
    auto *column = new QVBoxLayout(this);
    auto *title = new QLabel(u"Packing the files with 7-Zip..."_s, this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    lbElapsed = new QLabel(this);
    lbWritten = new QLabel(this);
    column->addWidget(title);
    column->addWidget(lbElapsed);
    column->addWidget(lbWritten);
}

void TfoPacking::start() {
    m_clock.start();
    if (parentWidget()) {
        const QRect owner = parentWidget()->frameGeometry();
        // The window's own centre goes onto the owner's frame centre. For example, an owner
        // centred at (500,400) and a 260×86 window put the top-left corner near (370,357).
        move(owner.center() - rect().center());
    }
    show();
    tick();
}

void TfoPacking::tick() {
    // This is whole seconds. For example, 125400 ms gives 125 s, shown as "2:05" with the seconds
    // padded to two digits.
    const qint64 seconds = m_clock.elapsed() / 1000;
    lbElapsed->setText(
        u"Elapsed: %1:%2"_s.arg(seconds / 60).arg(int(seconds % 60), 2, 10, QChar(u'0')));
    lbWritten->setText(u"Volumes written: %1 MB"_s.arg(
        QLocale().toString(double(volumeBytes(m_workDir)) / 1048576.0, 'f', 1)));
    // Pending repaints run, but clicks and keys are held back while the archiver runs.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
