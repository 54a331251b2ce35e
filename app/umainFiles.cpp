// The attachment list: adding, removing and the total size line.
#include "app/umain.h"

#include "composition/FileSizes.h"
#include "widgets/Prompts.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>

using namespace Qt::StringLiterals;

namespace {
// The full path is kept in the item's user-role data. The caption can then be edited in place
// while attachmentPaths still returns the real file.
constexpr int kFullPathRole = Qt::UserRole;
}

void TfoMain::pnFilesClick() {
    const QStringList chosen = Prompts::openFileNames(this, m_lastDialogDir);
    if (!chosen.isEmpty()) {
        // The folder of the first chosen file becomes the dialog's start folder next time. A
        // cancelled dialog leaves the start folder as it was.
        m_lastDialogDir = QFileInfo(chosen.first()).absolutePath();
        addAttachments(chosen);
    }
    Refreshfilesize();
}

void TfoMain::addAttachments(const QStringList &paths) {
    for (const QString &path : paths) {
        // The caption is the text after the last '/'. For example, "/home/u/a.txt" shows as
        // "a.txt", and a path without '/' shows whole.
        auto *item = new QListWidgetItem(path.section(u'/', -1), ListView1);
        item->setData(kFullPathRole, path);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
}

QStringList TfoMain::attachmentPaths() const {
    QStringList paths;
    for (int i = 0; i < ListView1->count(); ++i)
        paths.append(ListView1->item(i)->data(kFullPathRole).toString());
    return paths;
}

QStringList TfoMain::attachmentCaptions() const {
    QStringList captions;
    for (int i = 0; i < ListView1->count(); ++i)
        captions.append(ListView1->item(i)->text());
    return captions;
}

void TfoMain::ListView1KeyDown(int key) {
    if (key == Qt::Key_Delete)
        Deleteselected1Click();
}

void TfoMain::Deleteselected1Click() {
    // Selected entries leave one at a time from the top; the rest keep their order.
    for (int i = 0; i < ListView1->count();) {
        // The index only moves past items that are kept, because takeItem shifts every later item
        // up by one.
        if (ListView1->item(i)->isSelected()) {
            delete ListView1->takeItem(i);
            ListView1->repaint();
        } else {
            ++i;
        }
    }
    Refreshfilesize();
}

void TfoMain::Deleteall1Click() {
    ListView1->clear();
    Refreshfilesize();
}

void TfoMain::Refreshfilesize() {
    // The total comes from the full paths, not the captions, so a renamed caption does not change
    // the size line.
    const qint64 total = totalFileSize(attachmentPaths());
    lbAttachedFiles->setText(formatSizeLine(lbAttachedFilesHint, total, QLocale()));
    lbAttachedFiles->adjustSize();
}
