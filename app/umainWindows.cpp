// The windows the main window opens: About, the dictionary editors, the send dialog, help.
#include "app/umain.h"

#include "app/Prompts.h"
#include "delivery/uSendDialog.h"

#include <QUrl>

using namespace Qt::StringLiterals;

void TfoMain::sbInfoClick()
{
}

void TfoMain::sbHelpClick()
{
    Prompts::openUrl(QUrl::fromLocalFile(AppDir + u"help.pdf"_s));
}

void TfoMain::sbDicFromClick()
{
}

void TfoMain::sbDicToClick()
{
}

void TfoMain::sbDicSubjClick()
{
}

void TfoMain::SendbyLorvane1Click()
{
    if (!foSendDialog)
        foSendDialog = new TfoSendDialog(this);
    foSendDialog->Open();
}
