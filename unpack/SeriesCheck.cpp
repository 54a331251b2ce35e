/*
 * Decides whether a split 7z series is whole before anything is extracted. It reads the first
 * volume's start header and checks its signature and CRC to get the archive's total size. It
 * derives the volume count from the first volume's size, then requires every volume to exist with
 * exactly its expected size. Checking stops at the first problem found, except for missing
 * volumes, which are all gathered and reported in one message.
 */
#include "unpack/SeriesCheck.h"

#include <QFile>
#include <QFileInfo>

#include <array>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kStartHeaderSize = 32;
// A forged start header can call for billions of volumes; no real series
// comes near this many.
constexpr qint64 kMostVolumes = 99'999;
constexpr std::array<unsigned char, 6> kSignature = {'7', 'z', 0xBC, 0xAF, 0x27, 0x1C};

// Bitwise CRC-32 without a lookup table, starting from all ones and inverted at the end; the start
// header's stored CRC is compared against it.
quint32 crc32(const char *data, qsizetype size)
{
    quint32 crc = 0xFFFFFFFFu;
    for (qsizetype i = 0; i < size; ++i) {
        crc ^= static_cast<unsigned char>(data[i]);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Builds the value from the highest byte down, so bytes 8..11 give the stored CRC; callers keep
// offset + sizeof(T) within the 32 checked bytes.
template <typename T> T littleEndianAt(const QByteArray &bytes, qsizetype offset)
{
    T value = 0;
    for (qsizetype i = qsizetype(sizeof(T)) - 1; i >= 0; --i)
        value = T(value << 8) | static_cast<unsigned char>(bytes[offset + i]);
    return value;
}

QString nameOf(const QString &path) { return QFileInfo(path).fileName(); }

// The path of volume 1 with the trailing "001" cut off, or empty when place names none.
QString seriesBase(const QString &place)
{
    const QFileInfo info(place);
    if (info.isDir())
        return QFileInfo(info.absoluteFilePath() + u"/a.7z."_s).absoluteFilePath();
    const QString path = info.absoluteFilePath();
    // Keeps the trailing dot: a.7z.001 gives a.7z., to which volumeSuffix is appended.
    return path.endsWith(u".001"_s) ? path.chopped(3) : QString();
}

// The first few missing volumes by name, the rest as a number: a series
// still arriving can lack hundreds.
class MissingVolumes {
public:
    void add(const QString &name)
    {
        if (m_named.size() < kNamed)
            m_named << name;
        ++m_count;
    }
    bool isEmpty() const { return m_count == 0; }
    QString message() const
    {
        // With seven missing, five names are listed followed by "and 2 more are missing".
        if (m_count == 1)
            return m_named.first() + u" is missing"_s;
        QString names = m_named.join(u", "_s);
        if (m_count > kNamed)
            names += u" and %1 more"_s.arg(m_count - kNamed);
        return names + u" are missing"_s;
    }

private:
    static constexpr qsizetype kNamed = 5;
    QStringList m_named;
    qint64 m_count = 0;
};

} // namespace

// Pads to three digits: 1 gives 001, while 1000 stays 1000.
QString volumeSuffix(qint64 number) { return u"%1"_s.arg(number, 3, 10, QChar(u'0')); }

qint64 archiveSizeFromStartHeader(const QByteArray &startHeader)
{
    if (startHeader.size() < kStartHeaderSize
        || !startHeader.startsWith(QByteArrayView(kSignature.data(), kSignature.size())))
        return -1;
    const quint32 storedCrc = littleEndianAt<quint32>(startHeader, 8);
    // The CRC stored at bytes 8..11 covers the 20 bytes after it, offsets 12..31.
    if (crc32(startHeader.constData() + 12, 20) != storedCrc)
        return -1;
    const quint64 nextHeaderOffset = littleEndianAt<quint64>(startHeader, 12);
    const quint64 nextHeaderSize = littleEndianAt<quint64>(startHeader, 20);
    constexpr quint64 kLimit = quint64(1) << 62; // no real archive comes near; keeps the sum in range
    if (nextHeaderOffset > kLimit || nextHeaderSize > kLimit)
        return -1;
    return kStartHeaderSize + qint64(nextHeaderOffset + nextHeaderSize);
}

SeriesCheck checkSeries(const QString &place)
{
    SeriesCheck check;
    const QString base = seriesBase(place);
    if (base.isEmpty()) {
        check.error = place + u" is not the first volume of a series (a.7z.001)"_s;
        return check;
    }
    const QString firstPath = base + volumeSuffix(1);
    QFile first(firstPath);
    if (!first.open(QIODevice::ReadOnly)) {
        check.error = first.exists()
                          ? u"Cannot read %1: %2"_s.arg(firstPath, first.errorString())
                          : u"No series here: %1 is missing"_s.arg(firstPath);
        return check;
    }
    const qint64 archiveSize = archiveSizeFromStartHeader(first.read(kStartHeaderSize));
    if (archiveSize < 0) {
        check.error = nameOf(firstPath) + u" is damaged or is not a 7-Zip archive"_s;
        return check;
    }

    // Every volume but the last has the first one's size.
    const qint64 volumeSize = first.size();
    const QFileInfo second(base + volumeSuffix(2));
    // A second volume larger than the first means the first is truncated, since all volumes but
    // the last share one size.
    if (second.exists() && second.size() > volumeSize) {
        check.error = u"%1 is damaged: it is shorter than %2"_s.arg(nameOf(firstPath),
                                                                    second.fileName());
        return check;
    }
    // Rounds up; volumeSize is at least 32 because the start header was read from it. An archive
    // of 250 bytes in 100-byte volumes needs 3.
    const qint64 count = (archiveSize + volumeSize - 1) / volumeSize;
    if (count > kMostVolumes) {
        check.error = u"%1 is damaged: its start header calls for %2 volumes"_s.arg(
            nameOf(firstPath), QString::number(count));
        return check;
    }

    MissingVolumes missing;
    for (qint64 n = 1; n <= count; ++n) {
        const QString path = base + volumeSuffix(n);
        check.series.volumes << path;
        // Every volume is checked before reporting, so one message covers all the gaps.
        if (!QFileInfo::exists(path))
            missing.add(nameOf(path));
    }
    if (!missing.isEmpty()) {
        check.error = missing.message();
        return check;
    }
    for (qint64 n = 1; n <= count; ++n) {
        // Only the last volume may be shorter: in the example above it must hold 250 - 2 * 100 =
        // 50 bytes.
        const qint64 expected = n < count ? volumeSize : archiveSize - (count - 1) * volumeSize;
        const QFileInfo volume(check.series.volumes.at(n - 1));
        if (volume.size() != expected) {
            check.error = u"%1 is damaged: %2 bytes instead of %3"_s.arg(volume.fileName())
                              .arg(volume.size())
                              .arg(expected);
            return check;
        }
    }
    check.series.archiveSize = archiveSize;
    return check;
}
