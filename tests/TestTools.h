#pragma once

#include <QString>
#include <QtGlobal>

// Where the outside tools a test needs are, handed in by CTest through the
// environment (tests/CMakeLists.txt) rather than built into the program, so
// that the same test program can run elsewhere (as a Windows program under
// Wine) with the tools its host provides.
namespace TestTools {

inline QString handedIn(const char *variable) {
    const QString path = qEnvironmentVariable(variable);
    if (path.isEmpty())
        qFatal("%s is not set: run the test through ctest", variable);
    return path;
}

// The console archiver the program folder of a test gets as its own.
inline QString archiver() {
    return handedIn("LORVANE_TEST_ARCHIVER");
}
// The interpreter with aiosmtpd and the email package.
inline QString python() {
    return handedIn("LORVANE_TEST_PYTHON");
}
inline QString openssl() {
    return handedIn("LORVANE_TEST_OPENSSL");
}
// A script of tests/tools/.
inline QString tool(const QString &name) {
    return handedIn("LORVANE_TEST_TOOLS") + u'/' + name;
}

} // namespace TestTools
