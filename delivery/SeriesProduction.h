#pragma once

#include "composition/InputCheck.h"
#include "delivery/LetterSeries.h"
#include "delivery/SendMessages.h"
#include "series/Volumes.h"

#include <functional>

// Everything the commands take from the window to produce a series.
struct SeriesRequest {
    QString appDir;
    // The letter fields as the input check sees them.
    QList<FieldInput> fields;
    InputMessages inputMessages;
    // Sender, recipients and subject as the letters carry them.
    QString sender;
    QString recipients;
    QString subject;
    QString partSizeText;
    QStringList paths;
    QStringList captions;
    QString memoText;
    QString fileListMsg;
    QString finalMsg;
    // The send command's messages in the same language.
    SendMessages sendMessages;
};

struct ProductionHooks {
    // A field text was recorded in its dictionary.
    EntryRecorded entryRecorded;
    // Runs once the work folder is ready, before the archiver starts.
    std::function<void()> beforePacking;
    PackHooks packing;
    // Shows the letter text with its new block; gives back its lines as shown.
    std::function<QStringList(const QString &memoText)> showLetterText;
};

// Where the series lies and who sends it to whom: the letters' common part
// without body and letter count.
SeriesInput seriesHeaders(const SeriesRequest &request);

// Both commands' production of a series: the input check and its recording,
// the header texts, the part size, the work folder, packing and the letter
// text. Returns what the letters need. A refusal or error throws AppError.
SeriesInput produceSeries(const SeriesRequest &request, const ProductionHooks &hooks);
