#pragma once

#include "TestSupport.h"
#include "TestTools.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QProcess>

// Files to pack: random bytes that do not compress, so that 7-Zip cuts three
// 100 KB volumes, and a Cyrillic name with spaces in a Cyrillic folder.
namespace fixture {

inline const QString kCyrillicFile = QStringLiteral("Папка с пробелами/Отчёт за май.txt");

// Every file under dir, with its contents, by path relative to dir.
inline QMap<QString, QByteArray> treeOf(const QString &dir) {
    QMap<QString, QByteArray> tree;
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        tree.insert(QDir(dir).relativeFilePath(path), fileBytes(path));
    }
    return tree;
}

inline QStringList entriesOf(const QString &dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                               QDir::NoDotAndDotDot);
}

inline bool writeSourceTree(const QString &dir) {
    return writeFile(dir + QStringLiteral("/data.bin"), randomBytes(250'000, 7)) &&
           writeFile(dir + u'/' + kCyrillicFile, QStringLiteral("Привет, мир").toUtf8());
}

// Packs sourceDir with the real 7-Zip into seriesDir/a.7z.001 and onward.
inline bool packSeries(const QString &sourceDir, const QString &seriesDir) {
    QProcess sevenZip;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8")); // file names as UTF-8
    sevenZip.setProcessEnvironment(env);
    sevenZip.setWorkingDirectory(sourceDir);
    sevenZip.start(TestTools::archiver(),
                   {QStringLiteral("a"), QStringLiteral("-v100k"),
                    seriesDir + QStringLiteral("/a.7z"), QStringLiteral(".")});
    return sevenZip.waitForFinished(-1) && sevenZip.exitStatus() == QProcess::NormalExit &&
           sevenZip.exitCode() == 0;
}

// A 7z start header with an intact checksum: the archive it announces is
// 32 + nextHeaderOffset + 16 bytes long, whatever follows it.
inline QByteArray startHeader(quint64 nextHeaderOffset) {
    QByteArray header("7z\xBC\xAF\x27\x1C\x00\x04", 8);
    QByteArray checked;
    for (const quint64 field : {nextHeaderOffset, quint64(16)})
        for (int byte = 0; byte < 8; ++byte)
            checked += char(field >> (8 * byte));
    checked += QByteArray(4, '\0'); // the next header's checksum: never reached
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : checked) {
        crc ^= static_cast<unsigned char>(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    crc = ~crc;
    for (int byte = 0; byte < 4; ++byte)
        header += char(crc >> (8 * byte));
    return header + checked;
}

// A copy of a series folder to damage.
inline bool copySeries(const QString &from, const QString &to) {
    QDir().mkpath(to);
    for (const QString &name : QDir(from).entryList(QDir::Files))
        if (!QFile::copy(from + u'/' + name, to + u'/' + name))
            return false;
    return true;
}

} // namespace fixture
