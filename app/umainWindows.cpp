// The windows the main window opens: About, the dictionary editors, the send dialog, help.
#include "app/umain.h"

#include "app/uAbout.h"
#include "composition/uIniEditFrom.h"
#include "composition/uIniEditSubj.h"
#include "composition/uIniEditTo.h"
#include "delivery/uSendDialog.h"
#include "platform/ProgramFiles.h"
#include "widgets/DropCombo.h"
#include "widgets/Prompts.h"

#include <QDir>
#include <QLabel>
#include <QUrl>

using namespace Qt::StringLiterals;

void TfoMain::sbInfoClick() {
    // The About window is made on the first click and kept; later clicks only open it again.
    if (!foAbout)
        foAbout = new Tfoabout(this);
    foAbout->Open();
}

void TfoMain::sbHelpClick() {
    // Help is opened with the system's handler for the help file's path.
    const QString help = helpFilePath(AppDir);
    if (!Prompts::openUrl(QUrl::fromLocalFile(help)))
        tellNoProgramFor(help);
}

void TfoMain::tellNoProgramFor(const QString &path) {
    // The path is shown with the platform's own separators.
    Prompts::message(this, u"The system has no program to open %1.\nPlease open it by hand."_s.arg(
                               QDir::toNativeSeparators(path)));
}

void TfoMain::sbDicFromClick() {
    // Each dictionary editor is made once, bound to the settings file and to the field it refills:
    // DBComboBoxEh3 for From, DBComboBoxEh1 for To and DBComboBoxEh2 for the subject.
    if (!foIniEditFrom)
        foIniEditFrom = new TfoIniEditFrom(settings().filePath(), DBComboBoxEh3);
    foIniEditFrom->Open();
}

void TfoMain::sbDicToClick() {
    if (!foIniEditTo)
        foIniEditTo = new TfoIniEditTo(settings().filePath(), DBComboBoxEh1);
    foIniEditTo->Open();
}

void TfoMain::sbDicSubjClick() {
    if (!foIniEditSubj)
        foIniEditSubj = new TfoIniEditSubj(settings().filePath(), DBComboBoxEh2);
    foIniEditSubj->Open();
}

QList<QWidget *> TfoMain::secondaryWindows() const {
    // Only windows made so far are returned, and the send dialog is not among them.
    QList<QWidget *> windows = {foAbout, foIniEditFrom, foIniEditTo, foIniEditSubj};
    windows.removeAll(nullptr);
    return windows;
}

void TfoMain::SendbyLorvane1Click() {
    if (!foSendDialog)
        foSendDialog = new TfoSendDialog(AppDir, this);
    // Each opening passes a fresh request and the current size line. It also passes a callback, so
    // packing runs through produceSeries with its hooks and busy flag.
    foSendDialog->Open({seriesRequest(), lbAttachedFiles->text(),
                        [this](const SeriesRequest &request, const ProductionHooks &steps) {
                            return produceSeries(request, steps);
                        }});
}
