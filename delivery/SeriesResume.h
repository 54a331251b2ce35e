#pragma once

#include "delivery/SendMessages.h"
#include "delivery/SeriesProduction.h"

#include <QByteArray>
#include <optional>

// A volume as the series was made: the rest of a series may go out only
// with the very volumes the first letters came from.
struct VolumeRecord {
    qint64 size = 0;
    QByteArray sha256; // hex
    bool operator==(const VolumeRecord &) const = default;
};

// Where a broken send of a series stands: enough to send the rest later with
// the ids, subjects and body the first letters had.
struct ResumePoint {
    QString seriesId;
    int nextLetter = 1; // the first letter the server has not accepted
    int letterCount = 0;
    QByteArray fingerprint;
    QStringList bodyLines;
    QList<VolumeRecord> volumes; // one per volume letter, in series order
    // The server refused the closing letter for carrying unpack.exe: it goes without.
    bool withoutUnpacker = false;
};

// The size and checksum of each volume, read without following links.
// Throws AppError when one is not a regular file or cannot be read.
QList<VolumeRecord> recordVolumes(const QStringList &volumes);

// What must be unchanged for a series to be resumed: sender, recipients,
// subject, the part size and the listed files.
QByteArray seriesFingerprint(const SeriesRequest &request);

// Kept beside the volumes in the work folder. Throws AppError when it cannot be written.
void saveResumePoint(const QString &workDir, const ResumePoint &point);
void removeResumePoint(const QString &workDir);

// The resume point of the series in workDir when it belongs to a request with
// this fingerprint and every volume of it is still there as recorded (a
// regular file of the recorded size and checksum); nothing otherwise, also
// for a point that records no volumes.
std::optional<ResumePoint> resumableSeries(const QString &workDir, const QByteArray &fingerprint);

// The letters' common part for resuming: the request's texts with the body and
// letter count the first attempt gave, without packing or writing anything.
// Throws an AppError refusal when the volumes are no longer as recorded.
SeriesInput resumedSeriesInput(const SeriesRequest &request, const ResumePoint &point);

class SmtpClient;
struct SendHooks;

// Sends the series from point.nextLetter over the connected client, keeping
// the resume point in workDir up to date letter by letter; once the closing
// letter is accepted the point goes. A failure throws AppError and leaves the
// point at the first letter the server did not accept; a server's refusal is
// told in messages' words. A closing letter refused for good (at DATA or at
// the end of data) leaves the point to send it without unpack.exe.
void sendResumable(SmtpClient &client, const SeriesInput &input, const SendHooks &hooks,
                   ResumePoint point, const SendMessages &messages);
