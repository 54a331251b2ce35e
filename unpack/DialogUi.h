#pragma once

#include "unpack/UnpackUi.h"

#include <QMessageBox>
#include <memory>

class QProgressDialog;

// The recipient's dialogs: a folder picker, a progress bar for long archives,
// overwrite questions and a closing summary that offers to open the folder.
class DialogUi : public UnpackUi {
public:
    DialogUi();
    ~DialogUi() override;
    QString askTarget() override;
    void showProgress(qint64 done, qint64 total) override;
    bool confirmOverwrite(const QString &name) override;
    void showError(const QString &message) override;
    void showSummary(const ExtractReport &report, const QString &target) override;

private:
    void closeProgress();

    std::unique_ptr<QProgressDialog> m_progress;
    QMessageBox::StandardButton m_overwriteAll = QMessageBox::NoButton;
};
