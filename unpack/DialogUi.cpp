/*
 * Shows the unpacking steps in Qt dialogs: a folder picker, a progress dialog, overwrite questions
 * and a closing box. The progress dialog is created on the first progress call and destroyed
 * before any error or summary box. It also parents the overwrite question, so the question appears
 * over it. A Yes to All or No to All answer is kept for every later question.
 */
#include "unpack/DialogUi.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QProgressDialog>
#include <QPushButton>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

const QString kTitle = u"unpack"_s;
constexpr int kProgressSteps = 1000;

} // namespace

// Defaulted here rather than in the header because destroying the unique_ptr needs the full
// QProgressDialog type.
DialogUi::DialogUi() = default;
DialogUi::~DialogUi() = default;

QString DialogUi::askTarget()
{
    return QFileDialog::getExistingDirectory(nullptr, u"Select a folder for extracting"_s,
                                             QDir::homePath());
}

void DialogUi::showProgress(qint64 done, qint64 total)
{
    if (total <= 0)
        return;
    if (!m_progress) {
        // Shows itself only when the archive takes more than a few seconds.
        m_progress = std::make_unique<QProgressDialog>(u"Extracting..."_s, QString(), 0,
                                                       kProgressSteps);
        m_progress->setWindowTitle(kTitle);
        // With no cancel button, extraction cannot be stopped from the dialog.
        m_progress->setCancelButton(nullptr);
    }
    // Scales to kProgressSteps: 3 of 12 bytes gives 250, and qMin caps done so the value never
    // passes 1000; processEvents lets the dialog paint between the caller's blocks.
    m_progress->setValue(int(qMin(done, total) * kProgressSteps / total));
    QCoreApplication::processEvents();
}

void DialogUi::closeProgress() { m_progress.reset(); }

bool DialogUi::confirmOverwrite(const QString &name)
{
    // NoButton means no to-all answer was given yet; a stored Yes to All or No to All answers
    // without asking.
    if (m_overwriteAll != QMessageBox::NoButton)
        return m_overwriteAll == QMessageBox::YesToAll;
    const auto answer = QMessageBox::question(
        m_progress.get(), kTitle, u"%1 already exists. Overwrite it?"_s.arg(name),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::YesToAll | QMessageBox::NoToAll,
        QMessageBox::No);
    if (answer == QMessageBox::YesToAll || answer == QMessageBox::NoToAll)
        m_overwriteAll = answer;
    return answer == QMessageBox::Yes || answer == QMessageBox::YesToAll;
}

void DialogUi::showError(const QString &message)
{
    closeProgress();
    QMessageBox::critical(nullptr, kTitle, message);
}

void DialogUi::showSummary(const ExtractReport &report, const QString &target)
{
    closeProgress();
    QMessageBox box(report.isComplete() ? QMessageBox::Information : QMessageBox::Warning, kTitle,
                    summaryText(report, target), QMessageBox::Close);
    QPushButton *open = box.addButton(u"Open folder"_s, QMessageBox::AcceptRole);
    box.setDefaultButton(open);
    box.exec();
    if (box.clickedButton() == open)
        QDesktopServices::openUrl(QUrl::fromLocalFile(target));
}
