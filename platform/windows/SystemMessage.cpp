/*
 * Turns a Windows error code into the system's message text.
 */
#include "platform/windows/SystemMessage.h"

using namespace Qt::StringLiterals;

QString systemMessage(DWORD code) {
    wchar_t *text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    // The system allocates text itself and ends its messages with a line break, hence trimmed()
    // and LocalFree.
    const QString message =
        length ? QString::fromWCharArray(text, int(length)).trimmed() : u"error %1"_s.arg(code);
    LocalFree(text);
    return message;
}
