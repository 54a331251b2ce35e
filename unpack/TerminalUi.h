#pragma once

#include "unpack/UnpackUi.h"

// Prompts on the terminal when there is one; without one it asks nothing,
// keeps files that are already there and says so in the summary.
class TerminalUi : public UnpackUi {
public:
    TerminalUi();
    QString askTarget() override;
    void showProgress(qint64 done, qint64 total) override;
    bool confirmOverwrite(const QString &name) override;
    void showError(const QString &message) override;
    void showSummary(const ExtractReport &report, const QString &target) override;

private:
    QString ask(const QString &question);
    void endProgressLine();

    bool m_canAsk = false;
    bool m_showsProgress = false;
    int m_shownPercent = -1;
    enum class OverwriteAll { Ask, Yes, No } m_overwriteAll = OverwriteAll::Ask;
};
