// The windows the main window opens: About, the dictionary editors, the send dialog, help.
#include "app/umain.h"

#include "app/Prompts.h"
#include "app/uAbout.h"
#include "composition/uIniEditFrom.h"
#include "composition/uIniEditSubj.h"
#include "composition/uIniEditTo.h"
#include "delivery/uSendDialog.h"

#include <QUrl>

using namespace Qt::StringLiterals;

void TfoMain::sbInfoClick()
{
    if (!foAbout)
        foAbout = new Tfoabout(this);
    foAbout->Open();
}

void TfoMain::sbHelpClick()
{
    Prompts::openUrl(QUrl::fromLocalFile(AppDir + u"help.pdf"_s));
}

void TfoMain::sbDicFromClick()
{
    if (!foIniEditFrom)
        foIniEditFrom = new TfoIniEditFrom(this);
    foIniEditFrom->Open();
}

void TfoMain::sbDicToClick()
{
    if (!foIniEditTo)
        foIniEditTo = new TfoIniEditTo(this);
    foIniEditTo->Open();
}

void TfoMain::sbDicSubjClick()
{
    if (!foIniEditSubj)
        foIniEditSubj = new TfoIniEditSubj(this);
    foIniEditSubj->Open();
}

void TfoMain::SendbyLorvane1Click()
{
    if (!foSendDialog)
        foSendDialog = new TfoSendDialog(this);
    foSendDialog->Open();
}
