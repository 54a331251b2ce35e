#pragma once

#include <QList>
#include <QString>

// Folder names that a carelessly quoted script or command line breaks on: a
// broken sh script or batch file deletes, creates or runs something else. A
// table shared by the tests of every system; hostileFolderNames() adds the
// names only this system's file names can hold.
struct HostileFolder {
    const char *row;
    QString name;
};

inline QList<HostileFolder> portableHostileFolderNames() {
    using namespace Qt::StringLiterals;
    return {
        {"plain", u"app"_s},
        {"spaces", u"my program  folder"_s},
        {"ampersand", u"a & b&copy nul canary"_s},
        {"caret", u"up^^ ^& down"_s},
        {"percent", u"100%PATH% %% %~d0"_s},
        {"exclamation", u"wow!PATH! !"_s},
        {"parentheses", u"x (y) )"_s},
        {"single quotes", u"it's 'here'"_s},
        {"dollar and backquote", u"$(touch canary) `touch canary` $HOME"_s},
        {"semicolon", u"x; touch canary; y"_s},
        {"Cyrillic", u"Программа"_s},
    };
}

// The names this system adds to the table (defined by the system's source).
QList<HostileFolder> systemOnlyHostileFolderNames();

inline QList<HostileFolder> hostileFolderNames() {
    return portableHostileFolderNames() + systemOnlyHostileFolderNames();
}
