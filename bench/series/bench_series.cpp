// Times the size line for a long attachment list, and what PackFiles adds to
// a packing run over the archiver run directly on the same files.
//   bench_series [megabytes=200] [rounds=2]

#include "composition/FileSizes.h"
#include "platform/ProgramFiles.h"
#include "series/Volumes.h"
#include "series/WorkDir.h"
#include "settings/AppError.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace {

// The volume size handed to the archiver as -v10000k in both kinds of run.
constexpr int kPartSizeKb = 10000;
constexpr int kListedFiles = 10000;
// The largest payload file in megabytes. For example, 25 MB is written as files of 10, 10 and 5
// MB.
constexpr qsizetype kFileMb = 10;

// The cost of one measured step, in milliseconds.
struct Cost {
    double wallMs = 0;
    double cpuMs = 0; // this process and its children, user + system
};

double cpuMsSoFar() {
    double ms = 0;
    // RUSAGE_CHILDREN counts only children that have ended and been waited for, so the archiver's
    // time is included once its run finishes.
    for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage usage{};
        getrusage(who, &usage);
        // Seconds are turned into milliseconds and microseconds divided down to milliseconds, for
        // user and system time together.
        ms += (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
              (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
    }
    return ms;
}

// Wall time comes from the step's own clock. CPU time is the difference between the totals taken
// before and after the step.
template <typename Step> Cost measure(Step step) {
    const double cpuBefore = cpuMsSoFar();
    QElapsedTimer clock;
    clock.start();
    step();
    return {double(clock.nsecsElapsed()) / 1e6, cpuMsSoFar() - cpuBefore};
}

// The values are sorted as a copy, and at least one is needed. For an even count the upper middle
// value is taken, so four values give index 2.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    // A failed open or a short write ends the program through qFatal.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

void benchSizeLine(const QString &root) {
    const QString folder = root + u"listed/"_s;
    QDir().mkpath(folder);
    QStringList paths;
    for (int i = 0; i < kListedFiles; ++i) {
        paths.append(folder + u"file %1.txt"_s.arg(i));
        // File i holds i % 4096 bytes, so sizes run from 0 to 4095 and then repeat; file 4097
        // holds 1 byte.
        writeFile(paths.last(), QByteArray(i % 4096, 'x'));
    }
    std::vector<double> runs;
    QString line;
    for (int round = 0; round < 5; ++round)
        runs.push_back(measure([&] {
                           line = formatSizeLine(u"Attached file size"_s, totalFileSize(paths),
                                                 QLocale());
                       }).wallMs);
    std::printf("Size line for %d listed files: median %.1f ms of 5 runs (%s)\n", kListedFiles,
                median(runs), qPrintable(line));
}

// Random bytes: the archiver's work does not depend on how well they pack.
QStringList makePayload(const QString &folder, int megabytes) {
    QDir().mkpath(folder);
    QStringList paths;
    // The fixed seed writes the same bytes on every run, so rounds and runs stay comparable.
    QRandomGenerator generator(7);
    for (int written = 0; written < megabytes; written += kFileMb) {
        QByteArray bytes(qMin<qsizetype>(kFileMb, megabytes - written) * 1048576,
                         Qt::Uninitialized);
        // Each buffer is a whole number of mebibytes, so its size divides by 4 for the 32-bit
        // fill.
        generator.fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
        paths.append(folder + u"part %1.bin"_s.arg(written / kFileMb));
        writeFile(paths.last(), bytes);
    }
    return paths;
}

// The archiver alone, as PackFiles would start it, on a list file made beforehand.
Cost runArchiverDirectly(const QString &appDir, const QStringList &paths) {
    // The list file is written before the clock starts, so only the archiver is timed.
    writeFile(listFilePath(appDir), listFileBytes(paths));
    const Cost cost = measure([&] {
        QProcess archiver;
        archiver.setWorkingDirectory(appDir);
        archiver.setProcessChannelMode(QProcess::MergedChannels);
        archiver.setStandardInputFile(QProcess::nullDevice()); // as PackFiles starts it
        archiver.start(archiverPath(appDir), {u"a"_s, WorkDirOf(appDir) + u"a.7z"_s, u"@list.bak"_s,
                                              u"-v%1k"_s.arg(kPartSizeKb)});
        // waitForFinished(-1) waits without a time limit. A failure prints the merged output and
        // ends the program.
        if (!archiver.waitForFinished(-1) || archiver.exitCode() != 0)
            qFatal("the archiver failed: %s", archiver.readAll().constData());
    });
    // The list file is removed so the next round starts without it.
    QFile::remove(listFilePath(appDir));
    return cost;
}

Cost runPackFiles(const QString &appDir, const QStringList &paths) {
    try {
        return measure([&] { PackFiles(appDir, paths, kPartSizeKb); });
    } catch (const AppError &failure) {
        qFatal("PackFiles failed: %s", qPrintable(failure.message()));
    }
}

// Overhead is the difference of the medians, relative to the direct run. For example, direct 1000
// ms and packed 1010 ms give +10 ms, +1.00 %.
void report(const char *what, const std::vector<Cost> &direct, const std::vector<Cost> &packed) {
    std::vector<double> directWall, packedWall, directCpu, packedCpu;
    for (const Cost &c : direct) {
        directWall.push_back(c.wallMs);
        directCpu.push_back(c.cpuMs);
    }
    for (const Cost &c : packed) {
        packedWall.push_back(c.wallMs);
        packedCpu.push_back(c.cpuMs);
    }
    const double wallD = median(directWall), wallP = median(packedWall);
    const double cpuD = median(directCpu), cpuP = median(packedCpu);
    std::printf("%s\n  7za directly: wall %.0f ms, cpu %.0f ms\n"
                "  PackFiles:    wall %.0f ms, cpu %.0f ms\n"
                "  overhead:     wall %+.0f ms (%+.2f %%), cpu %+.0f ms (%+.2f %%)\n",
                what, wallD, cpuD, wallP, cpuP, wallP - wallD, 100 * (wallP - wallD) / wallD,
                cpuP - cpuD, 100 * (cpuP - cpuD) / cpuD);
}

void benchPacking(const QString &root, const QStringList &paths, int rounds, const char *what) {
    const QString appDir = root + u"app/"_s;
    QDir().mkpath(appDir);
    // The archiver path inside the app folder is made a link to the archiver named at build time.
    QFile::link(QStringLiteral(LORVANE_SEVENZIP), archiverPath(appDir));
    std::vector<Cost> direct, packed;
    // Alternate the two so that a change in the machine's load hits both alike.
    for (int round = 0; round < rounds; ++round) {
        // PrepareWorkDir runs before each run, so both kinds start from the same work folder.
        PrepareWorkDir(appDir);
        direct.push_back(runArchiverDirectly(appDir, paths));
        PrepareWorkDir(appDir);
        packed.push_back(runPackFiles(appDir, paths));
    }
    ClearWorkDir(appDir);
    report(what, direct, packed);
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    // A value that is not a number reads as 0.
    const int megabytes = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 200;
    const int rounds = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 2;
    // The temporary folder and everything written into it are removed when root goes out of scope.
    QTemporaryDir root;
    const QString rootPath = root.path() + u'/';

    benchSizeLine(rootPath);
    // A small file isolates the program's own fixed cost from the archiver's work.
    writeFile(rootPath + u"small.txt"_s, "hello");
    benchPacking(rootPath, {rootPath + u"small.txt"_s}, 20, "Packing one small file, 20 rounds");
    const QStringList payload = makePayload(rootPath + u"payload/"_s, megabytes);
    benchPacking(rootPath, payload, rounds,
                 qPrintable(u"Packing %1 MB in %2 files, %3 rounds, -v%4k"_s.arg(megabytes)
                                .arg(payload.size())
                                .arg(rounds)
                                .arg(kPartSizeKb)));
    return 0;
}
