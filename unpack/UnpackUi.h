#pragma once

#include "unpack/Extraction.h"

#include <QString>

// How the program talks to the recipient: dialogs with a display, the
// terminal without one.
class UnpackUi {
public:
    virtual ~UnpackUi() = default;
    // The folder to extract into; empty when none was chosen.
    virtual QString askTarget() = 0;
    virtual void showProgress(qint64 done, qint64 total) = 0;
    virtual bool confirmOverwrite(const QString &name) = 0;
    virtual void showError(const QString &message) = 0;
    virtual void showSummary(const ExtractReport &report, const QString &target) = 0;
};

// Checks the series at place, asks for a folder unless target is given,
// extracts and reports. Returns the exit status: 0 when every entry of the
// archive is in place.
int runUnpack(const QString &place, const QString &target, UnpackUi &ui);

// "3 files (1.20 MiB) extracted into /folder", then what was refused, kept
// or could not be put in place.
QString summaryText(const ExtractReport &report, const QString &target);
