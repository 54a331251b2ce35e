#include "delivery/SeriesResume.h"

#include "delivery/SeriesSender.h"
#include "delivery/SmtpClient.h"
#include "series/Volumes.h"
#include "series/WorkDir.h"
#include "settings/AppError.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace {

QString resumePath(const QString &workDir) {
    return workDir + QLatin1String(kResumeFileName);
}

// The volumes of the series the point was recorded for.
QStringList recordedVolumes(const QString &workDir, const ResumePoint &point) {
    QStringList volumes;
    for (int n = 1; n < point.letterCount; ++n)
        volumes.append(VolumePath(workDir, n));
    return volumes;
}

// Every recorded volume still there, and none beyond them: the folder holds
// the very series the first letters came from.
bool recordedVolumesThere(const QString &workDir, const ResumePoint &point) {
    for (int n = 1; n < point.letterCount; ++n) {
        if (!QFile::exists(VolumePath(workDir, n)))
            return false;
    }
    return !QFile::exists(VolumePath(workDir, point.letterCount));
}

} // namespace

QByteArray seriesFingerprint(const SeriesRequest &request) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const QStringList parts = QStringList{request.sender, request.recipients.trimmed(),
                                          request.subject, request.partSizeText} +
                              request.paths;
    for (const QString &part : parts) {
        hash.addData(part.toUtf8());
        hash.addData(QByteArrayView("\0", 1)); // no two lists join to the same bytes
    }
    return hash.result().toHex();
}

void saveResumePoint(const QString &workDir, const ResumePoint &point) {
    const QJsonObject json{{u"series"_s, point.seriesId},
                           {u"next"_s, point.nextLetter},
                           {u"letters"_s, point.letterCount},
                           {u"fingerprint"_s, QString::fromLatin1(point.fingerprint)},
                           {u"body"_s, QJsonArray::fromStringList(point.bodyLines)},
                           {u"unpacker"_s, !point.withoutUnpacker}};
    QSaveFile file(resumePath(workDir));
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(QJsonDocument(json).toJson(QJsonDocument::Compact)) < 0 || !file.commit())
        throw AppError(u"Cannot write %1: %2"_s.arg(resumePath(workDir), file.errorString()));
}

void removeResumePoint(const QString &workDir) {
    const QString path = resumePath(workDir);
    if (QFile::exists(path) && !QFile::remove(path))
        throw AppError(u"Cannot delete %1"_s.arg(path));
}

std::optional<ResumePoint> resumableSeries(const QString &workDir, const QByteArray &fingerprint) {
    QFile file(resumePath(workDir));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonObject json = QJsonDocument::fromJson(file.readAll()).object();
    ResumePoint point;
    point.seriesId = json.value(u"series"_s).toString();
    point.nextLetter = json.value(u"next"_s).toInt();
    point.letterCount = json.value(u"letters"_s).toInt();
    point.fingerprint = json.value(u"fingerprint"_s).toString().toLatin1();
    for (const QJsonValue &line : json.value(u"body"_s).toArray())
        point.bodyLines.append(line.toString());
    // Points written before the closing letter could go without the program lack the key.
    point.withoutUnpacker = !json.value(u"unpacker"_s).toBool(true);
    const bool whole = !point.seriesId.isEmpty() && point.letterCount >= 2 &&
                       point.nextLetter >= 1 && point.nextLetter <= point.letterCount &&
                       recordedVolumesThere(workDir, point);
    if (!whole || point.fingerprint != fingerprint)
        return std::nullopt;
    return point;
}

SeriesInput resumedSeriesInput(const SeriesRequest &request, const ResumePoint &point) {
    SeriesInput input = seriesHeaders(request);
    input.bodyLines = point.bodyLines;
    input.volumes = recordedVolumes(input.workDir, point);
    input.withoutUnpacker = point.withoutUnpacker;
    input.noUnpackerLine = request.sendMessages.noUnpacker;
    return input;
}

void sendResumable(SmtpClient &client, const SeriesInput &input, const SendHooks &hooks,
                   ResumePoint point, const SendMessages &messages) {
    saveResumePoint(input.workDir, point);
    SendHooks tracking = hooks;
    tracking.letterSent = [&](int i) {
        point.nextLetter = i + 1;
        if (point.nextLetter <= point.letterCount)
            saveResumePoint(input.workDir, point);
        if (hooks.letterSent)
            hooks.letterSent(i);
    };
    try {
        sendSeries(client, input, tracking, {point.nextLetter, point.seriesId});
    } catch (const SmtpRefused &refused) {
        const int delivered = point.nextLetter - 1;
        const bool closing = point.nextLetter == point.letterCount;
        if (closing && !point.withoutUnpacker && !refused.temporary() &&
            refused.step() == SmtpStep::Letter) {
            point.withoutUnpacker = true;
            saveResumePoint(input.workDir, point);
            throw AppError(closingRefusedMessage(refused, messages, delivered));
        }
        throw AppError(refusalMessage(refused, messages, delivered, point.letterCount));
    }
    removeResumePoint(input.workDir);
}
