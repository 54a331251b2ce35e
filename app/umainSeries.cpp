// Producing a letter series: the input check, packing, the letter text and
// the hand-off to the user's own mail client.
#include "app/umain.h"

#include "composition/InputCheck.h"
#include "delivery/SeriesProduction.h"
#include "platform/ProgramFiles.h"
#include "series/WorkDir.h"
#include "series/uPacking.h"
#include "settings/AppError.h"
#include "settings/IniStore.h"
#include "widgets/DropCombo.h"
#include "widgets/Prompts.h"

#include <QAbstractTextDocumentLayout>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTextBlock>
#include <QTextLayout>
#include <QUrl>

using namespace Qt::StringLiterals;

// The fields are gathered in kLetterFields order, each with its typed text and every entry its
// drop-down list holds. checkInput compares the text against those entries to decide whether it is
// new.
QList<FieldInput> TfoMain::letterFields() const {
    QList<FieldInput> fields;
    for (const LetterField field : kLetterFields) {
        const DropCombo *combo = fieldOf(field);
        QStringList known;
        for (int i = 0; i < combo->count(); ++i)
            known.append(combo->itemText(i));
        fields.append({field, combo->currentText(), known});
    }
    return fields;
}

// "ok" or the message to show, as the other windows expect it of the main window.
QString TfoMain::CheckInput() {
    // Texts are recorded into the dictionaries even when an address is refused, and keepRecorded
    // keeps each drop-down list in step with its dictionary.
    try {
        checkInput(settings(), letterFields(), {ErrMsg_IncorrectEmailTO, ErrMsg_IncorrectEmailFrom},
                   [this](LetterField field, const QString &text) { keepRecorded(field, text); });
    } catch (const AppError &failure) {
        // Only a refusal becomes a message. Any other AppError, such as a failed settings write,
        // goes on to the caller.
        if (!failure.isRefusal())
            throw;
        return failure.message();
    }
    return u"ok"_s;
}

// The request is built from the window's present state: DBComboBoxEh3 gives the sender,
// DBComboBoxEh1 the recipients, DBComboBoxEh2 the subject and DBComboBoxEh4 the part size.
SeriesRequest TfoMain::seriesRequest() const {
    SeriesRequest request;
    request.appDir = AppDir;
    request.fields = letterFields();
    request.inputMessages = {ErrMsg_IncorrectEmailTO, ErrMsg_IncorrectEmailFrom};
    request.sender = DBComboBoxEh3->currentText();
    request.recipients = DBComboBoxEh1->currentText();
    request.subject = DBComboBoxEh2->currentText();
    request.partSizeText = DBComboBoxEh4->currentText();
    request.paths = attachmentPaths();
    request.captions = attachmentCaptions();
    request.memoText = Memo1->toPlainText();
    request.fileListMsg = MsgLet_FileList;
    request.finalMsg = MsgLet_FinalMsg;
    request.sendMessages = readSendMessages(settings(), CurrentLang);
    return request;
}

// The field's list holds what its dictionary holds, so that the next new
// text of the run goes under the next key.
void TfoMain::keepRecorded(LetterField field, const QString &text) {
    DropCombo *combo = fieldOf(field);
    const QString typed = combo->currentText();
    // Adding to an empty list can make the new entry current and replace the edit text, so the
    // typed text is put back afterwards.
    combo->addItem(text);
    combo->setEditText(typed);
}

SeriesInput TfoMain::produceSeries(const SeriesRequest &request,
                                   const ProductionHooks &callerSteps) {
    // The packing window shows while the archiver runs; the main window
    // refuses to close meanwhile.
    TfoPacking progress(WorkDir(), this);
    // The scope guard clears m_busy on every exit, including when the production throws.
    m_busy = true;
    const auto done = qScopeGuard([this] { m_busy = false; });
    // The caller's hooks are copied and then wrapped. The caller's beforePacking and afterArchiver
    // still run, inside the window's own steps.
    ProductionHooks hooks = callerSteps;
    hooks.entryRecorded = [this](LetterField field, const QString &text) {
        keepRecorded(field, text);
    };
    hooks.packing.whileArchiving = [&progress] { progress.tick(); };
    // The caller's step is captured by value because hooks.packing.afterArchiver is replaced here.
    // The progress window hides before the caller's step runs.
    hooks.packing.afterArchiver = [&progress, callerStep = callerSteps.packing.afterArchiver] {
        progress.hide();
        if (callerStep)
            callerStep();
    };
    // The letter text is shown in the memo and handed back as the rows the memo displays.
    hooks.showLetterText = [this](const QString &memoText) {
        Memo1->setPlainText(memoText);
        Memo1->moveCursor(QTextCursor::End);
        return memoDisplayedLines();
    };
    // The caller's step is saved before the lambda replaces it. It runs first, and then the
    // progress window starts.
    const auto packingStarts = hooks.beforePacking;
    hooks.beforePacking = [&progress, packingStarts] {
        if (packingStarts)
            packingStarts();
        progress.start();
    };
    // The leading :: calls the free function rather than this member of the same name.
    return ::produceSeries(request, hooks);
}

void TfoMain::sbSaveClick() {
    Prompts::runCommand(this, [this] {
        HandOffSeries(produceSeries(seriesRequest(), {}));
        // The done message appears only after the hand-off has returned without throwing.
        Prompts::message(this, Msg_JobDone);
    });
}

void TfoMain::HandOffSeries(const SeriesInput &input) {
    // The letters are written while the volumes are still in the work folder.
    writeOutbox(input);
    ClearWorkDir(AppDir);
    const QString outbox = outboxPath(AppDir);
    // The outbox folder is opened with the system's handler. When no handler exists, the user is
    // told the path so they can open it by hand.
    if (!Prompts::openUrl(QUrl::fromLocalFile(outbox)))
        tellNoProgramFor(outbox);
}

QStringList TfoMain::memoDisplayedLines() const {
    const QTextDocument *document = Memo1->document();
    // The wrap width is the viewport width less the document margin on both sides, matching how
    // the memo itself wraps.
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
        // Each line laid out at that width gives one row, the text from textStart over textLength
        // characters.
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            rows.append(text.mid(line.textStart(), line.textLength()));
            ++lines;
        }
        layout.endLayout();
        // A block that yields no line still counts as one empty row, so blank lines of the letter
        // are kept.
        if (lines == 0)
            rows.append(QString());
    }
    return rows;
}
