#pragma once

// The main window sending through a loopback server that requires STARTTLS
// and the login of alice. The password prompt answers through its hook as the
// test says, or the real prompt opens.

#include "TestAppDir.h"
#include "TestSupport.h"
#include "app/umain.h"
#include "delivery/MailTools.h"
#include "delivery/TestCertificates.h"
#include "delivery/uSendDialog.h"
#include "settings/Cp1251.h"
#include "settings/IniStore.h"
#include "widgets/DropCombo.h"

#include <QJsonObject>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>

inline constexpr int kSecureLetters = 5; // four volumes of 50 KB and the closing letter

struct SecureSender {
    enum class Prompt { Hooked, Real };

    SecureSender(const TestCertificates &certificates, const QString &password,
                 Prompt prompt = Prompt::Hooked)
        : server(certificates.loopbackServer() +
                 QStringList{QStringLiteral("--auth"), QStringLiteral("alice:") + password}),
          prompts(prompt == Prompt::Hooked ? passwordHook() : Prompts::Hooks{}) {
        writeFile(dir.file(QStringLiteral("unpack.exe")), "unpacker program");
        const QStringList files{dir.file(QStringLiteral("in/data.bin")),
                                dir.file(QStringLiteral("in/notes.txt"))};
        writeFile(files[0], randomBytes(150 * 1024, 11));
        writeFile(files[1], "a few words\n");
        main = std::make_unique<TfoMain>(dir.path());
        main->addAttachments(files);
        main->DBComboBoxEh4->setEditText(QStringLiteral("50"));
        main->show();
    }

    TestAppDir dir{true};
    TestSmtpServer server;
    std::unique_ptr<TfoMain> main;
    // What the hooked prompt answers; nothing is Escape.
    std::optional<Prompts::PasswordAnswer> answer;
    // Each time the hooked prompt was asked: its question and why Remember is off.
    QStringList questions;
    QStringList rememberUnavailable;
    CapturedPrompts prompts;

    QString relay() const {
        return QStringLiteral("smtp://alice@127.0.0.1:") + QString::number(server.port());
    }

    // Names the server's authority by key cafile, as a company would.
    void trust(const TestCertificates &certificates) {
        IniStore(settingsFile())
            .writeString(QStringLiteral("system"), QStringLiteral("cafile"),
                         certificates.authority());
    }

    QString settingsFile() const { return dir.file(QStringLiteral("lorvane.ini")); }

    // Opens the send dialog as the menu does, types the relay, clicks Send and
    // closes the dialog again, which saves the relay field.
    void send() {
        QTimer::singleShot(0, [this] {
            TfoSendDialog *dialog = main->foSendDialog;
            dialog->edRelay->setText(relay());
            dialog->SpeedButton1->click();
            dialog->SpeedButton2->click();
        });
        main->SendbyLorvane1->trigger();
    }

    // Letters the server saved, and whether each came over TLS as alice.
    int lettersOverTlsAsAlice() const {
        int count = 0;
        for (const QString &eml : server.messages()) {
            const QJsonObject envelope =
                QJsonDocument::fromJson(fileBytes(eml.chopped(4) + QStringLiteral(".json")))
                    .object();
            if (envelope.value(QStringLiteral("tls")).toBool() &&
                envelope.value(QStringLiteral("auth_user")).toString() == QStringLiteral("alice"))
                ++count;
        }
        return count;
    }

    // Whether the send got as far as writing the letter text or a volume.
    bool packed() const {
        return QFile::exists(dir.file(QStringLiteral("message.txt"))) ||
               !QDir(main->WorkDir()).entryList({QStringLiteral("a.7z.*")}).isEmpty();
    }

    // Whether text is in a message or error shown, or in the settings file,
    // read as the Windows-1251 it is written in.
    bool anywhereShown(const QString &text) const {
        return (prompts.messages + prompts.errors).join(u'\n').contains(text) ||
               fromAnsi(fileBytes(settingsFile())).contains(text);
    }

  private:
    Prompts::Hooks passwordHook() {
        Prompts::Hooks hooks;
        hooks.askPassword = [this](const QString &question, const QString &unavailable) {
            questions.append(question);
            rememberUnavailable.append(unavailable);
            return answer;
        };
        return hooks;
    }
};
