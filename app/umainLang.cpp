// The main window's interface texts in the current language.
#include "app/umain.h"

#include "settings/IniStore.h"
#include "settings/Languages.h"
#include "widgets/DropCombo.h"

#include <QLabel>
#include <QToolButton>
#include <array>

using namespace Qt::StringLiterals;

void TfoMain::LoadLang() {
    // caption returns a setter that also resizes the label to fit the new text.
    auto caption = [](QLabel *label) {
        return [label](const QString &text) {
            label->setText(text);
            label->adjustSize();
        };
    };
    auto hint = [](QWidget *widget) {
        return [widget](const QString &text) { widget->setToolTip(text); };
    };
    // text stores the value in a member string that other code reads later, such as the hint that
    // Refreshfilesize puts in front of the size line.
    auto text = [](QString &target) { return [&target](const QString &v) { target = v; }; };

    // One target per key, in the order the keys are read.
    const std::array<std::function<void(const QString &)>, std::size(kLangKeys)> targets = {
        caption(lbTO),
        caption(lbSubj),
        caption(lbFrom),
        caption(lbText),
        caption(lbFiles),
        [this](const QString &v) { pnText->setText(v); },
        [this](const QString &v) { pnFiles->setText(v); },
        hint(sbFiles),
        [this](const QString &v) { sbFiles->setText(v); },
        caption(lbSize),
        caption(lbkb),
        text(lbAttachedFilesHint),
        hint(sbClose),
        hint(sbMax),
        hint(sbHelp),
        hint(sbInfo),
        hint(sbMini),
        hint(sbDicFrom),
        hint(sbDicTo),
        hint(sbDicSubj),
        text(ErrMsg_IncorrectEmailTO),
        text(ErrMsg_IncorrectEmailFrom),
        text(Msg_JobDone),
        text(MsgLet_FileList),
        text(MsgLet_FinalMsg),
    };

    // The texts come from the settings section of the language named by CurrentLang.
    const QString section = langSection(CurrentLang);
    const IniStore store = settings();
    // Entry i of targets takes the value of entry i of kLangKeys, so both tables must list their
    // entries in the same order.
    for (size_t i = 0; i < targets.size(); ++i) {
        // A key missing from the language's section gives the absentValue that the key table holds
        // for it.
        const QString value = store.readString(section, QLatin1String(kLangKeys[i].key),
                                               QLatin1String(kLangKeys[i].absentValue));
        targets[i](value);
    }
}
