// Producing a letter series: the input check, packing, the letter text and
// the hand-off to the user's own mail client.
#include "app/umain.h"

#include "app/DropCombo.h"
#include "app/Prompts.h"
#include "composition/AddressCheck.h"
#include "delivery/LetterSeries.h"
#include "series/LetterText.h"
#include "series/Volumes.h"
#include "series/WorkDir.h"
#include "series/uPacking.h"
#include "settings/IniStore.h"

#include <QAbstractTextDocumentLayout>
#include <QDesktopServices>
#include <QDir>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTextBlock>
#include <QTextLayout>
#include <QUrl>

using namespace Qt::StringLiterals;

QString TfoMain::CheckInput()
{
    struct Field {
        DropCombo *combo;
        QString section;
        QString prefix;
    };
    const Field fields[] = {{DBComboBoxEh1, u"adress"_s, u"adr"_s},
                            {DBComboBoxEh2, u"subj"_s, u"subj"_s},
                            {DBComboBoxEh3, u"from"_s, u"adr"_s}};
    IniStore store = settings();
    for (const Field &field : fields) {
        const QString text = field.combo->currentText();
        if (field.combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
            store.writeString(field.section, field.prefix + QString::number(field.combo->count() + 1),
                              text);
    }
    if (!LooksLikeAddress(DBComboBoxEh3->currentText()))
        return ErrMsg_IncorrectEmailFrom;
    if (!LooksLikeAddress(DBComboBoxEh1->currentText()))
        return ErrMsg_IncorrectEmailTO;
    return u"ok"_s;
}

void TfoMain::ReadPartSize()
{
    PartSizeKb = ::ReadPartSize(DBComboBoxEh4->currentText());
}

QString TfoMain::CorrectExt(int n) const
{
    return ::CorrectExt(n);
}

QString TfoMain::VolumePath(int n) const
{
    return ::VolumePath(WorkDir(), n);
}

QString TfoMain::PackFiles(const std::function<void()> &afterArchiver)
{
    TfoPacking progress(WorkDir(), this);
    m_busy = true;
    const auto done = qScopeGuard([this] { m_busy = false; });
    PackHooks hooks;
    hooks.whileArchiving = [&progress] { progress.tick(); };
    hooks.afterArchiver = [&] {
        progress.hide();
        if (afterArchiver)
            afterArchiver();
    };
    progress.start();
    return ::PackFiles(AppDir, attachmentPaths(), PartSizeKb, hooks);
}

int TfoMain::WriteLetterText()
{
    const int letterCount = LetterCountOf(WorkDir());
    QString text = Memo1->toPlainText();
    const QStringList block =
        letterBlockLines(letterCount, attachmentCaptions(), MsgLet_FileList, MsgLet_FinalMsg);
    for (const QString &line : block)
        text = appendMemoLine(text, line);
    Memo1->setPlainText(text);
    Memo1->moveCursor(QTextCursor::End);
    saveMessageTxt(AppDir + u"message.txt"_s, text);
    return letterCount;
}

void TfoMain::sbSaveClick()
{
    Prompts::runCommand(this, [this] {
        const QString checked = CheckInput();
        if (checked != u"ok"_s)
            return Prompts::message(this, checked);
        const QString headers = checkHeaderTexts(seriesHeaders());
        if (headers != u"ok"_s)
            return Prompts::message(this, headers);
        ReadPartSize();
        PrepareWorkDir(AppDir);
        const QString packed = PackFiles();
        if (packed != u"ok"_s)
            return Prompts::message(this, packed);
        WriteLetterText();
        HandOffSeries();
        Prompts::message(this, Msg_JobDone);
    });
}

SeriesInput TfoMain::seriesHeaders() const
{
    SeriesInput input;
    input.appDir = AppDir;
    input.workDir = WorkDir();
    input.sender = DBComboBoxEh3->currentText();
    input.recipients = DBComboBoxEh1->currentText().trimmed();
    input.subject = DBComboBoxEh2->currentText();
    return input;
}

SeriesInput TfoMain::seriesInput() const
{
    SeriesInput input = seriesHeaders();
    input.bodyLines = memoDisplayedLines();
    input.letterCount = LetterCountOf(WorkDir());
    return input;
}

void TfoMain::HandOffSeries()
{
    // The letters are written while the volumes are still in the work folder.
    writeOutbox(seriesInput());
    ClearWorkDir(AppDir);
    Prompts::openUrl(QUrl::fromLocalFile(AppDir + u"outbox/"_s));
}

QStringList TfoMain::memoDisplayedLines() const
{
    const QTextDocument *document = Memo1->document();
    const qreal width = Memo1->viewport()->width() - 2 * document->documentMargin();
    QTextOption option = document->defaultTextOption();
    option.setWrapMode(Memo1->wordWrapMode());

    QStringList rows;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        if (!block.next().isValid() && text.isEmpty())
            break; // an empty last row is not carried
        QTextLayout layout(text, Memo1->font());
        layout.setTextOption(option);
        layout.beginLayout();
        int lines = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            rows.append(text.mid(line.textStart(), line.textLength()));
            ++lines;
        }
        layout.endLayout();
        if (lines == 0)
            rows.append(QString());
    }
    return rows;
}
