// Builds the help document: lays out the HTML source, with pictures of the
// program's own windows, and prints it as PDF.
//   makehelp SOURCE.html OUTPUT.pdf
#include "app/umain.h"
#include "composition/uIniEdit.h"
#include "delivery/uSendDialog.h"
#include "settings/IniStore.h"
#include "widgets/DropCombo.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextDocument>

using namespace Qt::StringLiterals;

namespace {

// Shows the window and lets pending events run, so it is laid out and painted before grab takes
// its pixels.
QImage picture(QWidget *window) {
    window->show();
    QCoreApplication::processEvents();
    return window->grab().toImage();
}

// A few files of believable sizes, so that the list and the size line show something.
QStringList exampleFiles(const QString &folder) {
    // 41'943'040 is 40 × 1,048,576, so the archive reads as 40 MB in the size line.
    const QList<std::pair<QString, qint64>> files = {
        {u"Holiday 2024.zip"_s, 41'943'040}, {u"Route.gpx"_s, 734'003}, {u"Notes.odt"_s, 58'122}};
    QStringList paths;
    for (const auto &[name, size] : files) {
        // folder is an AppDir, which ends in '/', so the name is appended directly.
        QFile file(folder + name);
        // resize on a file opened for writing extends it with zero bytes; a file that cannot be
        // made or sized is left out rather than stopping the build.
        if (file.open(QIODevice::WriteOnly) && file.resize(size))
            paths << file.fileName();
    }
    return paths;
}

void fillInSeries(TfoMain &main, const QString &folder) {
    main.DBComboBoxEh3->setEditText(u"anton@example.com"_s);
    main.DBComboBoxEh1->setEditText(u"anna@example.com"_s);
    main.DBComboBoxEh2->setEditText(u"Holiday photos"_s);
    main.DBComboBoxEh4->setEditText(u"7000"_s);
    main.Memo1->setPlainText(
        u"Hello Anna,\n\nhere are the photos from our trip, the route and my "
        "notes.\nSave all parts into one folder and run unpack.exe.\n\nAnton"_s);
    main.addAttachments(exampleFiles(folder));
    main.Refreshfilesize();
}

} // namespace

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    // Exits with 2 on wrong usage, 1 when a file cannot be read or the PDF comes out empty, 0
    // otherwise.
    if (argc != 3) {
        qCritical("usage: makehelp SOURCE.html OUTPUT.pdf");
        return 2;
    }
    QFile source(QString::fromLocal8Bit(argv[1]));
    if (!source.open(QIODevice::ReadOnly)) {
        qCritical("makehelp: cannot read %s", argv[1]);
        return 1;
    }

    // A program folder of its own, so the pictures show the first-run settings.
    QTemporaryDir programDir;
    // QTemporaryDir deletes the folder when programDir leaves scope at the end of main; the
    // trailing '/' makes the path an AppDir.
    const QString appDir = programDir.path() + u'/';
    TfoMain main(appDir);
    fillInSeries(main, appDir);

    QTextDocument help;
    // The HTML source refers to each picture by the name it is added under here, so the document
    // takes these images instead of loading files.
    help.addResource(QTextDocument::ImageResource, QUrl(u"main-window.png"_s), picture(&main));
    IniStore settings = main.settings();
    // Written into the fresh settings file before sbDicFromClick runs, so the window it opens has
    // entries to show.
    settings.writeString(u"from"_s, u"adr1"_s, u"anton@example.com"_s);
    settings.writeString(u"from"_s, u"adr2"_s, u"anton.work@example.com"_s);
    settings.writeString(u"from"_s, u"adr3"_s, u"Anton Berg <anton@example.com>"_s);
    main.sbDicFromClick();
    help.addResource(QTextDocument::ImageResource, QUrl(u"dictionary-editor.png"_s),
                     picture(main.foIniEditFrom));
    main.foIniEditFrom->close();
    // The dialog is filled in by hand instead of through Open, which would run it modally with
    // exec and block here.
    TfoSendDialog send(main.AppDir, &main);
    // Replaces the "localhost" that FormCreate read as the default from the empty settings file.
    send.edRelay->setText(u"mail.example.com"_s);
    send.lbFrom->setText(main.DBComboBoxEh3->currentText());
    send.lbTo->setText(main.DBComboBoxEh1->currentText());
    send.lbAttachedFiles->setText(main.lbAttachedFiles->text());
    // Sized after their text changes, as Open does, so the text is not clipped to the empty
    // labels' width.
    for (QLabel *label : {send.lbFrom, send.lbTo, send.lbAttachedFiles})
        label->adjustSize();
    // The dialog as it opens: the rows down to its two buttons.
    help.addResource(QTextDocument::ImageResource, QUrl(u"send-dialog.png"_s),
                     picture(&send).copy(0, 0, send.width(), 168));

    // The source is read as UTF-8, whatever the locale.
    help.setHtml(QString::fromUtf8(source.readAll()));
    const QString output = QString::fromLocal8Bit(argv[2]);
    {
        QPdfWriter pdf(output);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setTitle(u"Lorvane help"_s);
        pdf.setCreator(u"Lorvane"_s);
        help.print(&pdf);
    }
    // print returns nothing, so the size on disk is the only sign that the PDF was written.
    if (QFile(output).size() == 0) {
        qCritical("makehelp: nothing was written to %s", argv[2]);
        return 1;
    }
    return 0;
}
