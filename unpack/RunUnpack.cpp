/*
 * Runs one unpack from start to finish through a UnpackUi. It checks the series, then picks and
 * creates the target folder. It extracts with progress and overwrite questions routed to the UI,
 * and reports either an error or a summary. Returns 0 only when the report is complete, 1
 * otherwise.
 */
#include "unpack/UnpackUi.h"

#include <QDir>
#include <QLocale>

using namespace Qt::StringLiterals;

namespace {

QString listed(const QString &heading, const QStringList &names)
{
    // Empty when there are no names; otherwise a new line, the heading, and each name on its own
    // line indented by two spaces.
    return names.isEmpty() ? QString() : u"\n"_s + heading + u"\n  "_s + names.join(u"\n  "_s);
}

QString leftoverText(const ExtractReport &report)
{
    return report.leftover.isEmpty()
               ? QString()
               : u"\nCould not remove the unpacking folder, delete it by hand:\n  %1"_s.arg(
                     QDir::toNativeSeparators(report.leftover));
}

} // namespace

int runUnpack(const QString &place, const QString &target, UnpackUi &ui)
{
    const SeriesCheck check = checkSeries(place);
    if (!check.isWhole()) {
        ui.showError(check.error + u"\nNothing was extracted."_s);
        return 1;
    }
    // An empty answer from askTarget, such as a cancelled picker, ends the run just below.
    const QString folder = target.isEmpty() ? ui.askTarget() : target;
    if (folder.isEmpty()) {
        ui.showError(u"No folder to extract into was chosen (--to FOLDER names one)."_s);
        return 1;
    }
    if (!QDir().mkpath(folder)) {
        ui.showError(u"Cannot create the folder %1."_s.arg(folder));
        return 1;
    }
    ExtractHooks hooks;
    // The hooks hold ui by reference and are used only while extractSeries runs.
    hooks.progress = [&ui](qint64 done, qint64 total) { ui.showProgress(done, total); };
    hooks.confirmOverwrite = [&ui](const QString &name) { return ui.confirmOverwrite(name); };
    const ExtractReport report = extractSeries(check.series, QDir(folder).absolutePath(), hooks);
    // An error means nothing was extracted, so no summary is shown, but a staging folder left
    // behind is still named.
    if (!report.error.isEmpty()) {
        ui.showError(report.error + leftoverText(report));
        return 1;
    }
    ui.showSummary(report, QDir(folder).absolutePath());
    return report.isComplete() ? 0 : 1;
}

QString summaryText(const ExtractReport &report, const QString &target)
{
    const QString files = report.files == 1 ? u"1 file"_s : u"%1 files"_s.arg(report.files);
    return u"%1 (%2) extracted into %3"_s.arg(files, QLocale::c().formattedDataSize(report.bytes),
                                             QDir::toNativeSeparators(target))
           + listed(u"Refused, they would land outside the folder:"_s, report.refused)
           + listed(u"Already there and kept as they were:"_s, report.skipped)
           + listed(u"Could not be put in place:"_s, report.failed) + leftoverText(report);
}
