/*
 * Builds the text of the first-run settings file. It holds mail system and subject entries,
 * recipient and sender addresses, the language list, and English and Russian interface texts. The
 * lines are grouped into blocks, each with a width. defaultSettingsBytes encodes every line to
 * Windows-1251, pads it with spaces to its block's width and ends it with CR LF.
 * writeDefaultSettingsFile writes those bytes to a path.
 */
#include "settings/DefaultSettings.h"

#include "settings/Cp1251.h"
#include "settings/Languages.h"

#include <QFile>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

// Lines of one block share a width; shorter lines are padded with spaces.
struct Block {
    // The width is in encoded bytes. Lines already at or over it are left whole, neither padded
    // nor cut; the long send texts in the third block are such lines.
    qsizetype width;
    QStringList lines;
};

// This wraps the example sender address in double quotes for the example shown in the address
// error messages.
QString quoted(const char *text) {
    return u'"' + QLatin1String(text) + u'"';
}

// The send command's texts close each language section.
QStringList sendTextLines(bool russian) {
    // Each entry of kSendLangTexts becomes "key=text" in the chosen language, in table order.
    QStringList lines;
    for (const SendLangText &text : kSendLangTexts)
        lines.append(QLatin1String(text.key) + u'=' +
                     QString::fromUtf16(russian ? text.russian : text.english));
    return lines;
}

