/*
 * Makes a fresh series from a request in a fixed order: input check, header texts, part size, work
 * folder, packing, then letter text. seriesHeaders is the part that resuming shares. The hooks run
 * before packing and may show the text and return its lines.
 */
#include "delivery/SeriesProduction.h"

#include "platform/ProgramFiles.h"
#include "series/LetterText.h"
#include "series/WorkDir.h"
#include "settings/IniStore.h"

using namespace Qt::StringLiterals;

SeriesInput seriesHeaders(const SeriesRequest &request) {
    SeriesInput input;
    input.appDir = request.appDir;
    input.workDir = WorkDirOf(request.appDir);
    input.sender = request.sender;
    // Trimmed as seriesFingerprint trims them, so both see the same recipients.
    input.recipients = request.recipients.trimmed();
    input.subject = request.subject;
    return input;
}

SeriesInput produceSeries(const SeriesRequest &request, const ProductionHooks &hooks) {
    checkInput(IniStore(settingsFilePath(request.appDir)), request.fields, request.inputMessages,
               hooks.entryRecorded);

    SeriesInput input = seriesHeaders(request);
    checkHeaderTexts(input);

    const int partSizeKb = ReadPartSize(request.partSizeText);
    PrepareWorkDir(request.appDir);
    if (hooks.beforePacking)
        hooks.beforePacking();
    input.volumes = PackFiles(request.appDir, request.paths, partSizeKb, hooks.packing);

    QString memoText = request.memoText;
    WriteLetterText(request.appDir, memoText, input.volumes, request.captions, request.fileListMsg,
                    request.finalMsg);
    input.bodyLines = hooks.showLetterText ? hooks.showLetterText(memoText) : memoLines(memoText);
    return input;
}
