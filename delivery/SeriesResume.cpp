/*
 * Keeps a resume point as compact JSON beside the volumes, so a broken series can go on with the
 * same ids, body and volumes. sendResumable saves it before sending and after each accepted
 * letter, and removes it once sendSeries returns. resumableSeries offers a point only when it
 * parses into sane numbers, matches the request's fingerprint and every volume keeps its recorded
 * size and SHA-256. resumedSeriesInput checks the volumes again before rebuilding the input.
 */
#include "delivery/SeriesResume.h"

#include "delivery/SeriesSender.h"
#include "delivery/SmtpClient.h"
#include "delivery/WorkFiles.h"
#include "series/Volumes.h"
#include "series/WorkDir.h"
#include "settings/AppError.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

QString resumePath(const QString &workDir) {
    return workDir + QLatin1String(kResumeFileName);
}

// The volumes of the series the point was recorded for.
QStringList recordedVolumes(const QString &workDir, const ResumePoint &point) {
    QStringList volumes;
    // Every letter but the last carries a volume: letterCount 4 gives volumes 1, 2 and 3.
    for (int n = 1; n < point.letterCount; ++n)
        volumes.append(VolumePath(workDir, n));
    return volumes;
}

VolumeRecord recordOf(const QString &volume) {
    QFile file(volume);
    openRegularFile(file, volume);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // addData returns false on a read failure; the file's error state is checked as well.
    if (!hash.addData(&file) || file.error() != QFileDevice::NoError)
        throw AppError(u"Cannot read %1: %2"_s.arg(volume, file.errorString()));
    return {file.size(), hash.result().toHex()};
}

// A name taken, also by a link that leads nowhere.
bool nameTaken(const QString &path) {
    const QFileInfo info(path);
    // exists() is false for a link whose target is gone, so isSymLink covers that case.
    return info.exists() || info.isSymLink();
}

// Every recorded volume still there as recorded, and none beyond them: the
// folder holds the very series the first letters came from.
bool recordedVolumesThere(const QString &workDir, const ResumePoint &point) {
    // Exactly one record per volume letter; a count of 4 needs 3 records.
    if (point.volumes.size() != point.letterCount - 1)
        return false;
    try {
        for (int n = 1; n < point.letterCount; ++n) {
            if (recordOf(VolumePath(workDir, n)) != point.volumes.at(n - 1))
                return false;
        }
    } catch (const AppError &) {
        return false; // a link, a FIFO or an unreadable file is no volume of ours
    }
    // A file at the next volume number would mean a longer series than recorded.
    return !nameTaken(VolumePath(workDir, point.letterCount));
}

// The id goes into every Message-ID and In-Reply-To: only what newSeriesId
// makes, never a byte that could end or break a header.
bool isSeriesId(const QString &text) {
    // One to sixteen lowercase hex digits, anchored at both ends.
    static const QRegularExpression hex(u"\\A[0-9a-f]{1,16}\\z"_s);
    return hex.match(text).hasMatch();
}

QJsonArray volumesJson(const QList<VolumeRecord> &volumes) {
    QJsonArray array;
    for (const VolumeRecord &volume : volumes)
        array.append(QJsonObject{{u"size"_s, volume.size},
                                 {u"sha256"_s, QString::fromLatin1(volume.sha256)}});
    return array;
}

QList<VolumeRecord> volumesOf(const QJsonArray &array) {
    QList<VolumeRecord> volumes;
    for (const QJsonValue &value : array) {
        const QJsonObject volume = value.toObject();
        // A missing size reads -1, which recordOf never gives, so such a point fails the volume
        // check; a missing checksum reads empty.
        volumes.append({volume.value(u"size"_s).toInteger(-1),
                        volume.value(u"sha256"_s).toString().toLatin1()});
    }
    return volumes;
}

// The resume file's bytes; nothing when there is no regular file of that name
// or one far larger than any point.
std::optional<QByteArray> resumeFileBytes(const QString &workDir) {
    constexpr qint64 kMaxResumeFileBytes = 16 * 1024 * 1024;
    QFile file(resumePath(workDir));
    try {
        openRegularFile(file, file.fileName());
    } catch (const AppError &) {
        return std::nullopt;
    }
    // The size is checked before reading, so an oversized file is never loaded.
    if (file.size() > kMaxResumeFileBytes)
        return std::nullopt;
    return file.readAll();
}

} // namespace

QList<VolumeRecord> recordVolumes(const QStringList &volumes) {
    QList<VolumeRecord> records;
    for (const QString &volume : volumes)
        records.append(recordOf(volume));
    return records;
}

QByteArray seriesFingerprint(const SeriesRequest &request) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const QStringList parts = QStringList{request.sender, request.recipients.trimmed(),
                                          request.subject, request.partSizeText} +
                              request.paths;
    for (const QString &part : parts) {
        hash.addData(part.toUtf8());
        // Without the NUL, ["ab", "c"] and ["a", "bc"] would hash alike.
        hash.addData(QByteArrayView("\0", 1)); // no two lists join to the same bytes
    }
    return hash.result().toHex();
}

