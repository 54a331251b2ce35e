#pragma once

#include "TestSupport.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <lzma.h>

// A 7z series written byte by byte: the files' data stored as it is in one
// block, whose only checksum is the block's own (no checksum per file), the
// way some writers make them. Stored data can be damaged where a test wants.
namespace handmade {

inline QByteArray number(quint64 value) {
    for (int extra = 0; extra < 8; ++extra) {
        if (value >= (quint64(1) << (7 * (extra + 1))))
            continue;
        QByteArray bytes(1, char(((0xFF00 >> extra) & 0xFF) | (value >> (8 * extra))));
        for (int i = 0; i < extra; ++i)
            bytes += char(value >> (8 * i));
        return bytes;
    }
    QByteArray bytes(1, char(0xFF));
    for (int i = 0; i < 8; ++i)
        bytes += char(value >> (8 * i));
    return bytes;
}

inline QByteArray littleEndian(quint64 value, int size) {
    QByteArray bytes;
    for (int i = 0; i < size; ++i)
        bytes += char(value >> (8 * i));
    return bytes;
}

inline quint32 crcOf(const QByteArray &bytes) {
    return lzma_crc32(reinterpret_cast<const uint8_t *>(bytes.constData()),
                      std::size_t(bytes.size()), 0);
}

using Files = QList<QPair<QString, QByteArray>>;

// The whole archive: start header, the stored blocks, the header. Each
// block holds the files of one list; a forged size replaces the size each
// block says it unpacks to.
inline QByteArray archive(const QList<Files> &blocks, quint64 forgedSize = 0) {
    QByteArray data;
    QByteArray packSizes;
    QByteArray folders;
    QByteArray unpackSizes;
    QByteArray blockCrcs;
    QByteArray streamCounts;
    QByteArray streamSizes;
    QByteArray names(1, '\0'); // not external
    int fileCount = 0;
    for (const Files &files : blocks) {
        QByteArray block;
        for (int i = 0; i < files.size(); ++i) {
            block += files[i].second;
            if (i + 1 < files.size())
                streamSizes += number(quint64(files[i].second.size()));
            const QString name = files[i].first;
            names += QByteArray(reinterpret_cast<const char *>(name.utf16()), name.size() * 2);
            names += QByteArray(2, '\0');
        }
        data += block;
        fileCount += int(files.size());
        packSizes += number(quint64(block.size()));
        folders += number(1) + '\x01' + '\x00'; // one coder: Copy
        unpackSizes += number(forgedSize ? forgedSize : quint64(block.size()));
        blockCrcs += littleEndian(crcOf(block), 4);
        streamCounts += number(quint64(files.size()));
    }
    const quint64 count = quint64(blocks.size());
    QByteArray header;
    header += '\x01'; // Header
    header += '\x04'; // MainStreamsInfo
    header += '\x06' + number(0) + number(count) + '\x09' + packSizes + '\x00';
    header += '\x07' + QByteArray(1, '\x0B') + number(count) + '\x00' + folders;
    header += '\x0C' + unpackSizes;
    header += '\x0A' + QByteArray(1, '\x01') + blockCrcs + '\x00';
    header += '\x08' + QByteArray(1, '\x0D') + streamCounts; // sizes, no checksums
    header += '\x09' + streamSizes + '\x00';
    header += '\x00'; // end of MainStreamsInfo
    header += '\x05' + number(quint64(fileCount));
    header += '\x11' + number(quint64(names.size())) + names;
    header += '\x00';
    header += '\x00'; // end of Header

    const QByteArray next = littleEndian(quint64(data.size()), 8) +
                            littleEndian(quint64(header.size()), 8) +
                            littleEndian(crcOf(header), 4);
    return QByteArray("7z\xBC\xAF\x27\x1C\x00\x04", 8) + littleEndian(crcOf(next), 4) + next +
           data + header;
}

// Cuts archive into volumes of volumeSize bytes in dir: a.7z.001 and onward.
inline bool writeVolumes(const QString &dir, const QByteArray &archive, int volumeSize) {
    for (int at = 0, n = 1; at < archive.size(); at += volumeSize, ++n)
        if (!writeFile(dir + QStringLiteral("/a.7z.%1").arg(n, 3, 10, QChar(u'0')),
                       archive.mid(at, volumeSize)))
            return false;
    return true;
}

} // namespace handmade