// There are three blocks, with widths 36, 42 and 113. Empty QStrings become blank lines, padded
// like any other line: with width 36, a blank line is 36 spaces and CR LF. The third block joins
// the English messages, the English send texts, the whole Russian section and the Russian send
// texts, so all of them share width 113.
QList<Block> defaultBlocks() {
    // The quoted sender is built once and reused by the four address error messages.
    const QString sender = quoted(kExampleSender);
    return {
        {36,
         {
             u"[system]"_s,
             u"account="_s + QLatin1String(kDefaultRelayHost),
             u"pass="_s,
             QString(),
             u"[subj]"_s,
             u"subj1=Test"_s,
             QString(),
             u"[adress]"_s,
             u"adr1="_s + QLatin1String(kExampleRecipient),
             QString(),
             u"[from]"_s,
             u"adr1="_s + QLatin1String(kExampleSender),
             QString(),
             u"[lang]"_s,
             u"lang1=RU"_s,
             u"lang2=EN"_s,
             u"default=EN"_s,
             QString(),
             u"[lang.en]"_s,
         }},
        {42,
         {
             u"lbTO.caption=To"_s,
             u"lbSubj.caption=Subj"_s,
             u"lbSize.caption=Size"_s,
             u"lbFrom.caption=From"_s,
             u"lbkb.caption=kb"_s,
             u"lbDoc.caption=Doc"_s,
             u"lbText.caption=Text"_s,
             u"lbFiles.caption=Files"_s,
             u"lbAttachedFiles.hint=Attached file size"_s,
             u"pnText.caption=Text"_s,
             u"pnFiles.caption=Files"_s,
             u"sbClose.hint=Close"_s,
             u"sbMax.hint=Maximize"_s,
             u"sbSave.hint=Save to mail client"_s,
             u"sbFiles.hint=Attach files"_s,
             u"sbSave.caption=Make messages"_s,
             u"sbFiles.caption=Attach files"_s,
             QString(),
             u"sbHelp.hint=Help"_s,
             u"sbInfo.hint=About"_s,
             u"sbMini.hint=Minimize"_s,
             u"sbDicFrom.hint=Edit \"From\" dictionary"_s,
             u"sbDicTo.hint=Edit \"To\" dictionary"_s,
             u"sbDicSubj.hint=Edit \"Subj\" dictionary"_s,
             QString(),
         }},
        {113,
         QStringList{
             u"ErrMsg_IncorrectEmailTO=Incorrect email in field \"TO\". Type only adress, like "_s +
                 sender,
             u"ErrMsg_IncorrectEmailFrom=Incorrect email in field \"From\". Type only adress, "
             u"like "_s +
                 sender,
             u"Msg_RecomendRunBat=We recomend to run The BAT before import letters"_s,
             u"Msg_JobDone=Job done"_s,
             u"MsgLet_FileList=Sended files:"_s,
             u"MsgLet_FinalMsg=Save files, run unpack.exe, select dir for extracting"_s,
         } + sendTextLines(false) +
             QStringList{
                 QString(),
                 u"[lang.ru]"_s,
                 u"lbTO.caption=Кому"_s,
                 u"lbSubj.caption=Тема"_s,
                 u"lbSize.caption=Разм."_s,
                 u"lbkb.caption=кб"_s,
                 u"lbDoc.caption=Письмо"_s,
                 u"lbFrom.caption=От"_s,
                 u"lbText.caption=Текст"_s,
                 u"lbFiles.caption=Файлы"_s,
                 u"lbAttachedFiles.hint=Размер присоединенных файлов"_s,
                 QString(),
                 u"pnText.caption=Текст"_s,
                 u"pnFiles.caption=Файлы"_s,
                 QString(),
                 u"sbSave.hint=Сохранить в Бат"_s,
                 u"sbFiles.hint=Присоединить файлы"_s,
                 u"sbSave.caption=Послать письма"_s,
                 u"sbFiles.caption=Прикрепить файлы"_s,
                 u"sbHelp.hint=Помощь"_s,
                 u"sbInfo.hint=О пограмме"_s,
                 u"sbMini.hint=Минимизировать"_s,
                 u"sbDicFrom.hint=Редактировать справочник \"От\""_s,
                 u"sbDicTo.hint=Редактировать справочник \"Кому\""_s,
                 u"sbDicSubj.hint=Редактировать справочник \"Тема\""_s,
                 u"sbClose.hint=Закрыть"_s,
                 u"sbMax.hint=Максимизировать"_s,
                 QString(),
                 u"ErrMsg_IncorrectEmailTO=Некоректный адрес в поле \"Кому\". Введите только "
                 u"адрес, "
                 u"например "_s +
                     sender,
                 u"ErrMsg_IncorrectEmailFrom=Некоректный адрес в поле \"От\". Введите только "
                 u"адрес, "
                 u"например "_s +
                     sender,
                 u"Msg_JobDone=Готово"_s,
                 u"Msg_RecomendRunBat=Рекомендуем перед импортом писем в Бат, первоначально "
                 u"запустить "
                 u"его"_s,
                 u"MsgLet_FileList=Посланные файлы:"_s,
                 u"MsgLet_FinalMsg=Сохраните файлы, запустите unpack.exe, выберите папку для "
                 u"распаковки"_s,
             } +
             sendTextLines(true)},
    };
}

} // namespace

QByteArray defaultSettingsBytes() {
    QByteArray bytes;
    // The blocks are emitted in list order, so section order on disk follows defaultBlocks.
    for (const Block &block : defaultBlocks()) {
        for (const QString &text : block.lines) {
            // Encoding comes before measuring, because each Cyrillic letter is one byte here. For
            // example, "lbTO.caption=Кому" is 17 bytes and gets 96 spaces in the 113-wide block;
            // "[system]" is 8 bytes and gets 28 spaces.
            QByteArray line = toAnsi(text);
            if (line.size() < block.width)
                line.append(block.width - line.size(), ' ');
            // Every line, the last included, ends with CR LF.
            bytes.append(line + "\r\n");
        }
    }
    return bytes;
}

bool writeDefaultSettingsFile(const QString &path) {
    QFile file(path);
    // WriteOnly truncates an existing file at this path before writing.
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = defaultSettingsBytes();
    // Success needs every byte written and the flush to succeed. The file closes when it goes out
    // of scope.
    return file.write(bytes) == bytes.size() && file.flush();
}