void saveResumePoint(const QString &workDir, const ResumePoint &point) {
    // The flag is written negated as "unpacker", so a point lacking the key reads as sending with
    // unpack.exe.
    const QJsonObject json{{u"series"_s, point.seriesId},
                           {u"next"_s, point.nextLetter},
                           {u"letters"_s, point.letterCount},
                           {u"fingerprint"_s, QString::fromLatin1(point.fingerprint)},
                           {u"body"_s, QJsonArray::fromStringList(point.bodyLines)},
                           {u"volumes"_s, volumesJson(point.volumes)},
                           {u"unpacker"_s, !point.withoutUnpacker}};
    replaceFileWith(resumePath(workDir), QJsonDocument(json).toJson(QJsonDocument::Compact));
}

void removeResumePoint(const QString &workDir) {
    const QString path = resumePath(workDir);
    // nameTaken also catches a dangling link; no file at all is no error.
    if (nameTaken(path) && !QFile::remove(path))
        throw AppError(u"Cannot delete %1"_s.arg(path));
}

std::optional<ResumePoint> resumableSeries(const QString &workDir, const QByteArray &fingerprint) {
    const std::optional<QByteArray> bytes = resumeFileBytes(workDir);
    if (!bytes)
        return std::nullopt;
    // Bytes that are not a JSON object give an empty object: letterCount reads 0 and the check
    // below refuses it.
    const QJsonObject json = QJsonDocument::fromJson(*bytes).object();
    ResumePoint point;
    point.seriesId = json.value(u"series"_s).toString();
    point.nextLetter = json.value(u"next"_s).toInt();
    point.letterCount = json.value(u"letters"_s).toInt();
    point.fingerprint = json.value(u"fingerprint"_s).toString().toLatin1();
    for (const QJsonValue &line : json.value(u"body"_s).toArray())
        point.bodyLines.append(line.toString());
    point.volumes = volumesOf(json.value(u"volumes"_s).toArray());
    // Points written before the closing letter could go without the program lack the key.
    point.withoutUnpacker = !json.value(u"unpacker"_s).toBool(true);
    // The checksums are read last: a point for another request costs no reading.
    const bool whole = isSeriesId(point.seriesId) && point.letterCount >= 2 &&
                       point.nextLetter >= 1 && point.nextLetter <= point.letterCount &&
                       point.fingerprint == fingerprint && recordedVolumesThere(workDir, point);
    // For letterCount 3 the next letter may be 1 to 3; next 4, or letters 1, gives nothing.
    if (!whole)
        return std::nullopt;
    return point;
}

SeriesInput resumedSeriesInput(const SeriesRequest &request, const ResumePoint &point) {
    SeriesInput input = seriesHeaders(request);
    // The offer may be minutes old: the volumes are checked again.
    if (!recordedVolumesThere(input.workDir, point))
        throw AppError::refusal(
            u"The volumes of the broken series changed after it was offered for resuming, so "
            "nothing more was sent. Send the series again without resuming."_s);
    // The recorded body lines, not the current memo, so the rest of the letters match the first
    // ones.
    input.bodyLines = point.bodyLines;
    // Paths are rebuilt from the numbering, which recordedVolumesThere just checked.
    input.volumes = recordedVolumes(input.workDir, point);
    input.withoutUnpacker = point.withoutUnpacker;
    input.noUnpackerLine = request.sendMessages.noUnpacker;
    return input;
}

void sendResumable(SmtpClient &client, const SeriesInput &input, const SendHooks &hooks,
                   ResumePoint point, const SendMessages &messages) {
    // Saved before any letter goes, so a failure on the first one still leaves a point.
    saveResumePoint(input.workDir, point);
    SendHooks tracking = hooks;
    // Letter i accepted makes i + 1 next; after the last, next exceeds letterCount, nothing is
    // saved and the point is removed below.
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
        // letterSent has already moved nextLetter past each accepted letter, so with next 4 three
        // were delivered.
        const int delivered = point.nextLetter - 1;
        const bool closing = point.nextLetter == point.letterCount;
        // Only a permanent refusal of the closing letter's content while it still carries
        // unpack.exe switches it off; a temporary one keeps the point as it was.
        if (closing && !point.withoutUnpacker && !refused.temporary() &&
            refused.step() == SmtpStep::Letter) {
            point.withoutUnpacker = true;
            saveResumePoint(input.workDir, point);
            throw AppError(closingRefusedMessage(refused, messages, delivered));
        }
        throw AppError(refusalMessage(refused, messages, delivered, point.letterCount));
    }
    // Reached only when sendSeries returns without a refusal.
    removeResumePoint(input.workDir);
}
