#pragma once

#include "unpack/Extraction.h"

// Moves everything under staging into target, merging into folders that are
// already there. A file or link already in target is replaced only when
// confirmOverwrite agrees; otherwise it is kept and its name added to
// report.skipped. An entry that cannot be moved is added to report.failed and
// the rest still moved. Counts what was moved in report.files and report.bytes.
void moveIntoPlace(const QString &staging, const QString &target,
                   const std::function<bool(const QString &name)> &confirmOverwrite,
                   ExtractReport &report);
