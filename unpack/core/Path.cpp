/*
 * Implements the path operations on plain text, splitting on "/" and, on Windows, also on "\".
 */
#include "unpack/core/Path.h"

namespace disk {

namespace {

#ifdef _WIN32
constexpr const char *kSeparators = "\\/";
#else
constexpr const char *kSeparators = "/";
#endif

} // namespace

Path Path::filename() const {
    const std::size_t last = m_text.find_last_of(kSeparators);
    return last == std::string::npos ? *this : Path(m_text.substr(last + 1));
}

Path Path::parent_path() const {
    const std::size_t last = m_text.find_last_of(kSeparators);
    if (last == std::string::npos)
        return Path();
    // A separator at the start, or right after "C:", is kept, so the parent of "/a" is "/" and of
    // "C:\a" is "C:\".
    const bool isRoot = last == 0 || (last == 2 && m_text[1] == ':');
    return Path(m_text.substr(0, isRoot ? last + 1 : last));
}

Path &Path::operator/=(const Path &part) {
    // A separator is added only when the text is non-empty and does not already end in one, so "/"
    // joined with "x" gives "/x".
    if (!m_text.empty() && m_text.find_last_of(kSeparators) != m_text.size() - 1)
        m_text += kSeparator;
    m_text += part.m_text;
    return *this;
}

} // namespace disk
