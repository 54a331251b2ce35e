#pragma once

#include <QElapsedTimer>
#include <QWidget>

class QLabel;

// Shows that the archiver is at work: elapsed time and the size of the
// volumes written so far. It repaints without taking user input, so no
// second command can start while the archiver runs.
class TfoPacking : public QWidget {
    Q_OBJECT
  public:
    TfoPacking(const QString &workDir, QWidget *owner);

    void start();
    // Refreshes the figures and repaints; called while the archiver runs.
    void tick();

    QLabel *lbElapsed = nullptr;
    QLabel *lbWritten = nullptr;

  private:
    QString m_workDir;
    QElapsedTimer m_clock;
};
